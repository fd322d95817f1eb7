#pragma once

#include <cstdio>

// The standard streams of a command-line program.
namespace platform {

// Whether the stream is a terminal (a console), where a person reads and types.
bool IsTerminal(std::FILE* stream);

// Standard input and output pass bytes as they are: dumps and answers carry their own line
// ends, to which a text-mode stream would add a second CR.
void UseBinaryStdio();

} // namespace platform
