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

// A frequency in hertz: a whole number by the panel's bases, or decimal with a k or M (any
// case) behind it and decimals where they still make whole hertz ("125M", "125000k", "1.5M").
// Throws UsageError naming the argument for any other text or more than 32 bits carry.
uint32_t Hertz(std::string_view argument, const std::string& text);

// A path given on the command line, which is UTF-8 on every system.
std::filesystem::path PathArgument(const std::string& text);

} // namespace cli
