/*
 * Breaks seconds since the epoch down into UTC calendar fields.
 */
#include "platform/Time.h"

namespace platform {

std::tm UtcTime(std::time_t seconds)
{
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return utc;
}

} // namespace platform
