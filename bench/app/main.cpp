// The desktop app benchmark: how fast a capture shortcut covers the screen and how much memory the
// whole application (every process it starts) holds, idle and with its main window open. Run it
// with bench/app/run, which gives it a virtual 2560 x 1440 display with a tray host.
//
// Peers measured in the same run: a bare X client that does the irreducible work of a capture
// (read the whole display, map a window covering it), and the smallest QtWebEngine program with
// Qt's defaults (idle, and with one view).
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kOverlayTitle[] = "Vantu capture";
constexpr char kMainTitle[] = "Vantu";
// Presses per series. A series with fewer results than this counts as failed, and the same number
// of peer runs is made.
constexpr int kPresses = 10;

// Targets the figures are held to.
constexpr double kIdleLimitMb = 60;
constexpr double kMainLimitMb = 250;
constexpr double kMedianLimitMs = 60;
constexpr double kOverOpenLimitMs = 100;
constexpr double kFirstLimitMs = 1000;

// Set from the first argument at the start of main, before any program is started from it.
QString g_bin_dir;

// ---- memory -------------------------------------------------------------------------------

std::map<int, int> parents() {
  std::map<int, int> out;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    const int pid = entry.toInt(&number);
    if (!number) continue;
    QFile stat("/proc/" + entry + "/stat");
    // A process may end between the listing and this open; it is then left out.
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    // "pid (comm) state ppid ...": the name may hold spaces, so read after the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After the ')' the state is field 0 and the parent's id field 1.
    if (fields.size() > 1) out[pid] = fields[1].toInt();
  }
  return out;
}

// The process and all its descendants.
std::vector<int> process_tree(int root) {
  // One snapshot serves the whole walk, so a process started meanwhile is not seen.
  const std::map<int, int> parent_of = parents();
  std::vector<int> tree = {root};
  // The list grows while it is walked, so children found here are searched for their own children
  // in turn. An index is needed because push_back may move the elements and invalidate iterators.
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : parent_of) {
      if (parent == tree[i]) tree.push_back(pid);
    }
  }
  return tree;
}

// PSS divides each shared page among the processes that map it, so the figures of a process tree
// can be added without counting shared libraries several times. A process that has gone, or whose
// file cannot be opened, gives 0.
double pss_kb(int pid) {
  QFile file(QString("/proc/%1/smaps_rollup").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // The colon keeps out longer names such as "Pss_Anon:". A line "Pss:    1234 kB" is trimmed to
    // "1234 kB" and gives 1234.
    if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').first().toDouble();
  }
  return 0;
}

struct Memory {
  double mb = 0;
  int processes = 0;
};

Memory tree_memory(int root) {
  Memory memory;
  for (const int pid : process_tree(root)) {
    memory.mb += pss_kb(pid) / 1024.0;
    // Counts each process found in the tree, even one whose memory could not be read and added 0.
    ++memory.processes;
  }
  return memory;
}

// ---- X ------------------------------------------------------------------------------------

