#include "core/NumberRule.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace core {

namespace {

// The character classes every reader below shares. Numbers are written in ASCII: no other
// digit or space counts.
bool IsSpace(char16_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char16_t c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char16_t Lower(char16_t c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c - 'A' + 'a') : c;
}

// The value of a digit in any base up to 36; 99 for a character that is no digit.
int DigitValue(char16_t c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// A number by the rule, with what the rule folds away kept apart: the sign and a magnitude
// beyond 32 bits.
struct Reading {
    uint32_t magnitude = 0; // 0xFFFFFFFF when beyond 32 bits
    bool negative = false;
    bool beyond32Bits = false;
};

template <class Text> Reading ReadNumber(const Text& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto at = [&](std::size_t k) -> char16_t { return k < n ? text[k] : u'\0'; };

    Reading reading;
    while (i < n && IsSpace(at(i)))
        ++i;
    if (at(i) == '+' || at(i) == '-') {
        reading.negative = at(i) == '-';
        ++i;
    }
    unsigned base = 10;
    if (at(i) == '0') {
        if ((at(i + 1) == 'x' || at(i + 1) == 'X') && DigitValue(at(i + 2)) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    uint64_t value = 0;
    for (; i < n; ++i) {
        const int digit = DigitValue(at(i));
        if (digit >= static_cast<int>(base))
            break;
        if (!reading.beyond32Bits) {
            value = value * base + static_cast<unsigned>(digit);
            if (value > 0xFFFFFFFFull)
                reading.beyond32Bits = true;
        }
    }
    reading.magnitude = reading.beyond32Bits ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
    return reading;
}

template <class Text> uint32_t ParseNumberImpl(const Text& text)
{
    const Reading reading = ReadNumber(text);
    if (reading.beyond32Bits)
        return 0xFFFFFFFFu;
    return reading.negative ? static_cast<uint32_t>(0u - reading.magnitude) : reading.magnitude;
}

struct Bytes {
    std::string_view s;
    std::size_t size() const { return s.size(); }
    char16_t operator[](std::size_t k) const { return static_cast<unsigned char>(s[k]); }
};

bool StartsWithNoCase(std::string_view s, std::string_view word)
{
    if (s.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(s[i]) != word[i])
            return false;
    }
    return true;
}

// A number is written in ASCII only, so the text matters up to its first other character.
std::string AsciiPrefix(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (c >= 0x80)
            break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// What the two parsers below give when the number lies beyond the range of a double: too large
// has no 64-bit product and too small truncates to 0, so either way 0 hertz go out.
constexpr double kOutOfRange = 0.0;

// The decimal number at the start of s, times 1000. The factor goes into the decimal exponent
// before the one rounding to binary, so a frequency typed with whole hertz is sent exactly:
// reading 528080.433 first and multiplying afterwards gives 528080432.99999994, which
// truncates to the wrong hertz. Empty when s does not start with a digit or a point and digit.
std::optional<double> DecimalTimesThousand(std::string_view s)
{
    std::size_t i = 0;
    std::size_t digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
        ++digits;
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && IsDigit(s[i]); ++i)
            ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    const std::size_t mantissaEnd = i;

    // An exponent counts only with at least one digit; "1e" and "1e+" read as 1. Beyond a
    // billion the value is out of range whatever the mantissa, so the exponent stops growing.
    constexpr int64_t kExponentCap = 1'000'000'000;
    int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            negative = s[j] == '-';
            ++j;
        }
        for (; j < s.size() && IsDigit(s[j]); ++j) {
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (s[j] - '0');
        }
        if (negative)
            exponent = -exponent;
    }

    std::string scaled(s.substr(0, mantissaEnd));
    scaled += 'e';
    scaled += std::to_string(exponent + 3);
    double value = 0.0;
    const auto [end, error] = std::from_chars(scaled.data(), scaled.data() + scaled.size(), value,
                                              std::chars_format::general);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return kOutOfRange;
    return value;
}

// The hexadecimal number at the start of s (after its "0x"), times 1000. It is exact in
// binary, so the product is the only rounding. Empty when no hexadecimal digit follows.
std::optional<double> HexTimesThousand(std::string_view s)
{
    const bool hasDigit =
        (!s.empty() && IsHexDigit(s[0])) || (s.size() > 1 && s[0] == '.' && IsHexDigit(s[1]));
    if (!hasDigit)
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::hex);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return kOutOfRange;
    if (error != std::errc())
        return std::nullopt;
    return value * 1000.0;
}

