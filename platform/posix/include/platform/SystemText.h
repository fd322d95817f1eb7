#pragma once

// Text for this system's terminals and files: lines end in LF.
namespace platform {

inline constexpr bool kCrLfLineEnds = false;

} // namespace platform
