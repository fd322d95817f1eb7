/*
 * Converts into the caller's own tm, not the runtime's shared buffer.
 */
#include "platform/Time.h"

namespace platform {

std::tm UtcTime(std::time_t seconds)
{
    std::tm utc{};
    gmtime_s(&utc, &seconds);
    return utc;
}

} // namespace platform
