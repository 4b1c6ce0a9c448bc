// What the pages learn about the application and the system: the version and operating-system
// name. Whether reading the screen needs a permission is the platform layer's (DisplayReader).
#pragma once

#include "core/base/json.h"

namespace vantu::app {

// {"version": the application's version, "os": "linux"}. Never fails.
json::Json app_info();

}  // namespace vantu::app
