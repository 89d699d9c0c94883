#include "ports/board_store.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <type_traits>
#include <vector>

#include "base/errors.h"
#include "ports/board_device.h"
#include "ports/shared_word.h"

namespace kitpc {

// The file is this header, then the board's record (BoardState), then the
// ring of the lines' history: line_history_length LineEdges, change number
// N at N % line_history_length. The layout is the one README.md describes.
struct BoardStore::Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t size;
  std::uint64_t generation;               // atomic
  std::int32_t lock_owner;                // atomic: process id holding the lock, 0 when free
  std::int32_t program;                   // process id of the program driving the board, 0 for none
  std::int32_t hold_owner[switch_count];  // process id that holds each switch down
  std::uint32_t history_run;              // moves on each time the history starts anew
  std::uint64_t history_count;            // changes of the lines since then
  // The host's CLOCK_MONOTONIC in microseconds at the driving run's time 0;
  // -1 while the run's clock is virtual.
  std::int64_t clock_origin_us;
};

namespace {
constexpr char board_magic[8] = {'K', 'I', 'T', 'B', 'O', 'A', 'R', 'D'};
constexpr std::uint32_t board_version = 3;
constexpr std::size_t header_size = (sizeof(BoardStore::Header) + 7) / 8 * 8;
constexpr std::size_t ring_offset = header_size + (sizeof(BoardState) + 7) / 8 * 8;
// After the ring, the wake word: 1 while someone sleeps (a futex wait on the
// generation's low half) until the generation moves; whoever moves it then
// clears the word and wakes them.
constexpr std::size_t wake_offset = ring_offset + line_history_length * sizeof(LineEdge);
constexpr std::size_t board_size = wake_offset + 8;
static_assert(std::is_trivially_copyable_v<BoardState>);
static_assert(std::is_trivially_copyable_v<BoardStore::Header>);
static_assert(sizeof(LineEdge) == 16);
// The places README.md gives for tools of a user's own.
static_assert(offsetof(BoardStore::Header, history_run) == 52 && offsetof(BoardStore::Header, history_count) == 56 &&
              offsetof(BoardStore::Header, clock_origin_us) == 64 && header_size == 72 && ring_offset == 120 &&
              wake_offset == 65656 && board_size == 65664);

std::int64_t monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

using Atomic32 = SharedWord<std::int32_t>;
using Atomic64 = SharedWord<std::uint64_t>;

// Where the run's clock stands on the monotonic clock that views in other
// processes read. The two are read close together: a read pair that a busy
// host split apart is taken again, so that the origin is off by a
// microsecond or two, not by however long the thread was away.
std::int64_t clock_origin(const Clock& clock) {
  std::int64_t best_origin = 0, best_gap = -1;
  for (int tries = 0; tries < 8; ++tries) {
    const std::int64_t before = monotonic_us();
    const std::int64_t now = clock.now_us();
    const std::int64_t after = monotonic_us();
    if (best_gap < 0 || after - before < best_gap) {
      best_gap = after - before;
      best_origin = before + (after - before) / 2 - now;
    }
    if (best_gap <= 2) break;
  }
  return best_origin;
}

bool process_gone(std::int32_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

// The SIGBUS guard. A shared file truncated by someone else leaves pages of
// the mapping without backing, and touching one raises SIGBUS. The guard puts
// zeroed private memory in place of the whole mapping, so the access that
// faulted completes harmlessly, and marks the store lost; its next operation
// reports the loss. Faults elsewhere go on to the handler that was there.
struct GuardedMapping {
  std::atomic<char*> base{nullptr};
  std::atomic<bool> lost{false};
};
constexpr int guarded_count = 16;
std::array<GuardedMapping, guarded_count> guarded;
struct sigaction previous_bus_action {};
std::atomic<bool> guard_installed{false};

void on_bus_fault(int signal_number, siginfo_t* info, void* context) {
  char* const address = static_cast<char*>(info->si_addr);
  for (GuardedMapping& g : guarded) {
    char* const base = g.base.load();
    if (base && address >= base && address < base + board_size) {
      mmap(base, board_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      g.lost.store(true);
      return;
    }
  }
  if (previous_bus_action.sa_flags & SA_SIGINFO) {
    previous_bus_action.sa_sigaction(signal_number, info, context);
    return;
  }
  if (previous_bus_action.sa_handler != SIG_DFL && previous_bus_action.sa_handler != SIG_IGN) {
    previous_bus_action.sa_handler(signal_number);
    return;
  }
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered on return, or the fault repeats
}

int guard_mapping(void* base) {
  BoardStore::guard_against_shrinking();
  for (int i = 0; i < guarded_count; ++i) {
    char* expected = nullptr;
    if (guarded[i].base.compare_exchange_strong(expected, static_cast<char*>(base))) {
      guarded[i].lost.store(false);
      return i;
    }
  }
  throw BoardError("too many board files open at once");
}

// The shared stores of this process, so that its end lets go of their holds
// and of its claim as their program.
std::array<std::atomic<BoardStore*>, guarded_count> open_stores{};
void release_at_exit() {
  for (auto& s : open_stores)
    if (BoardStore* store = s.load()) store->release_own_holds();
}

std::string describe(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (S_ISFIFO(st.st_mode)) return "a pipe";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  return "not a regular file";
}

bool all_zero(const unsigned char* bytes, std::size_t size) {
  return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == 0; });
}
}  // namespace

