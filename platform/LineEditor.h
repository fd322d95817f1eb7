#pragma once

#include <optional>
#include <string>

// The lines a person types at a terminal: with line editing and history where the system has a
// line editor, else the terminal's own line input after the prompt. Only for standard input on
// a terminal; a pipe is read as plain bytes by its reader.
namespace platform {

// One line without its line end; none at the end of input.
std::optional<std::string> ReadLine(const char* prompt);

// Keeps the line in the history that ReadLine's editing reaches with the arrow keys.
void AddHistory(const std::string& line);

} // namespace platform
