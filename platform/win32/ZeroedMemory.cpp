#include "platform/ZeroedMemory.h"

#include <new>
#include <windows.h>

namespace platform {

void ZeroedBlockRelease::operator()(std::uint8_t* bytes) const
{
    VirtualFree(bytes, 0, MEM_RELEASE);
}

ZeroedBlock AllocateZeroed(std::size_t size)
{
    // Committed virtual memory reads as zero; the system gives each page its frame at the first
    // touch.
    void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!block)
        throw std::bad_alloc();
    return ZeroedBlock(static_cast<std::uint8_t*>(block), ZeroedBlockRelease{size});
}

} // namespace platform