BoardStore::BoardStore() : pid_(getpid()) {
  private_memory_ = zeroed_bytes(board_size);
  memory_ = private_memory_.get();
  lay_out_anew();
}

BoardStore::BoardStore(const std::string& path) : path_(path), pid_(getpid()) {
  open_file();
  slot_ = guard_mapping(memory_);
  static const bool registered = std::atexit(release_at_exit) == 0;
  (void)registered;
  open_stores[static_cast<std::size_t>(slot_)].store(this);
}

void BoardStore::open_file() {
  const auto fail = [&](auto&& error) {
    if (memory_ && memory_ != MAP_FAILED) munmap(memory_, board_size);
    memory_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    throw error;
  };
  // No following a planted link, no waiting on a pipe.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    if (errno == ELOOP) throw UsageError("the board file " + path_ + " is a symbolic link: not using it");
    if (errno == EISDIR) throw UsageError("the board file " + path_ + " is a directory: not using it");
    throw BoardError("cannot open the board file " + path_ + ": " + std::strerror(errno));
  }
  struct stat st {};
  if (fstat(fd_, &st) != 0) fail(BoardError("cannot examine the board file " + path_ + ": " + std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) fail(UsageError("the board file " + path_ + " is " + describe(st) + ": not using it"));
  if (st.st_uid != geteuid())
    fail(UsageError("the board file " + path_ + " belongs to user " + std::to_string(st.st_uid) + ": not using it"));
  // Exclusive while checking and, if need be, laying the file out anew.
  while (flock(fd_, LOCK_EX) != 0)
    if (errno != EINTR) fail(BoardError("cannot lock the board file " + path_ + ": " + std::strerror(errno)));
  if (fstat(fd_, &st) != 0) fail(BoardError("cannot examine the board file " + path_ + ": " + std::strerror(errno)));
  const auto size = static_cast<std::size_t>(st.st_size);
  // Look at what is there before deciding to lay anything out.
  std::vector<unsigned char> found(board_size);
  const ssize_t got = pread(fd_, found.data(), found.size(), 0);
  const bool is_board = got >= static_cast<ssize_t>(sizeof board_magic) &&
                        std::memcmp(found.data(), board_magic, sizeof board_magic) == 0;
  const bool empty =
      size == 0 || (size <= board_size && got == static_cast<ssize_t>(size) && all_zero(found.data(), size));
  if (!is_board && !empty)
    fail(UsageError("the board file " + path_ + " holds something other than a board: not overwriting it"));
  Header found_header{};
  std::memcpy(&found_header, found.data(), std::min(sizeof found_header, found.size()));
  const bool fresh =
      !is_board || size != board_size || found_header.version != board_version || found_header.size != board_size;
  if (fresh && ftruncate(fd_, static_cast<off_t>(board_size)) != 0)
    fail(BoardError("cannot size the board file " + path_ + ": " + std::strerror(errno)));
  memory_ = mmap(nullptr, board_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (memory_ == MAP_FAILED) fail(BoardError("cannot map the board file " + path_ + ": " + std::strerror(errno)));
  if (fresh) {
    std::memset(memory_, 0, board_size);
    lay_out_anew();
  } else {
    Header* h = header();
    // A lock left by a run that died holding it is taken over.
    std::int32_t owner = Atomic32(h->lock_owner).load();
    if (process_gone(owner)) Atomic32(h->lock_owner).compare_exchange_strong(owner, 0);
    lock();
    if (process_gone(h->program)) h->program = 0;
    if (const std::string what = damage(); !what.empty()) lay_out_damaged(what);
    release_stale_holds();
    unlock();
  }
  flock(fd_, LOCK_UN);
}

BoardStore::~BoardStore() {
  if (fd_ < 0) return;
  open_stores[static_cast<std::size_t>(slot_)].store(nullptr);
  if (!guarded[static_cast<std::size_t>(slot_)].lost.load()) release_own_holds();
  munmap(memory_, board_size);
  guarded[static_cast<std::size_t>(slot_)].base.store(nullptr);
  ::close(fd_);
}

BoardState* BoardStore::state() {
  return std::launder(reinterpret_cast<BoardState*>(static_cast<char*>(memory_) + header_size));
}

void BoardStore::lay_out_anew() {
  // Everything but the lock word, which whoever holds the lock keeps, and
  // the claim of the program that drives the board.
  Header* h = header();
  std::memcpy(h->magic, board_magic, sizeof board_magic);
  h->version = board_version;
  h->size = board_size;
  std::fill(std::begin(h->hold_owner), std::end(h->hold_owner), 0);
  new (state()) BoardState{};
  // Until a run times them, the lines count from the board's laying out.
  h->clock_origin_us = monotonic_us();
  restart_history(0);
  next_generation();
}

std::int32_t& BoardStore::wake_word() {
  return *std::launder(reinterpret_cast<std::int32_t*>(static_cast<char*>(memory_) + wake_offset));
}

LineEdge* BoardStore::ring() {
  return std::launder(reinterpret_cast<LineEdge*>(static_cast<char*>(memory_) + ring_offset));
}

void BoardStore::restart_history(std::int64_t now_us) {
  Header* h = header();
  ++h->history_run;
  h->history_count = 0;
  const Lines now = lines();
  ring()[0] = LineEdge{now_us, now.data, now.status, {}};
  h->history_count = 1;
}

std::int64_t BoardStore::history_time_now() {
  const Header* h = header();
  const LineEdge& last = ring()[(h->history_count - 1) % line_history_length];
  std::int64_t now = last.time_us;
  if (line_clock_) now = line_clock_->now_us();
  else if (h->clock_origin_us >= 0) now = monotonic_us() - h->clock_origin_us;
  return std::max(now, last.time_us);  // a history never runs backwards
}

void BoardStore::record_lines(Lines lines) {
  Header* h = header();
  const std::int64_t now = history_time_now();
  ring()[h->history_count % line_history_length] = LineEdge{now, lines.data, lines.status, {}};
  ++h->history_count;
}

void BoardStore::time_lines_by(const Clock* clock) {
  Lock lock(*this);
  line_clock_ = clock;
  if (!clock) return;
  header()->clock_origin_us = clock->is_virtual() ? -1 : clock_origin(*clock);
  restart_history(clock->now_us());
  next_generation();
}

void BoardStore::follow_lines(LineHistory& history) {
  Lock lock(*this);
  const Header* h = header();
  if (history.run != h->history_run || history.count > h->history_count) {
    history = LineHistory{};
    history.run = h->history_run;
  }
  const std::uint64_t oldest = h->history_count > line_history_length ? h->history_count - line_history_length : 0;
  if (history.count < oldest) {
    history.edges.clear();  // fell behind: what it missed would show as lines that held
    history.count = oldest;
  }
  for (std::uint64_t n = history.count; n < h->history_count; ++n)
    history.edges.push_back(ring()[n % line_history_length]);
  history.count = h->history_count;
  if (history.edges.size() > line_history_length)
    history.edges.erase(history.edges.begin(), history.edges.end() - static_cast<std::ptrdiff_t>(line_history_length));
}

std::int64_t BoardStore::lines_now_us() {
  Lock lock(*this);
  return history_time_now();
}

void BoardStore::lay_out_damaged(const std::string& damage) {
  std::fprintf(stderr, "kit: the board file %s was damaged (%s): laid out anew\n", path_.c_str(), damage.c_str());
  lay_out_anew();
}

std::string BoardStore::default_path() {
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) return std::string(dir) + "/kit-board";
  return private_directory("/tmp") + "/board";
}

