#pragma once

#include <ctime>

namespace platform {

// The calendar time in UTC, safe to call from any thread.
std::tm UtcTime(std::time_t seconds);

} // namespace platform
