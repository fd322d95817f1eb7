#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Memory that reads as zero from the start but may never be touched in full (the simulated
// adapter's 32 MiB buffer). Zeroing it by hand takes every page at once, tens of milliseconds
// on every open; the system instead maps a zero page at the first touch of each, so taking
// the block costs nothing until it is used, and only what is used costs memory.
namespace platform {

struct ZeroedBlockRelease {
    std::size_t size = 0;
    void operator()(std::uint8_t* bytes) const;
};
using ZeroedBlock = std::unique_ptr<std::uint8_t[], ZeroedBlockRelease>;

// size bytes (size > 0), all zero, their pages taken from the system at first touch.
// Throws std::bad_alloc.
ZeroedBlock AllocateZeroed(std::size_t size);

} // namespace platform
