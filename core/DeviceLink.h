#pragma once

#include <cstdint>
#include <string>

#include "wire/Voltage.h"

namespace core {

// What the operations ask of an adapter: open and close it, exchange a command and its answer,
// read and write its memory buffer, switch its I/O voltage. Programs bind the device library's
// exported functions; libmerako and merako bind handles of their own; tests bind a scripted fake
// adapter.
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

// The production binding: the exported functions of MERAKOLIB, where each voltage is a call of
// its own. The 64-bit programs bind them through their import table; the 32-bit Windows panel
// binds them at start-up by name, since a 32-bit maker's library may spell them either
// convention's way, which no import table can bind.
class CLibraryDeviceLink final : public IDeviceLink {
public:
    // Binds the nine functions where that happens at start-up: "" when they are there (always,
    // where the loader bound them), else why not, naming the library and the function.
    static std::string Bind();
    // An address inside the library that answers the calls (its MERAKO_OpenDevice), to ask the
    // loader which file it is; null when nothing is bound.
    static const void* Entry();

    int32_t OpenDevice() override;
    int32_t CloseDevice() override;
    int32_t SendCommand(const char* command, char* answer, int32_t size) override;
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t SetVoltage(wire::Voltage voltage) override;
};

} // namespace core
