// Runs a fuzz target where the compiler has no libFuzzer: random mutations
// of the seeds and of earlier inputs, for a number of runs or a time.
//   fuzz_NAME [-runs=N] [-max_total_time=SECONDS] [-seed=N] [SEED_FILE...]
// A fault aborts the process (under the sanitizers, with their report).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Keeps a pool of inputs, mutates a random one on each run and passes the result to the fuzz
// target in the same process. The pool starts from the seed files, or from one built-in sample
// when there are none, and some mutated inputs go back into it, so changes build up over many
// runs. One random generator drives each choice after start-up, so the same seed, seed files and
// number of runs give the same inputs again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
// Words that the parsers know, so that mutations reach past the first check.
const char* const dictionary[] = {"key ",
                                  "type ",
                                  "sw ",
                                  "status ",
                                  "mouse ",
                                  "click ",
                                  "button ",
                                  "swap ",
                                  "snap ",
                                  "stop",
                                  " down",
                                  " up",
                                  "ms",
                                  "s",
                                  "+",
                                  "#",
                                  "0x",
                                  "1e9",
                                  "\n",
                                  "Ctrl-",
                                  "Alt-",
                                  "Shift-",
                                  "Esc",
                                  "\x1b[",
                                  "\x1bO",
                                  "~",
                                  ";",
                                  "=",
                                  ":",
                                  "log=",
                                  "display=8:headless",
                                  "until=",
                                  "drive=",
                                  "\xc3\xa4"};

// Takes the input by value, so the pool entry it came from stays as it was. One to four edits are
// made in turn, each on the result of the one before.
std::string mutate(std::string input, std::mt19937_64& random) {
  const int steps = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < steps; ++i) {
    // The position may equal the size, so an insertion can also append. Flipping and erasing need
    // an existing byte and wrap it: for "abc", 3 becomes 0.
    const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
    switch (random() % 6) {
      case 0:
        if (!input.empty()) input[at % input.size()] ^= static_cast<char>(1 << (random() % 8));
        break;
      case 1: input.insert(at, 1, static_cast<char>(random())); break;
      case 2:
        if (!input.empty()) input.erase(at % input.size(), 1 + random() % 4);
        break;
      case 3: input.insert(at, dictionary[random() % std::size(dictionary)]); break;
      case 4:
        if (!input.empty()) {
          const std::size_t from = random() % input.size();
          // substr makes a copy first, so inserting into the same string is well defined, and it
          // stops at the end of the input.
          input.insert(at, input.substr(from, 1 + random() % 16));
        }
        break;
      default: input.insert(at, std::to_string(random() % 100000)); break;
    }
  }
  // Mutated inputs return to the pool, so without this limit they could grow from run to run.
  if (input.size() > 4096) input.resize(4096);
  return input;
}
}  // namespace

int main(int argc, char** argv) {
  // A negative count means no limit on runs.
  long long runs = -1;
  double max_seconds = 0;
  std::uint64_t seed = std::random_device{}();
  std::vector<std::string> pool;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-runs=", 6) == 0) {
      runs = std::atoll(argv[i] + 6);
    } else if (std::strncmp(argv[i], "-max_total_time=", 16) == 0) {
      max_seconds = std::atof(argv[i] + 16);
    } else if (std::strncmp(argv[i], "-seed=", 6) == 0) {
      seed = std::strtoull(argv[i] + 6, nullptr, 10);
    } else if (argv[i][0] != '-') {
      std::ifstream in(argv[i], std::ios::binary);
      // A file that cannot be opened adds an empty input, which mutate can still grow by
      // insertion.
      pool.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  if (runs < 0 && max_seconds <= 0) runs = 100000;
  if (pool.empty()) pool.emplace_back("100 key a\n+2.5s sw 0 down\n");
  std::mt19937_64 random(seed);
  const auto start = std::chrono::steady_clock::now();
  long long done = 0;
  for (; runs < 0 || done < runs; ++done) {
    // The clock is read once in 1024 runs to keep the loop fast, so a run may go past its time by
    // up to 1023 inputs.
    if (max_seconds > 0 && (done & 1023) == 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= max_seconds)
      break;
    std::string input = mutate(pool[random() % pool.size()], random);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    // Below 256 entries, one input in 64 is added. Otherwise, one in 16 replaces a random entry,
    // which may be a seed. The input is moved only after the target has used it.
    if (pool.size() < 256 && random() % 64 == 0) pool.push_back(std::move(input));
    else if (random() % 16 == 0) pool[random() % pool.size()] = std::move(input);
  }
  std::printf("%lld runs (seed %llu), no findings\n", done, static_cast<unsigned long long>(seed));
  return 0;
}
