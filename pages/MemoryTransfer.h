#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/DeviceLink.h"
#include "ui/Window.h"

namespace pages {

// The message of a file whose length and data disagree: fewer bytes read or written than the
// transfer's size, or a file too long for a 32-bit byte count.
std::u16string SizeMismatchText();

// "Restore from file" and "Load firmware": lets the operator choose a file and writes its
// whole content to the start of the adapter's memory buffer with PutBuffer, the data followed
// by 128 zero bytes. A cancelled dialog, a file that cannot be opened and a block that cannot
// be had stop without a word; a file of 4 GiB or more, whose length a 32-bit count cannot
// carry, and a short read show "File size not match with data size" and send nothing. The
// outcome of the transfer is reported to the operator. onSize runs once the file's length is
// known and accepted, before the block is allocated.
void SendFileToMemory(ui::Owner owner, core::IDeviceLink& link,
                      const std::function<void(uint32_t size)>& onSize = {});

} // namespace pages
