/*
 * Splits an environment variable's value at its colons, copying each non-empty piece out.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <string_view>

namespace platform {

std::vector<std::string> PathListFromEnvironment(const char* name)
{
    std::vector<std::string> paths;
    const char* value = std::getenv(name);
    if (!value)
        return paths;
    std::string_view rest = value;
    while (true) {
        const std::size_t colon = rest.find(':');
        // In "/a::/b" the middle piece is empty and dropped; at the last one colon is npos, so
        // substr takes the rest.
        const std::string_view path = rest.substr(0, colon);
        if (!path.empty())
            paths.emplace_back(path);
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return paths;
}

} // namespace platform
