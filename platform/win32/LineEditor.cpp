#include "platform/LineEditor.h"

#include <cstdio>

#include "platform/Streams.h"

namespace platform {

// The console edits the line itself (arrows, F7's list of lines typed): what arrives is the
// line as typed.
std::optional<std::string> ReadLine(const char* prompt)
{
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    return ReadPlainLine(stdin);
}

void AddHistory(const std::string&)
{
    // The console keeps its own history of the lines typed.
}

} // namespace platform