class X {
 public:
  X() : m_connection(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(m_connection)) {
      std::fprintf(stderr, "bench: cannot reach the X display\n");
      std::exit(2);
    }
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    // Selecting this on the root window makes the server report the mapping of its direct
    // children, whichever client owns them. wait_for_map depends on it.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
  }
  ~X() { xcb_disconnect(m_connection); }

  xcb_connection_t* connection() const { return m_connection; }
  xcb_screen_t* screen() const { return m_screen; }

  // Asks the server for the window's title, at most 256 four-byte units of it. A window destroyed
  // in the meantime gives no reply and so an empty name, which matches none of the titles waited
  // for.
  std::string name(xcb_window_t window) {
    auto cookie = xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME,
                                   XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (!reply) return {};
    std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    // XCB hands replies and events over as malloc'ed memory that the caller must free.
    std::free(reply);
    return text;
  }

  // Drops events that arrived so far.
  void drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) std::free(event);
  }

  // Waits for a top-level window with this title to be mapped; gives it, or nothing on time-out.
  std::optional<xcb_window_t> wait_for_map(const std::string& title, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeout_ms) {
      xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
      if (!event) {
        // Polling with a short sleep makes the time-out possible; the sleep can add a fraction of
        // a millisecond to a measured time.
        QThread::usleep(200);
        continue;
      }
      std::optional<xcb_window_t> found;
      // The top bit only marks events sent by another client, so it is masked off before the type
      // is compared.
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        // The match is exact, so waiting for "Vantu" passes over "Vantu capture". The title must
        // already be set when the window is mapped, because it is read once per map event.
        if (name(map->window) == title) found = map->window;
      }
      // The window id has been copied into found by now, so the event can go before the return.
      std::free(event);
      if (found) return found;
    }
    return std::nullopt;
  }

  // Presses and releases Control+Shift+G through the XTEST extension, as the keyboard would; a
  // program such as xdotool would add its own start-up to every figure.
  void press_capture_shortcut() {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    // Looks up the key that carries a symbol in the current keyboard layout, taking the first when
    // there are several and 0 when there is none.
    const auto code = [symbols](xcb_keysym_t symbol) {
      xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, symbol);
      const xcb_keycode_t first = codes ? codes[0] : 0;
      std::free(codes);
      return first;
    };
    const xcb_keycode_t keys[] = {code(0xffe3 /* Control_L */), code(0xffe1 /* Shift_L */),
                                  code('g')};
    xcb_key_symbols_free(symbols);
    // The array order matters: both modifiers must be down before the letter for the press to
    // count as the shortcut.
    for (const xcb_keycode_t key : keys) {
      xcb_test_fake_input(m_connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    // Releases in reverse order, the letter first, so that no modifier stays held for the next
    // press.
    for (int i = 2; i >= 0; --i) {
      xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, keys[i], XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                          0);
    }
    // XCB buffers requests; without the flush the key events could stay in this process while the
    // clock runs.
    xcb_flush(m_connection);
  }

  // Asks a window to close as its window-manager button would.
  void request_close(xcb_window_t window) {
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window. That client then closes the window itself and keeps running, which the later presses
    // need.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
  }

 private:
  xcb_atom_t atom(const char* name) {
    // The 0 asks for the atom to be created when the server does not know the name yet.
    auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
  }

  xcb_connection_t* m_connection;
  xcb_screen_t* m_screen;
};

// ---- helpers ------------------------------------------------------------------------------

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The time from the key press to the overlay's mapping, in milliseconds; the overlay is closed
// again afterwards, as the page does on Escape. With `over_open`, the press comes while an overlay
// is open, and the time runs to the mapping of the one that replaces it.
std::optional<double> overlay_latency(X& x, int settle_ms, bool over_open = false) {
  std::optional<xcb_window_t> overlay;
  if (over_open) {
    x.drain();
    x.press_capture_shortcut();
    // This first overlay is not timed; it only has to be open, and given time to settle, before
    // the measured press.
    if (!x.wait_for_map(kOverlayTitle, 10000)) return std::nullopt;
    QThread::msleep(settle_ms);
  }
  // Clears map events left from earlier windows, so that the wait below cannot end on an old one.
  x.drain();
  QElapsedTimer clock;
  clock.start();
  x.press_capture_shortcut();
  overlay = x.wait_for_map(kOverlayTitle, 10000);
  // Read straight after the wait, so the settling and closing that follow stay out of the figure.
  const double elapsed = clock.nsecsElapsed() / 1e6;
  if (!overlay) return std::nullopt;
  QThread::msleep(settle_ms);
  x.request_close(*overlay);
  // Gives the close time to complete before the next press, which would otherwise come over an
  // open overlay.
  QThread::msleep(400);
  return elapsed;
}

// The peer: read the whole display and map a window covering it, as directly as X allows.
double bare_capture_ms(X& x) {
  xcb_connection_t* c = x.connection();
  xcb_screen_t* s = x.screen();
  x.drain();
  QElapsedTimer clock;
  clock.start();
  // Waiting for the reply puts the transfer of the whole image into the measured time. The plane
  // mask ~0u asks for all bit planes.
  auto image = xcb_get_image_reply(c,
                                   xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, 0, 0,
                                                 s->width_in_pixels, s->height_in_pixels, ~0u),
                                   nullptr);
  std::free(image);
  const xcb_window_t window = xcb_generate_id(c);
  // The values must stand in the order of their mask bits: background pixel, then
  // override-redirect. The latter keeps a window manager from taking part in the mapping.
  const uint32_t values[] = {s->black_pixel, 1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, s->root, 0, 0, s->width_in_pixels,
                    s->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  const char title[] = "bench peer";
  // The title is set before the mapping because wait_for_map finds the window by it. The length
  // leaves out the terminating zero.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof(title) - 1, title);
  xcb_map_window(c, window);
  xcb_flush(c);
  // Ends on the same kind of event as the application's own figure, so that the two can be
  // compared.
  x.wait_for_map(title, 5000);
  const double elapsed = clock.nsecsElapsed() / 1e6;
  xcb_destroy_window(c, window);
  xcb_flush(c);
  return elapsed;
}

