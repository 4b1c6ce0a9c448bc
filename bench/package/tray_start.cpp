// Time from the start of a tray program to its icon on screen, for bench/package/run: each round
// starts the program, polls the X server's window tree every 2 ms until a viewable window of that
// process (_NET_WM_PID) shows, which at start is its tray icon embedded in the tray host, and then
// ends the program. The program under test and its peer take turns, round by round.
//
// usage: vantu-bench-tray-start ROUNDS PROGRAM PEER
// Prints, for each of the two, the first start and the median of the others, in milliseconds.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* x, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return value;
}

// Whether a viewable window below `window` belongs to process `pid`.
bool shows_window_of(xcb_connection_t* x, xcb_window_t window, xcb_atom_t pid_atom, pid_t pid) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr);
  if (!tree) return false;
  bool found = false;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    if (!viewable) continue;
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        x, xcb_get_property(x, 0, children[i], pid_atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (property && xcb_get_property_value_length(property) == 4 &&
        *static_cast<const uint32_t*>(xcb_get_property_value(property)) ==
            static_cast<uint32_t>(pid)) {
      found = true;
    }
    std::free(property);
    if (!found) found = shows_window_of(x, children[i], pid_atom, pid);
  }
  std::free(tree);
  return found;
}

// Milliseconds from starting `program` to its first window on screen; ends it after.
double start_to_window(xcb_connection_t* x, xcb_window_t root, xcb_atom_t pid_atom,
                       const std::string& program) {
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  const Clock::time_point started = Clock::now();
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    std::exit(1);
  }
  double elapsed = -1;
  while (elapsed < 0) {
    if (shows_window_of(x, root, pid_atom, pid)) {
      elapsed = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      break;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "%s ended before it showed its icon\n", program.c_str());
      std::exit(1);
    }
    if (Clock::now() - started > std::chrono::seconds(30)) {
      std::fprintf(stderr, "%s showed no icon in 30 s\n", program.c_str());
      std::exit(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  // The tray host takes a moment to drop the icon of a program that ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return elapsed;
}

void report(const char* name, std::vector<double> times) {
  const double first = times.front();
  std::vector<double> rest(times.begin() + 1, times.end());
  std::sort(rest.begin(), rest.end());
  const double median = rest.empty() ? first : rest[rest.size() / 2];
  std::printf("%-28s first %7.1f ms   median of the next %zu %7.1f ms\n", name, first, rest.size(),
              median);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[1]) < 2) {
    std::fprintf(stderr, "usage: vantu-bench-tray-start ROUNDS PROGRAM PEER   (ROUNDS >= 2)\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "cannot connect to the X server\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const xcb_atom_t pid_atom = atom(x, "_NET_WM_PID");
  std::vector<double> program, peer;
  for (int round = 0; round < rounds; ++round) {
    program.push_back(start_to_window(x, root, pid_atom, argv[2]));
    peer.push_back(start_to_window(x, root, pid_atom, argv[3]));
  }
  report(argv[2], program);
  report(argv[3], peer);
  std::sort(program.begin() + 1, program.end());
  std::sort(peer.begin() + 1, peer.end());
  std::printf("ratio of the medians: %.2f\n",
              program[1 + (rounds - 1) / 2] / peer[1 + (rounds - 1) / 2]);
  xcb_disconnect(x);
  return 0;
}
