#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace cli {

// A number argument for a field: the panel's bases, the whole text one number, no sign, within
// the field's limits (from core). Throws UsageError naming the argument.
uint32_t Number(std::string_view argument, const std::string& text, uint32_t least, uint32_t most,
                std::string_view why = {});

// A path given on the command line, which is UTF-8 on every system.
std::filesystem::path PathArgument(const std::string& text);

} // namespace cli
