// Facts about the platform this build runs on.
#pragma once

namespace vantu {

// The operating-system name the screens and stored captures use: "macos", "windows" or "linux".
inline constexpr char kOsName[] = "linux";

}  // namespace vantu
