/*
 * Turns command-line text into numbers and paths, and reports unusable numbers by throwing
 * UsageError. Number leaves parsing and limits to core and only converts its error. Hertz passes
 * plain whole numbers to Number and works out the rest itself in 64-bit integers, so nothing is
 * rounded.
 */
#include "cli/Arguments.h"

#include "cli/Context.h"
#include "core/Fields.h"
#include "platform/Files.h"

namespace cli {

uint32_t Number(std::string_view argument, const std::string& text, uint32_t least, uint32_t most,
                std::string_view why)
{
    const core::field::Read read = core::field::Number(argument, text, least, most, why);
    if (!read.value)
        throw UsageError{read.error};
    return *read.value;
}

uint32_t Hertz(std::string_view argument, const std::string& text)
{
    const std::string name(argument);
    std::string_view rest = text;
    uint64_t scale = 1;
    int places = 0; // decimal places the scale can take and still give whole hertz
    if (!rest.empty()) {
        const char unit = rest.back();
        if (unit == 'k' || unit == 'K') {
            scale = 1000;
            places = 3;
        } else if (unit == 'm' || unit == 'M') {
            scale = 1000000;
            places = 6;
        }
    }
    // Only this path accepts the panel's bases. Past it the digits must be decimal, so 0x10k is
    // refused.
    if (scale == 1 && rest.find('.') == std::string_view::npos)
        return Number(argument, text, 0, 0xFFFFFFFFu);
    if (scale != 1)
        rest.remove_suffix(1);
    const std::size_t point = rest.find('.');
    std::string_view whole = rest.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // digits() passes an empty part, which lets ".5M" through, so "M" and "." need the explicit
    // check.
    if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction))
        throw UsageError{name + ": '" + text +
                         "' is not a frequency in hertz (a whole number, or decimal with k or M "
                         "behind it: 125M, 125000k, 1.5M)"};
    // Trailing zeros must go before the places check: 1.5000k gives 1500, while 1.0005k is
    // refused.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    if (static_cast<int>(fraction.size()) > places)
        throw UsageError{name + ": '" + text + "' is not a whole number of hertz"};
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    const auto beyond = [&] {
        return UsageError{name + ": '" + text + "' is beyond 32 bits of hertz (4294967295)"};
    };
    // With leading zeros gone, ten digits times 1000000 still fit 64 bits, so nothing wraps before
    // the 32-bit test.
    if (whole.size() > 10)
        throw beyond();
    uint64_t hertz = 0;
    for (const char c : whole)
        hertz = hertz * 10 + static_cast<uint64_t>(c - '0');
    hertz *= scale;
    uint64_t part = 0, unit = scale;
    // For 1.5M, part ends as 5 and unit as 100000, which adds 500000 to 1000000.
    for (const char c : fraction) {
        part = part * 10 + static_cast<uint64_t>(c - '0');
        unit /= 10;
    }
    hertz += part * unit;
    if (hertz > 0xFFFFFFFFu)
        throw beyond();
    return static_cast<uint32_t>(hertz);
}

std::filesystem::path PathArgument(const std::string& text)
{
    return platform::PathFromUtf8(text);
}

} // namespace cli
