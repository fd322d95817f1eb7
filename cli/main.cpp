#include "cli/Tool.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv)
{
#if defined(_WIN32)
    // Dumps and answers carry their own CR LF: a text-mode stream would add a second CR.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    core::CLibraryDeviceLink link;
    return cli::Run(argc, argv, link, stdout, stderr);
}
