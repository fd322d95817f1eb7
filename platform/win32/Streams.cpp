/*
 * Tells consoles from redirected streams, and stops stdio turning LF into CR LF.
 */
#include "platform/Streams.h"

#include <fcntl.h>
#include <io.h>

namespace platform {

bool IsTerminal(std::FILE* stream)
{
    return _isatty(_fileno(stream)) != 0;
}

void UseBinaryStdio()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}

} // namespace platform