std::string BoardStore::private_directory(const std::string& parent) {
  const std::string dir = parent + "/kit-" + std::to_string(geteuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    throw BoardError("cannot make the directory " + dir + " for the board file: " + std::strerror(errno));
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) throw BoardError("cannot examine " + dir + ": " + std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) throw BoardError(dir + " is not a directory: not keeping the board file there");
  if (st.st_uid != geteuid())
    throw BoardError(dir + " belongs to user " + std::to_string(st.st_uid) + ": not keeping the board file there");
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    throw BoardError(dir + " is open to other users (mode " + mode + "): not keeping the board file there");
  }
  return dir;
}

bool BoardStore::same_file(const std::string& path, const std::string& board_path) {
  struct stat a {
  }, b{};
  if (stat(path.c_str(), &a) == 0 && stat(board_path.c_str(), &b) == 0)
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  std::error_code error;
  return std::filesystem::weakly_canonical(path, error) == std::filesystem::weakly_canonical(board_path, error);
}

void BoardStore::claim_for_program() {
  if (fd_ < 0) return;
  Lock lock(*this);
  std::int32_t& program = header()->program;
  if (program > 0 && program != pid_ && !process_gone(program))
    throw BoardError("the board file " + path_ + " is busy: another program (process " + std::to_string(program) +
                     ") runs on it");
  program = pid_;
}

