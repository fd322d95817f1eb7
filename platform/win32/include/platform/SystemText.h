#pragma once

// Text for this system's consoles and files: lines end in CR LF.
namespace platform {

inline constexpr bool kCrLfLineEnds = true;

} // namespace platform
