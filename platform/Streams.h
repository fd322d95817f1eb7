#pragma once

#include <cstdio>
#include <optional>
#include <string>

// The standard streams of a command-line program.
namespace platform {

// Whether the stream is a terminal (a console), where a person reads and types.
bool IsTerminal(std::FILE* stream);

// Standard input and output pass bytes as they are: dumps and answers carry their own line
// ends, to which a text-mode stream would add a second CR.
void UseBinaryStdio();

// One line of plain bytes up to LF, without it (and without a CR before it); none at the end of
// the input. What a pipe, a file or a console without a line editor gives.
std::optional<std::string> ReadPlainLine(std::FILE* stream);

} // namespace platform
