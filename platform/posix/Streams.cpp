#include "platform/Streams.h"

#include <unistd.h>

namespace platform {

bool IsTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}

void UseBinaryStdio()
{
    // A POSIX stream has no text mode: its bytes pass as they are already.
}

} // namespace platform
