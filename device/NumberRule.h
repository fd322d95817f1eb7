#pragma once

#include <QStringView>
#include <cstdint>
#include <string_view>
#include <vector>

namespace device {

// The number rule of input fields and answer values, independent of the locale: leading white
// space, one "+" or "-", then "0x"/"0X" hexadecimal, another leading "0" octal, else decimal
// digits, up to the first character that is not a digit of that base. No digit gives 0; a value
// beyond 32 bits gives 4294967295; a minus negates modulo 2^32. Bad text is never an error.
uint32_t ParseNumber(std::string_view text);
uint32_t ParseNumber(QStringView text);

// The most values an answer can give: one per comma of a 1,024-byte buffer with its zero.
constexpr std::size_t kMaxAnswerValues = 1023;

// The values of an answer: one for each comma from the one in the first "OK," to the end, each
// read by the number rule. Empty when the answer holds no "OK," (the caller tests that first).
std::vector<uint32_t> ParseAnswerValues(std::string_view answer);

} // namespace device
