#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The panel's readers of typed and answered numbers, all in one place with one set of character
// classes. Each ignores the locale: a comma-decimal desktop reads the same digits.
namespace core {

// The number rule of input fields and answer values, independent of the locale: leading white
// space, one "+" or "-", then "0x"/"0X" hexadecimal, another leading "0" octal, else decimal
// digits, up to the first character that is not a digit of that base. No digit gives 0; a value
// beyond 32 bits gives 4294967295; a minus negates modulo 2^32. Bad text is never an error.
uint32_t ParseNumber(std::string_view text);
uint32_t ParseNumber(std::u16string_view text);

// The most values an answer can give: one per comma of a 1,024-byte buffer with its zero.
constexpr std::size_t kMaxAnswerValues = 1023;

// The values of an answer: one for each comma from the one in the first "OK," to the end, each
// read by the number rule. Empty when the answer holds no "OK," (the caller tests that first).
std::vector<uint32_t> ParseAnswerValues(std::string_view answer);

// The first value of an answer (each as ParseAnswerValues reads it) that a field of 0 to most
// cannot hold: a negative number, one beyond 32 bits or one above most. It is given as the
// adapter wrote it, without the white space around it; empty when every value fits.
std::optional<std::string_view> ValueBeyond(std::string_view answer, uint32_t most);

// The Memory page's size field: leading white space, one sign, then decimal digits only, up to
// the first other character; no digit gives 0. The signed value is clamped to the 32-bit signed
// range and then taken as unsigned, so "-1" is 4294967295 bytes.
uint32_t ParseSizeText(std::u16string_view text);

// The PLL page's conversions between the kilohertz the operator works in and the hertz the
// adapter speaks, both in double precision.
//
// The hertz to send for the kilohertz typed in the frequency field. The text is read as a
// floating-point number: leading white space, one sign, then decimal digits with an optional
// point and exponent, "0x" and hexadecimal digits with an optional point and power-of-two
// exponent, or an infinity or not-a-number word; reading stops at the first character that does
// not fit, and text without a number reads as 0. The number times 1000 is truncated toward
// zero; its low 32 bits are the result. A product that is not a number or lies outside the
// 64-bit range gives 0.
int32_t HertzFromKilohertzText(std::u16string_view text);
int32_t HertzFromKilohertzText(std::string_view text);

// The adapter's frequency in hertz as kilohertz with three decimals ("100000.000").
std::string KilohertzText(uint32_t hertz);

// The number rule for scripts: the same bases and digits, but the whole text must be one
// number (an optional sign, then at least one digit of its base, nothing behind) within 32
// bits. Empty for anything else, so a typo is reported instead of sent as 0.
std::optional<uint32_t> ParseWholeNumber(std::string_view text);

} // namespace core
