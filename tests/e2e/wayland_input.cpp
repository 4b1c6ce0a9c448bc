// vantu-e2e-wayland-input: a person's keys and pointer in a KWin Wayland session, injected through
// KWin's fake-input protocol (org_kde_kwin_fake_input), which KWin grants to a program whose
// desktop file lists the interface in X-KDE-Wayland-Interfaces.
//   vantu-e2e-wayland-input ACTION...
// Actions, run in turn: "key ctrl+shift+g" (press the keys in order, release them in reverse),
// "move X Y" (the pointer to global logical coordinates), "down" and "up" (the left button),
// "drag X1 Y1 X2 Y2" (press at the first point, move there in eight steps, release), "wait MS".
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

// Key and button requests both take these two values as their state argument.
constexpr std::uint32_t kPressed = 1;
constexpr std::uint32_t kReleased = 0;

// Set by on_global during main's first roundtrip. It stays null if no suitable global is
// announced, and main exits then, because press_keys and move_to use it unchecked.
org_kde_kwin_fake_input* g_input = nullptr;

// Runs once for each global the compositor announces. An offer below version 4 is passed over,
// since the keyboard_key request exists only from that version; a newer one is still bound as 4.
void on_global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    g_input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}
// Has nothing to do, but must exist: libwayland aborts when an event arrives for a null listener
// entry.
void on_global_remove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener = {on_global, on_global_remove};

// The values are evdev codes, which stand for key positions, so the session's keyboard layout
// decides which letter "a" or "c" produces.
const std::map<std::string, std::uint32_t>& key_codes() {
  static const std::map<std::string, std::uint32_t> codes = {
      {"ctrl", KEY_LEFTCTRL}, {"shift", KEY_LEFTSHIFT},
      {"alt", KEY_LEFTALT},   {"super", KEY_LEFTMETA},
      {"escape", KEY_ESC},    {"enter", KEY_ENTER},
      {"a", KEY_A},           {"c", KEY_C},
      {"g", KEY_G},           {"o", KEY_O},
      {"t", KEY_T},           {"v", KEY_V},
      {"left", KEY_LEFT},     {"right", KEY_RIGHT},
      {"up", KEY_UP},         {"down", KEY_DOWN},
  };
  return codes;
}

// The roundtrip sends the queued requests and waits until the compositor has handled them. It says
// nothing about other clients, so the sleep leaves them time to react.
void settle(wl_display* display, int ms = 30) {
  wl_display_roundtrip(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Looks up the whole combination before pressing anything, so an unknown name returns false with
// no key left held down.
bool press_keys(wl_display* display, const std::string& combo) {
  std::vector<std::uint32_t> codes;
  std::size_t start = 0;
  // The bound includes size() so that a trailing plus is refused: for "ctrl+" start becomes 5, the
  // name is empty and the lookup fails. An empty combination fails the same way.
  while (start <= combo.size()) {
    const std::size_t end = combo.find('+', start);
    const std::string name = combo.substr(start, end == std::string::npos ? end : end - start);
    const auto it = key_codes().find(name);
    if (it == key_codes().end()) {
      std::fprintf(stderr, "vantu-e2e-wayland-input: unknown key \"%s\"\n", name.c_str());
      return false;
    }
    codes.push_back(it->second);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (std::uint32_t code : codes) {
    org_kde_kwin_fake_input_keyboard_key(g_input, code, kPressed);
    settle(display, 10);
  }
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
    org_kde_kwin_fake_input_keyboard_key(g_input, *it, kReleased);
    settle(display, 10);
  }
  return true;
}

// Only queues the request; the caller must settle before relying on the new position. Coordinates
// travel as 24.8 fixed point, so 10.5 is sent as 2688.
void move_to(double x, double y) {
  org_kde_kwin_fake_input_pointer_motion_absolute(g_input, wl_fixed_from_double(x),
                                                  wl_fixed_from_double(y));
}

int usage() {
  std::fputs(
      "usage: vantu-e2e-wayland-input (key COMBO | move X Y | down | up | drag X1 Y1 X2 Y2 | wait "
      "MS)...\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fputs("vantu-e2e-wayland-input: cannot connect to the Wayland display\n", stderr);
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, nullptr);
  // on_global is called from within this roundtrip, so g_input is decided once it returns.
  wl_display_roundtrip(display);
  if (!g_input) {
    std::fputs("vantu-e2e-wayland-input: the compositor offers no fake input\n", stderr);
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(g_input, "vantu end-to-end tests", "drive the app");
  settle(display);

  std::vector<std::string> args(argv + 1, argv + argc);
  // Each branch checks that its operands exist and moves i past them. A missing operand falls
  // through to usage(), after the actions before it have already run.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& action = args[i];
    const auto number = [&](std::size_t at) { return std::atof(args.at(at).c_str()); };
    if (action == "key" && i + 1 < args.size()) {
      if (!press_keys(display, args[++i])) return 2;
    } else if (action == "move" && i + 2 < args.size()) {
      move_to(number(i + 1), number(i + 2));
      i += 2;
      settle(display);
    } else if (action == "down" || action == "up") {
      // The button stays down until a later "up", so moves in between act as a drag.
      org_kde_kwin_fake_input_button(g_input, BTN_LEFT, action == "down" ? kPressed : kReleased);
      settle(display);
    } else if (action == "drag" && i + 4 < args.size()) {
      // number() is given positions relative to i, so all four are read before i advances.
      const double x1 = number(i + 1), y1 = number(i + 2), x2 = number(i + 3), y2 = number(i + 4);
      i += 4;
      // The pointer must have arrived before the press, or the drag would start elsewhere.
      move_to(x1, y1);
      settle(display);
      org_kde_kwin_fake_input_button(g_input, BTN_LEFT, kPressed);
      settle(display);
      // From x1 = 100 to x2 = 180 this visits 110, 120 and so on; step 8 lands exactly on the end
      // point before the release.
      for (int step = 1; step <= 8; ++step) {
        move_to(x1 + (x2 - x1) * step / 8, y1 + (y2 - y1) * step / 8);
        settle(display);
      }
      org_kde_kwin_fake_input_button(g_input, BTN_LEFT, kReleased);
      settle(display);
    } else if (action == "wait" && i + 1 < args.size()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(args[++i].c_str())));
    } else {
      return usage();
    }
  }
  // Disconnecting does not flush queued requests, so a last roundtrip goes first.
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
