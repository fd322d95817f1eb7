/*
 * Wraps readline and add_history: end of input becomes nullopt, while an empty line comes back as
 * an empty string and stays out of the history.
 */
#include "platform/LineEditor.h"

#include <cstdlib>
#include <editline/readline.h>

namespace platform {

std::optional<std::string> ReadLine(const char* prompt)
{
    char* read = readline(prompt);
    if (!read)
        return std::nullopt;
    std::string line = read;
    std::free(read);
    return line;
}

void AddHistory(const std::string& line)
{
    if (!line.empty())
        add_history(line.c_str());
}

} // namespace platform
