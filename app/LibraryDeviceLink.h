#pragma once

#include <string>

#include "core/DeviceLink.h"

namespace app {

// The panel's link: the exported functions of MERAKOLIB, where each voltage is a call of its
// own. Only the panel binds the device library; everything under it sees core::IDeviceLink.
// The 64-bit programs bind the functions through their import table
// (LibraryDeviceLink.cpp); the 32-bit Windows panel binds them at start-up by name
// (LibraryDeviceLinkBound.cpp), since a 32-bit maker's library may spell them either
// convention's way, which no import table can bind.
class CLibraryDeviceLink final : public core::IDeviceLink {
public:
    // Binds the nine functions where that happens at start-up: "" when they are there (always,
    // where the loader bound them), else why not, naming the library and the function.
    static std::string Bind();
    // An address inside the library that answers the calls (its open call), to ask the loader
    // which file it is; null when nothing is bound.
    static const void* Entry();

    int32_t OpenDevice() override;
    int32_t CloseDevice() override;
    int32_t SendCommand(const char* command, char* answer, int32_t size) override;
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t SetVoltage(wire::Voltage voltage) override;
};

} // namespace app
