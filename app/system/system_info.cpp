/*
 * Builds the pages' JSON object from two constants, version inserted before os.
 */
#include "app/system/system_info.h"

#include "core/base/platform.h"

namespace vantu::app {

json::Json app_info() {
  json::Json info;
  info["version"] = VANTU_VERSION;
  info["os"] = kOsName;
  return info;
}

}  // namespace vantu::app
