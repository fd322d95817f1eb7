/*
 * Reads numbers leniently out of text: reading stops at the first character that does not fit, and
 * no digits at all give 0 rather than an error. One template does the work for both 8-bit and
 * UTF-16 text, and the answer reader applies it behind each comma.
 */
#include "device/NumberRule.h"

namespace device {

namespace {

bool IsSpace(char16_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Larger than any base used, so a character that is no digit ends the number.
    return 99;
}

template <class Text> uint32_t ParseNumberImpl(const Text& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto at = [&](std::size_t k) -> char16_t { return k < n ? text[k] : u'\0'; };

    while (i < n && IsSpace(at(i)))
        ++i;
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') {
        negative = at(i) == '-';
        ++i;
    }
    unsigned base = 10;
    if (at(i) == '0') {
        // The prefix counts only with a hex digit behind it. "0x1F" is 31, while "0xg" is read as
        // octal and ends at the "x" with 0.
        if ((at(i + 1) == 'x' || at(i + 1) == 'X') && DigitValue(at(i + 2)) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    uint64_t value = 0;
    bool overflow = false;
    for (; i < n; ++i) {
        const int digit = DigitValue(at(i));
        if (digit >= static_cast<int>(base))
            break;
        // Once past 32 bits the value is left alone, so it cannot wrap in 64 bits; the remaining
        // digits are only skipped.
        if (!overflow) {
            value = value * base + static_cast<unsigned>(digit);
            if (value > 0xFFFFFFFFull)
                overflow = true;
        }
    }
    // Comes before the sign: too large a number gives 0xFFFFFFFF with a minus as well, the same
    // result as "-1".
    if (overflow)
        return 0xFFFFFFFFu;
    const auto result = static_cast<uint32_t>(value);
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

} // namespace

uint32_t ParseNumber(std::string_view text)
{
    struct Bytes {
        std::string_view s;
        std::size_t size() const { return s.size(); }
        char16_t operator[](std::size_t k) const { return static_cast<unsigned char>(s[k]); }
    };
    return ParseNumberImpl(Bytes{text});
}

uint32_t ParseNumber(QStringView text)
{
    struct Wide {
        QStringView s;
        std::size_t size() const { return static_cast<std::size_t>(s.size()); }
        char16_t operator[](std::size_t k) const { return s[static_cast<qsizetype>(k)].unicode(); }
    };
    return ParseNumberImpl(Wide{text});
}

std::vector<uint32_t> ParseAnswerValues(std::string_view answer)
{
    std::vector<uint32_t> values;
    const std::size_t ok = answer.find("OK,");
    if (ok == std::string_view::npos)
        return values;
    // Starts behind the "O", so the first comma found is the one of "OK," itself: "OK,0x10,5"
    // gives 16 and 5.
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

} // namespace device
