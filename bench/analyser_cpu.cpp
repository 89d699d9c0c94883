// The host CPU the board panel's logic analyser costs in the window at rest:
// each case runs once with the panel as it starts (the analyser hidden) and
// once with F11 sent to show it, on an Xvfb server of its own, and its CPU
// over a few seconds (all threads, after a second to start) is printed as
// the share of one core, beside a process that only sleeps. The goal: the
// analyser shown costs at most 0.2% of a core more than the panel without it.
//
//   build/bench/analyser_cpu [SECONDS] [ROUNDS]
//
// step2ph waits in delay(5000) between its steps, so its edges scroll
// through the analyser; dcmotorkey waits in getch with nothing changing;
// `kit board` shows a board that nobody changes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/xvfb_server.h"
#include "window_measure.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;
  if (seconds <= 0 || rounds <= 0) {
    std::fprintf(stderr, "usage: analyser_cpu [SECONDS] [ROUNDS]\n");
    return 2;
  }
  if (!kittest::XvfbServer::installed()) {
    std::fprintf(stderr, "analyser_cpu: needs Xvfb (apt-get install xvfb)\n");
    return 2;
  }
  const fs::path kit = windowbench::kit_executable();
  const kittest::XvfbServer xvfb;
  if (xvfb.display().empty()) {
    std::fprintf(stderr, "analyser_cpu: Xvfb did not start\n");
    return 1;
  }
  const fs::path board = fs::temp_directory_path() / ("kit-analyser-cpu-" + std::to_string(getpid()));
  const std::string board_option = "sim:" + board.string();
  struct Case {
    const char* what;
    std::string name;  // the window's title is "kit NAME"
  };
  const Case cases[] = {{"step2ph waiting in delay", "step2ph"},
                        {"dcmotorkey waiting in getch", "dcmotorkey"},
                        {"kit board, nothing changing", "board"}};
  const auto run = [&](const Case& c, bool shown, bool& keys_sent) {
    fs::remove(board);  // each run on a board of its own, at rest
    keys_sent = true;
    return windowbench::measure(kit, xvfb.display(), {"--display", "window", "--board", board_option, c.name}, seconds,
                                [&] {
                                  if (shown)
                                    keys_sent = windowbench::send_keys(xvfb.display(), "kit " + c.name, {"F11"});
                                });
  };
  const windowbench::Usage host = windowbench::measure(kit, xvfb.display(), {}, seconds);
  std::printf("%-34s %4.1f s: %5.2f%% of one core\n", "host: a process asleep", host.wall, 100 * host.cpu / host.wall);
  bool all_met = true;
  for (const Case& c : cases) {
    double hidden_share = 0, shown_share = 0;
    bool measured = true;
    for (int round = 0; round < rounds; ++round) {
      bool keys_sent = true;
      const windowbench::Usage hidden = run(c, false, keys_sent);
      const windowbench::Usage shown = run(c, true, keys_sent);
      measured = measured && hidden.ok && shown.ok && keys_sent;
      hidden_share += 100 * hidden.cpu / hidden.wall / rounds;
      shown_share += 100 * shown.cpu / shown.wall / rounds;
    }
    const double more = shown_share - hidden_share;
    const bool met = more <= 0.2;
    all_met = all_met && met && measured;
    std::printf("%-34s panel %5.2f%%, with the analyser %5.2f%% of one core: %+.2f%% (goal <= +0.2%%: %s)\n", c.what,
                hidden_share, shown_share, more,
                !measured ? "not measured"
                : met     ? "met"
                          : "MISSED");
    std::fflush(stdout);
  }
  fs::remove(board);
  return all_met ? 0 : 1;
}
