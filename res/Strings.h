#pragma once

#include <string>

namespace res {

// The numbers of the string table's entries.
enum : int {
    kIdsAboutBox = 101,
};

// The string with this number, or an empty string.
std::u16string LoadString(int id);

} // namespace res
