#include "platform/LineEditor.h"

#include <cstdio>

namespace platform {

// The console edits the line itself (arrows, F7's list of lines typed): what arrives is the
// line as typed.
std::optional<std::string> ReadLine(const char* prompt)
{
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::getchar()) != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
        any = true;
    }
    if (c == EOF && !any)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

void AddHistory(const std::string&)
{
    // The console keeps its own history of the lines typed.
}

} // namespace platform