void BoardStore::lock() {
  Atomic32 owner(header()->lock_owner);
  std::int32_t expected = 0;
  if (owner.compare_exchange_strong(expected, pid_, std::memory_order_acquire)) return;
  for (unsigned spins = 1;; ++spins) {
    expected = 0;
    if (owner.compare_exchange_weak(expected, pid_, std::memory_order_acquire)) return;
    if (spins % 64 == 0) sched_yield();
    // The holder may have died inside its few instructions of holding it.
    if (spins % 4096 == 0 && expected != pid_ && process_gone(expected) &&
        owner.compare_exchange_strong(expected, pid_, std::memory_order_acquire))
      return;
  }
}

std::string BoardStore::damage() {
  const Header* h = header();
  if (std::memcmp(h->magic, board_magic, sizeof board_magic) != 0 || h->version != board_version ||
      h->size != board_size)
    return "its header overwritten";
  if (h->history_count == 0 || h->clock_origin_us < -1) return "its history's header overwritten";
  const char* field = out_of_range(*state());
  return field ? std::string(field) + " out of range" : std::string();
}

void BoardStore::unlock() { Atomic32(header()->lock_owner).store(0, std::memory_order_release); }

void BoardStore::check_lost() {
  if (slot_ >= 0 && guarded[static_cast<std::size_t>(slot_)].lost.load(std::memory_order_relaxed))
    throw BoardError("the board file " + path_ + " shrank under the run (another program cut it short)");
}

BoardStore::Lock::Lock(BoardStore& store) : store_(store) {
  store_.check_lost();
  store_.lock();
  try {
    store_.check_lost();
  } catch (...) {
    store_.unlock();
    throw;
  }
  if (const std::string what = store_.damage(); !what.empty()) store_.lay_out_damaged(what);
  if (store_.state()->held && store_.looks_.fetch_add(1, std::memory_order_relaxed) % 1024 == 1023)
    store_.release_stale_holds();
}

BoardStore::Lock::~Lock() { store_.unlock(); }

