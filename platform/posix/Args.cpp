#include "platform/Args.h"

namespace platform {

// The arguments stay the bytes the caller gave: the system names files in them as they are.
Utf8Arguments::Utf8Arguments(int&, char**&)
{
}

} // namespace platform
