#include "platform/LargePages.h"

#include <new>
#include <sys/mman.h>

namespace platform {

namespace {

// Where the system takes large pages on request; elsewhere the hint has nothing to ask.
#if defined(MADV_HUGEPAGE)
constexpr bool kHasLargePages = true;
constexpr int kLargePageAdvice = MADV_HUGEPAGE;
#else
constexpr bool kHasLargePages = false;
constexpr int kLargePageAdvice = 0;
#endif

constexpr std::size_t kLargePage = std::size_t{2} << 20;

} // namespace

void LargeBlockRelease::operator()(std::uint8_t* bytes) const
{
    if (mapped) {
        munmap(mapped, mappedSize);
        return;
    }
    delete[] bytes;
}

LargeBlock AllocateBytes(std::size_t size)
{
    if (kHasLargePages && size >= 4 * kLargePage) {
        // Large pages must be aligned to their size to be used at all: mapped with room to align.
        const std::size_t mappedSize = size + kLargePage;
        void* mapped =
            mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto aligned =
            (reinterpret_cast<uintptr_t>(mapped) + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1);
        madvise(reinterpret_cast<void*>(aligned), size, kLargePageAdvice); // only a hint
        return LargeBlock(reinterpret_cast<std::uint8_t*>(aligned),
                          LargeBlockRelease{mapped, mappedSize});
    }
    // Asked without throwing and thrown here, so that the failure is the same everywhere
    // (a sanitizer's allocator may end the process on a failed throwing new).
    LargeBlock block(new (std::nothrow) std::uint8_t[size], LargeBlockRelease{});
    if (!block)
        throw std::bad_alloc();
    return block;
}

void AdviseLargePages(void* data, std::size_t size)
{
    if (!kHasLargePages)
        return;
    constexpr uintptr_t kPage = kLargePage;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (begin + kPage - 1) & ~(kPage - 1);
    const uintptr_t last = (begin + size) & ~(kPage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, kLargePageAdvice); // only a hint
}

} // namespace platform