// Starts the peer, lets it settle, measures its process tree and stops it. With a view it first
// waits up to 20 seconds for the window; the idle peer opens none to wait for.
Memory peer_memory(const QProcessEnvironment& env, bool view, X& x) {
  QProcess peer;
  peer.setProcessEnvironment(env);
  peer.start(g_bin_dir + "/../bench/vantu-bench-webpeer",
             view ? QStringList{"--view"} : QStringList{});
  peer.waitForStarted();
  if (view) x.wait_for_map("web peer", 20000);
  QThread::msleep(view ? 4000 : 2000);
  // Taken while the peer still runs, since its /proc entries vanish when it ends.
  const Memory memory = tree_memory(static_cast<int>(peer.processId()));
  peer.kill();
  peer.waitForFinished();
  return memory;
}

// A value equal to the limit is already "OVER"; the exit status in main uses the same strict
// comparison.
const char* verdict(double value, double limit) { return value < limit ? "ok" : "OVER"; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Line buffering makes each finished line appear at once, also when the output goes to a pipe or
  // a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  g_bin_dir = app.arguments().value(1);
  if (g_bin_dir.isEmpty()) {
    std::fprintf(stderr, "usage: vantu-bench-app BIN_DIR   (run through bench/app/run)\n");
    return 2;
  }
  X x;
  // A fresh home keeps the run away from the user's own settings and data. It is removed when main
  // returns, after the processes declared below it are gone.
  QTemporaryDir home;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  for (const auto& [name, dir] :
       std::vector<std::pair<QString, QString>>{{"XDG_CONFIG_HOME", "/config"},
                                                {"XDG_DATA_HOME", "/data"},
                                                {"XDG_CACHE_HOME", "/cache"},
                                                {"XDG_RUNTIME_DIR", "/runtime"}}) {
    QDir().mkpath(home.path() + dir);
    // A runtime directory is expected to be open to its owner alone; the other three get the same
    // permissions.
    QFile::setPermissions(home.path() + dir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(name, home.path() + dir);
  }
  // Chromium, on which QtWebEngine is built, refuses to start as root with its sandbox on.
  if (geteuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");

  // An existing user: first-run setup would open a window at start.
  QProcess cli;
  // The same environment as the application's, so the setting lands in the temporary home that the
  // application will read.
  cli.setProcessEnvironment(env);
  cli.start(g_bin_dir + "/vantu-cli", {"settings", "set", "onboarded", "true"});
  if (!cli.waitForFinished() || cli.exitCode() != 0) {
    std::fprintf(stderr, "bench: vantu-cli settings set failed: %s\n",
                 cli.readAllStandardError().constData());
    return 1;
  }

  std::printf("Vantu desktop app, on a %dx%d virtual display\n\n", x.screen()->width_in_pixels,
              x.screen()->height_in_pixels);

  QProcess vantu;
  vantu.setProcessEnvironment(env);
  vantu.start(g_bin_dir + "/vantu", {});
  if (!vantu.waitForStarted()) {
    std::fprintf(stderr, "bench: cannot start vantu\n");
    return 1;
  }
  const int pid = static_cast<int>(vantu.processId());
  QThread::msleep(3000);

  // Must come before the first shortcut press, so that nothing a capture loads is counted as idle
  // memory.
  const Memory idle = tree_memory(pid);
  const Memory peer_idle = peer_memory(env, false, x);
  std::printf(
      "Memory idle after start, no window (PSS summed over the process and its children from "
      "/proc/<pid>/smaps_rollup):\n");
  std::printf("  vantu            %6.1f MB in %d process(es)   target < %.0f MB: %s\n", idle.mb,
              idle.processes, kIdleLimitMb, verdict(idle.mb, kIdleLimitMb));
  std::printf(
      "  peer: bare QtWebEngine program, Qt defaults, idle  %6.1f MB in %d process(es)   "
      "ratio %.2f\n\n",
      peer_idle.mb, peer_idle.processes, idle.mb / peer_idle.mb);

  // Key press (XTEST Control+Shift+G) to MapNotify of the "Vantu capture" window.
  const std::optional<double> first = overlay_latency(x, 2500);
  std::vector<double> presses;
  for (int i = 0; i < kPresses; ++i) {
    // A press that times out adds no value; report notices the shorter list.
    if (const auto ms = overlay_latency(x, 300)) presses.push_back(*ms);
  }
  std::vector<double> over_open;
  for (int i = 0; i < kPresses; ++i) {
    if (const auto ms = overlay_latency(x, 300, true)) over_open.push_back(*ms);
  }
  std::vector<double> peer_presses;
  for (int i = 0; i < kPresses; ++i) peer_presses.push_back(bare_capture_ms(x));
  // The peer's median is the divisor for the ratios in both rows below.
  const double peer = median(peer_presses);

  std::printf(
      "Capture shortcut to overlay mapped (from the XTEST press of Control+Shift+G to the X "
      "server's MapNotify of \"%s\"):\n",
      kOverlayTitle);
  if (first) {
    std::printf("  first press after start   %6.1f ms   target < %.0f ms: %s\n", *first,
                kFirstLimitMs, verdict(*first, kFirstLimitMs));
  } else {
    std::printf("  first press after start   no overlay within 10 s: FAILED\n");
  }
  const auto report = [peer](const char* what, const std::vector<double>& times, double limit) {
    // One missing press fails the whole row, however quick the others were. The check also keeps
    // an empty list away from median and min_element.
    if (times.size() != kPresses) {
      std::printf("  %s: only %zu of %d presses opened an overlay: FAILED\n", what, times.size(),
                  kPresses);
      return false;
    }
    const double m = median(times);
    std::printf(
        "  %s, median of %d   %6.1f ms (min %.1f, max %.1f)   target < %.0f ms: %s   "
        "ratio to peer %.2f\n",
        what, kPresses, m, *std::min_element(times.begin(), times.end()),
        *std::max_element(times.begin(), times.end()), limit, verdict(m, limit), m / peer);
    return m < limit;
  };
  // Each result is stored first, so the second row is still printed when the first misses its
  // target.
  const bool presses_met = report("no overlay open", presses, kMedianLimitMs);
  const bool over_open_met = report("over an open overlay", over_open, kOverOpenLimitMs);
  std::printf(
      "  peer: bare X client reading the display and mapping a window over it, median %.1f ms\n\n",
      peer);

  // A second start hands over to the running one, which opens its main window.
  x.drain();
  QProcess second;
  second.setProcessEnvironment(env);
  second.start(g_bin_dir + "/vantu", {});
  second.waitForFinished(30000);
  // The window may be mapped before the second process has ended. Its event then waits in the
  // connection's queue, so it is still found here.
  const bool shown = x.wait_for_map(kMainTitle, 20000).has_value();
  QThread::msleep(4000);
  // Measures the first process's tree, not the second start's. It comes after all the captures, so
  // whatever they left loaded is included.
  const Memory main_open = tree_memory(pid);
  const Memory peer_view = peer_memory(env, true, x);
  std::printf("Memory with the main window open (second `vantu` start; PSS as above):\n");
  if (shown) {
    std::printf("  vantu            %6.1f MB in %d process(es)   target < %.0f MB: %s\n",
                main_open.mb, main_open.processes, kMainLimitMb,
                verdict(main_open.mb, kMainLimitMb));
  } else {
    std::printf("  the main window did not open: FAILED\n");
  }
  std::printf(
      "  peer: bare QtWebEngine program, Qt defaults, one view  %6.1f MB in %d process(es)   "
      "ratio %.2f\n",
      peer_view.mb, peer_view.processes, main_open.mb / peer_view.mb);

  vantu.terminate();
  // Asks the application to end and kills it if it is still running after 5 seconds.
  if (!vantu.waitForFinished(5000)) vantu.kill();
  // The status is 0 only when each target is met and the main window opened. The peers' figures do
  // not enter into it. The first press is checked for a value before it is read.
  const bool met = first && *first < kFirstLimitMs && presses_met && over_open_met &&
                   idle.mb < kIdleLimitMb && shown && main_open.mb < kMainLimitMb;
  return met ? 0 : 1;
}