// The typed kilohertz times 1000, read from the start of the text; 0 when it holds no number.
double KilohertzTextTimesThousand(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    s.remove_prefix(i);

    std::optional<double> product;
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        product = HexTimesThousand(s.substr(2));
    // "0x" without a hexadecimal digit behind it is the number 0 followed by other text.
    if (!product)
        product = DecimalTimesThousand(s);
    if (!product) {
        if (StartsWithNoCase(s, "inf"))
            product = std::numeric_limits<double>::infinity();
        else if (StartsWithNoCase(s, "nan"))
            product = std::numeric_limits<double>::quiet_NaN();
        else
            product = 0.0;
    }
    return negative ? -*product : *product;
}

} // namespace

uint32_t ParseNumber(std::string_view text)
{
    return ParseNumberImpl(Bytes{text});
}

uint32_t ParseNumber(std::u16string_view text)
{
    return ParseNumberImpl(text);
}

std::vector<uint32_t> ParseAnswerValues(std::string_view answer)
{
    std::vector<uint32_t> values;
    const std::size_t ok = answer.find("OK,");
    if (ok == std::string_view::npos)
        return values;
    std::size_t position = ok + 1;
    while (values.size() < kMaxAnswerValues) {
        const std::size_t comma = answer.find(',', position);
        if (comma == std::string_view::npos)
            break;
        position = comma + 1;
        values.push_back(ParseNumber(answer.substr(position)));
    }
    return values;
}

std::optional<std::string_view> ValueBeyond(std::string_view answer, uint32_t most)
{
    const std::size_t ok = answer.find("OK,");
    if (ok == std::string_view::npos)
        return std::nullopt;
    std::size_t position = ok + 2;
    for (std::size_t count = 0; count < kMaxAnswerValues && position < answer.size(); ++count) {
        const std::size_t start = position + 1;
        const std::size_t comma = answer.find(',', start);
        std::string_view value = answer.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const Reading reading = ReadNumber(Bytes{value});
        if (reading.beyond32Bits || (reading.negative && reading.magnitude != 0) ||
            reading.magnitude > most) {
            while (!value.empty() && IsSpace(value.front()))
                value.remove_prefix(1);
            while (!value.empty() && IsSpace(value.back()))
                value.remove_suffix(1);
            return value;
        }
        if (comma == std::string_view::npos)
            break;
        position = comma;
    }
    return std::nullopt;
}

uint32_t ParseSizeText(std::u16string_view text)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Beyond the range the value is clamped anyway: stop growing before it could overflow.
        if (magnitude <= kMax + 1)
            magnitude = magnitude * 10 + (text[i] - u'0');
    }
    const int64_t value = negative ? std::max(-magnitude, kMin) : std::min(magnitude, kMax);
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

int32_t HertzFromKilohertzText(std::u16string_view text)
{
    return HertzFromKilohertzText(std::string_view(AsciiPrefix(text)));
}

int32_t HertzFromKilohertzText(std::string_view text)
{
    std::size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80)
        ++ascii;
    const double product = KilohertzTextTimesThousand(text.substr(0, ascii));
    // 2^63 is exact in a double; everything from -2^63 up to below it truncates into an int64.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(product >= -kTwoTo63 && product < kTwoTo63))
        return 0;
    const auto whole = static_cast<int64_t>(product); // truncates toward zero
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

std::string KilohertzText(uint32_t hertz)
{
    // Every 32-bit hertz value divided by 1000 in double precision prints its exact three
    // decimals.
    // to_chars, unlike printf, ignores the locale: a comma-decimal desktop shows the same text.
    char text[32];
    const auto [end, error] = std::to_chars(
        text, text + sizeof text, static_cast<double>(hertz) / 1000.0, std::chars_format::fixed, 3);
    (void)error;
    return std::string(text, end);
}

std::optional<uint32_t> ParseWholeNumber(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned base = 10;
    if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (text.size() - i > 1 && text[i] == '0') {
        base = 8;
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(static_cast<unsigned char>(text[i]));
        if (digit >= static_cast<int>(base))
            return std::nullopt;
        value = value * base + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    const auto result = static_cast<uint32_t>(value);
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

} // namespace core
