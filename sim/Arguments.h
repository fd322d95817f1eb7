#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// A command line split the way the adapter reads it: "group verb a,b,c". The group and verb
// are words; the arguments are numbers separated by commas.
struct CommandLine {
    std::string_view group;
    std::string_view verb;
    std::vector<std::string_view> args;
};

// Splits a command (without its line end). Nothing but the text's own bytes is kept.
std::optional<CommandLine> SplitCommand(std::string_view text);

// One argument read like the panel's input fields ("0x" hex, leading "0" octal, else decimal,
// one sign), but strictly: the whole argument must be the number. 64 bits wide, so that a
// value beyond 32 bits is seen as out of range rather than wrapped.
std::optional<int64_t> ParseArgument(std::string_view text);

} // namespace sim
