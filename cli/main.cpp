#include "cli/Tool.h"

int main(int argc, char** argv)
{
    core::CLibraryDeviceLink link;
    return cli::Run(argc, argv, link, stdout, stderr);
}
