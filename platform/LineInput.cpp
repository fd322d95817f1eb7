/*
 * Reads byte by byte, so a line may have any length.
 */
#include "platform/Streams.h"

namespace platform {

std::optional<std::string> ReadPlainLine(std::FILE* stream)
{
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = std::getc(stream)) != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
        any = true;
    }
    // A last line without LF still counts; only end of input with nothing read gives none.
    if (c == EOF && !any)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace platform
