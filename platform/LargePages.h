#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Memory that is written once in one go, megabytes at a time. Taking fresh memory a 4 KiB page
// at a time then costs more than the writing itself (many times more where page faults are
// slow, as in virtual machines), so such memory goes on large pages where the system offers
// them on request. Either way it is only a hint: the memory works the same without.
namespace platform {

// Gives back a block of AllocateBytes: mapped memory, or an array.
struct LargeBlockRelease {
    void* mapped = nullptr;
    std::size_t mappedSize = 0;
    void operator()(std::uint8_t* bytes) const;
};
using LargeBlock = std::unique_ptr<std::uint8_t[], LargeBlockRelease>;

// size bytes, uninitialised; a large block starts on a large page. Throws std::bad_alloc.
LargeBlock AllocateBytes(std::size_t size);

// Asks for large pages under the whole large pages inside [data, data + size) of memory that
// is already taken (a string's buffer, say) and not yet written.
void AdviseLargePages(void* data, std::size_t size);

} // namespace platform
