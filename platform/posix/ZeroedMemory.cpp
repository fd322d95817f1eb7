#include "platform/ZeroedMemory.h"

#include <new>
#include <sys/mman.h>

namespace platform {

void ZeroedBlockRelease::operator()(std::uint8_t* bytes) const
{
    munmap(bytes, size);
}

ZeroedBlock AllocateZeroed(std::size_t size)
{
    // An anonymous private mapping reads as zero and is backed page by page as it is touched.
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    return ZeroedBlock(static_cast<std::uint8_t*>(mapped), ZeroedBlockRelease{size});
}

} // namespace platform
