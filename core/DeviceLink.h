#pragma once

#include <cstdint>

namespace core {

// The nine calls of the device library. Programs bind the library's exported functions; tests
// bind a scripted fake adapter.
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
    virtual int32_t SetExternalPowerLevel_Off() = 0;
    virtual int32_t SetExternalPowerLevel_3V3() = 0;
    virtual int32_t SetExternalPowerLevel_2V5() = 0;
    virtual int32_t SetExternalPowerLevel_1V8() = 0;
};

// The production binding: the exported functions of MERAKOLIB.
class CLibraryDeviceLink final : public IDeviceLink {
public:
    int32_t OpenDevice() override;
    int32_t CloseDevice() override;
    int32_t SendCommand(const char* command, char* answer, int32_t size) override;
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) override;
    int32_t SetExternalPowerLevel_Off() override;
    int32_t SetExternalPowerLevel_3V3() override;
    int32_t SetExternalPowerLevel_2V5() override;
    int32_t SetExternalPowerLevel_1V8() override;
};

} // namespace core
