// vantu-e2e-grab-key: holds a key combination on the root window the way another program's
// global shortcut does, until the process is ended, so that tests can meet a taken combination.
//   vantu-e2e-grab-key <letter>    grabs Control+Alt+<letter> with Num Lock on; prints "grabbed"
// Only the Num Lock variant is held: a press without Num Lock still reaches the focused window,
// so a test can record the combination in the settings, and registering it meets the holder
// (shortcuts are registered with every lock variant).
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] < 'a' || argv[1][0] > 'z' || argv[1][1] != '\0') {
    std::fputs("usage: vantu-e2e-grab-key <letter a-z>\n", stderr);
    return 2;
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fputs("cannot connect to the X server\n", stderr);
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
  xcb_keycode_t* codes =
      xcb_key_symbols_get_keycode(symbols, static_cast<xcb_keysym_t>(argv[1][0]));
  if (!codes || codes[0] == XCB_NO_SYMBOL) {
    std::fputs("no key for that letter\n", stderr);
    return 1;
  }
  xcb_generic_error_t* error = xcb_request_check(
      connection, xcb_grab_key_checked(connection, 0, root,
                                       XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2,
                                       codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  std::free(codes);
  if (error) {
    std::fputs("the combination is held by another client\n", stderr);
    return 1;
  }
  std::puts("grabbed");
  std::fflush(stdout);
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) std::free(event);
  return 0;
}
