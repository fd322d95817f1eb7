#include "sim/Arguments.h"

namespace sim {

namespace {

// A bound on the work for any input, above every real argument list (i2c write takes 66):
// a longer list is split whole and refused by its command as "bad arguments".
constexpr std::size_t kMaxArguments = 256;

int Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

} // namespace

std::optional<CommandLine> SplitCommand(std::string_view text)
{
    CommandLine line;
    const std::size_t space = text.find(' ');
    line.group = text.substr(0, space);
    if (line.group.empty())
        return std::nullopt;
    if (space == std::string_view::npos)
        return line;
    std::string_view rest = text.substr(space + 1);
    const std::size_t second = rest.find(' ');
    line.verb = rest.substr(0, second);
    if (line.verb.empty())
        return std::nullopt;
    if (second == std::string_view::npos)
        return line;
    rest = rest.substr(second + 1);
    while (true) {
        if (line.args.size() == kMaxArguments)
            return std::nullopt;
        const std::size_t comma = rest.find(',');
        line.args.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }
    return line;
}

std::optional<int64_t> ParseArgument(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == '0') {
        base = 8;
    }
    if (i >= text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = Digit(text[i]);
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFFFFFFFFll) // far beyond anything a command carries; stop growing
            return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace sim
