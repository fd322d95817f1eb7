/*
 * Prepares the standard streams and the arguments, then leaves the run to cli::Run.
 */
#include "cli/Run.h"
#include "platform/Args.h"
#include "platform/Streams.h"

int main(int argc, char** argv)
{
    platform::UseBinaryStdio();
    const platform::Utf8Arguments utf8(argc, argv);
    return cli::Run(argc, argv, stdout, stderr);
}
