#pragma once

#include <cstdint>

#include "wire/Voltage.h"

namespace core {

// What the operations ask of an adapter: open and close it, exchange a command and its answer,
// read and write its memory buffer, switch its I/O voltage. The panel binds the device library's
// exported functions (app/LibraryDeviceLink.h); libmerako binds handles of its own; tests bind a
// scripted fake adapter.
class IDeviceLink {
public:
    virtual ~IDeviceLink() = default;

    virtual int32_t OpenDevice() = 0;
    virtual int32_t CloseDevice() = 0;
    // command: zero-terminated 8-bit text; answer: the caller's buffer of size bytes.
    virtual int32_t SendCommand(const char* command, char* answer, int32_t size) = 0;
    virtual int32_t GetBuffer(unsigned char* buffer, uint32_t count) = 0;
    // buffer holds count bytes followed by 128 zero bytes.
    virtual int32_t PutBuffer(unsigned char* buffer, uint32_t count) = 0;
    // Non-zero when the level was switched.
    virtual int32_t SetVoltage(wire::Voltage voltage) = 0;
};

} // namespace core
