#pragma once

#include <string>
#include <vector>

namespace platform {

// The paths of a path list in an environment variable (PATH's form: ':' between them on POSIX,
// ';' on Windows), in UTF-8 and in their order; empty entries are dropped. Unset: none.
std::vector<std::string> PathListFromEnvironment(const char* name);

} // namespace platform
