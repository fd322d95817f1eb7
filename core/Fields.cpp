/*
 * Turns typed arguments into values that fit a command field, or into a message saying why they do
 * not. Number and Kilohertz both test the sign first, then parse, then check the range, and return
 * either a value with an empty error or no value with a message that starts with the argument's
 * name. The helpers at the top word the limits and tell a number that is too large from text that
 * is no number.
 */
#include "core/Fields.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/NumberRule.h"

namespace core::field {

namespace {

std::string Hex(uint32_t value)
{
    // The longest result, "0xFFFFFFFF", takes 10 characters and its zero, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Limits read best in the base the operator typed in.
std::string InBaseOf(std::string_view typed, uint32_t value)
{
    // With a limit of 255, a typed "0x200" is answered with "0xFF" and "300" with "255"; an octal
    // "0400" also gets the decimal form.
    return typed.size() > 1 && typed[0] == '0' && (typed[1] == 'x' || typed[1] == 'X')
               ? Hex(value)
               : std::to_string(value);
}

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted.append(text);
    quoted += '\'';
    return quoted;
}

// Digits of one base only ("0x" hexadecimal, a leading "0" octal, else decimal) whose value
// needs more than 32 bits.
bool WellFormedBeyond32Bits(std::string_view text)
{
    unsigned base = 10;
    // A bare "0x" is too short for this branch and falls to the octal one, where the "x" is
    // rejected as a digit.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    uint64_t value = 0;
    for (const char c : text) {
        unsigned digit = 99;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base)
            return false;
        // Once past 32 bits the value stops growing, so it cannot overflow 64 bits, but the loop
        // goes on: a wrong character further back still makes the text malformed.
        if (value <= 0xFFFFFFFFu)
            value = value * base + digit;
    }
    return value > 0xFFFFFFFFu;
}

} // namespace

std::string ValueBeyondField(std::string_view value, std::string_view field, uint32_t most)
{
    return "the adapter answered " + std::string(value) + " for " + std::string(field) +
           ", beyond its field of 0 to " + std::to_string(most);
}

uint32_t MaxRegister(uint32_t addressSize)
{
    // Four bytes already span the whole 32-bit range; returning here also keeps the shift below
    // from reaching the width of its 64-bit operand.
    if (addressSize >= 4)
        return 0xFFFFFFFFu;
    // One byte gives 0xFF, two give 0xFFFF, and zero bytes give 0.
    return static_cast<uint32_t>((uint64_t{1} << (8 * addressSize)) - 1);
}

Read Number(std::string_view argument, std::string_view text, uint32_t least, uint32_t most,
            std::string_view why)
{
    const std::string name(argument);
    // ParseWholeNumber accepts a sign and would wrap "-1" to 0xFFFFFFFF, so signs are turned away
    // before it runs. Blanks are skipped only to find the sign; ParseWholeNumber itself rejects
    // text that starts with one.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first != std::string_view::npos && text[first] == '-')
        return {std::nullopt, name + ": negative numbers are not accepted: " + Quoted(text)};
    if (first != std::string_view::npos && text[first] == '+')
        return {std::nullopt, name + ": not a number: " + Quoted(text)};
    const std::optional<uint32_t> value = ParseWholeNumber(text);
    if (!value) {
        // The number rule stops at 32 bits; a well-formed number beyond them is out of range,
        // not a typo.
        if (WellFormedBeyond32Bits(text))
            return {std::nullopt,
                    name + ": " + std::string(text) + " is above " + InBaseOf(text, most)};
        return {std::nullopt, name + ": not a number: " + Quoted(text)};
    }
    if (*value > most) {
        std::string message = name + ": " + std::string(text) + " is above " + InBaseOf(text, most);
        if (!why.empty())
            message += ", " + std::string(why);
        return {std::nullopt, message};
    }
    if (*value < least)
        return {std::nullopt,
                name + ": " + std::string(text) + " is below " + InBaseOf(text, least)};
    return {value, {}};
}

Read Kilohertz(std::string_view argument, std::string_view text)
{
    const std::string name(argument);
    // from_chars would accept a minus, so it is caught here; a leading plus it refuses by itself,
    // which ends in the "not a number" message.
    if (!text.empty() && text.front() == '-')
        return {std::nullopt, name + ": negative numbers are not accepted: " + Quoted(text)};
    double kilohertz = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] =
        std::from_chars(text.data(), end, kilohertz, std::chars_format::general);
    // Text left over, as in "100k", is refused, and so are "inf" and "nan", which from_chars does
    // read. A number too large for a double, such as "1e999", leaves kilohertz at 0 and passes on
    // to the range check.
    if (text.empty() || error == std::errc::invalid_argument || stop != end ||
        !std::isfinite(kilohertz))
        return {std::nullopt, name + ": not a number: " + Quoted(text)};
    // Truncated toward zero, as the panel converts it, so both send the same hertz.
    const double hertz = std::trunc(kilohertz * 1000.0);
    // The largest hertz value is 2147483647, shown as 2147483.647 kHz. The test must come before
    // the cast below, because converting a double that does not fit the integer type is undefined.
    if (error == std::errc::result_out_of_range || hertz > kMaxSigned)
        return {std::nullopt, name + ": " + std::string(text) + " kHz is above " +
                                  std::to_string(kMaxSigned / 1000) + "." +
                                  std::to_string(kMaxSigned % 1000) +
                                  " kHz, the most that the hertz field carries"};
    return {static_cast<uint32_t>(hertz), {}};
}

} // namespace core::field