void BoardStore::changed(std::uint8_t held_before, Lines lines_before) {
  Header* h = header();
  if (const Lines after = lines(); !(after == lines_before)) record_lines(after);
  const std::uint8_t held = state()->held;
  for (int n = 0; n < switch_count; ++n) {
    const auto bit = static_cast<std::uint8_t>(1u << n);
    if ((held & bit) && !(held_before & bit)) h->hold_owner[n] = pid_;
    if (!(held & bit)) h->hold_owner[n] = 0;
  }
  next_generation();
}

namespace {
// The futex is the generation's low half: the word every change moves.
std::uint32_t* generation_word(std::uint64_t* generation) { return reinterpret_cast<std::uint32_t*>(generation); }
#ifdef __linux__
constexpr int futex_wait = FUTEX_WAIT, futex_wake = FUTEX_WAKE;
long futex(std::uint32_t* word, int op, std::uint32_t value, const timespec* timeout) {
  return syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}
#else
// The browser's one process has nobody else to wait for the board.
constexpr int futex_wait = 0, futex_wake = 1;
long futex(std::uint32_t*, int, std::uint32_t, const timespec*) { return 0; }
#endif
}  // namespace

void BoardStore::next_generation() {
  Header* h = header();
  Atomic64(h->generation).fetch_add(1, std::memory_order_seq_cst);
  // Whoever went to sleep before the change is woken; one that looks after
  // it sees the new generation and does not sleep.
  Atomic32 waiting(wake_word());
  if (waiting.load(std::memory_order_seq_cst) != 0 && waiting.exchange(0) != 0)
    futex(generation_word(&h->generation), futex_wake, INT32_MAX, nullptr);
}

bool BoardStore::wait_for_change(std::uint64_t seen, std::int64_t timeout_ns) {
  check_lost();
  Header* h = header();
  Atomic32(wake_word()).store(1, std::memory_order_seq_cst);
  const std::uint64_t now = Atomic64(h->generation).load(std::memory_order_seq_cst);
  if (now != seen) return true;
  timespec t{time_t(timeout_ns / 1000000000), long(timeout_ns % 1000000000)};
  futex(generation_word(&h->generation), futex_wait, std::uint32_t(seen), timeout_ns < 0 ? nullptr : &t);
  return Atomic64(h->generation).load(std::memory_order_acquire) != seen;
}

void BoardStore::wake_waiters() {
  Header* h = header();
  Atomic32(wake_word()).store(0);
  futex(generation_word(&h->generation), futex_wake, INT32_MAX, nullptr);
}

void BoardStore::release_stale_holds() {
  Header* h = header();
  BoardState* s = state();
  const Lines before = lines();
  bool released = false;
  for (int n = 0; n < switch_count; ++n) {
    if ((s->held >> n & 1) && process_gone(h->hold_owner[n])) {
      s->held = static_cast<std::uint8_t>(s->held & ~(1u << n));
      h->hold_owner[n] = 0;
      released = true;
    }
  }
  if (!released) return;
  if (const Lines after = lines(); !(after == before)) record_lines(after);
  next_generation();
}

void BoardStore::release_own_holds() {
  if (fd_ < 0) return;
  const pid_t self = getpid();  // a forked child lets go of its own only
  try {
    update([&](BoardState& s) {
      for (int n = 0; n < switch_count; ++n)
        if (header()->hold_owner[n] == self) s.held = static_cast<std::uint8_t>(s.held & ~(1u << n));
      if (header()->program == self) header()->program = 0;
    });
  } catch (const BoardError&) {
    // The file is gone from under us: nothing left to let go of.
  }
}

void BoardStore::guard_against_shrinking() {
  struct sigaction action {};
  action.sa_sigaction = on_bus_fault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  struct sigaction current {};
  sigaction(SIGBUS, nullptr, &current);
  if (guard_installed.load() && (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == on_bus_fault) return;
  sigaction(SIGBUS, &action, &previous_bus_action);
  guard_installed.store(true);
}

std::uint64_t BoardStore::generation() {
  check_lost();
  if (fd_ >= 0 && SharedWord<std::uint8_t>(state()->held).load(std::memory_order_relaxed) &&
      looks_.fetch_add(1, std::memory_order_relaxed) % 64 == 63) {
    Lock lock(*this);
    release_stale_holds();
  }
  return Atomic64(header()->generation).load(std::memory_order_acquire);
}

}  // namespace kitpc
