// What the pages learn about the application and the system: the version and operating-system
// name, and whether reading the screen needs a permission (never under X11).
#pragma once

#include "core/base/json.h"

namespace vantu::app {

// {"version": the application's version, "os": "linux"}. Never fails.
json::Json app_info();

// "granted", "denied" or "not_required"; X11 lets every client read the screen, so
// "not_required". Never fails.
json::Json screen_permission();

}  // namespace vantu::app
