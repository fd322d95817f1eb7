#include "platform/LargePages.h"

#include <new>

// Windows gives large pages only to a process holding the lock-pages privilege, never on
// request: ordinary memory, and no hint to give.
namespace platform {

void LargeBlockRelease::operator()(std::uint8_t* bytes) const
{
    delete[] bytes;
}

LargeBlock AllocateBytes(std::size_t size)
{
    // Asked without throwing and thrown here, so that the failure is the same everywhere.
    LargeBlock block(new (std::nothrow) std::uint8_t[size], LargeBlockRelease{});
    if (!block)
        throw std::bad_alloc();
    return block;
}

void AdviseLargePages(void*, std::size_t)
{
}

} // namespace platform
