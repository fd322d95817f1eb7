#pragma once
// A maker's device library: the nine functions found by name in a library loaded by path, and
// called with the convention-safe call, so that a library built by any compiler, cdecl or
// stdcall, can be driven. It checks nothing of what the functions return: the caller decides
// what to trust.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "merakolib/NineCalls.h"
#include "platform/SharedLibrary.h"
#include "wire/Voltage.h"

namespace merakolib {

class CForeignLibrary {
public:
    // The nine functions by their IDs in the one table of them (CForeignLibrary::kSendCommand).
    using enum CallId;

    // Loads the library at path and finds all nine. Null on failure, with *cause: the file's
    // fault ("no such file", "not a shared library", "a 32-bit library in a 64-bit program") or
    // the first function missing ("no function " and its name, " in the library").
    static std::unique_ptr<CForeignLibrary> Load(const std::string& path, std::string* cause);

    int32_t OpenDevice() const { return platform::CallForeign(m_functions[kOpenDevice]); }
    int32_t CloseDevice() const { return platform::CallForeign(m_functions[kCloseDevice]); }
    int32_t SendCommand(const char* command, char* answer, int32_t size) const
    {
        return platform::CallForeign(m_functions[kSendCommand], command, answer, size);
    }
    int32_t GetBuffer(unsigned char* buffer, uint32_t count) const
    {
        return platform::CallForeign(m_functions[kGetBuffer], buffer, count);
    }
    int32_t PutBuffer(unsigned char* buffer, uint32_t count) const
    {
        return platform::CallForeign(m_functions[kPutBuffer], buffer, count);
    }
    int32_t SetVoltage(wire::Voltage voltage) const
    {
        return platform::CallForeign(m_functions[VoltageCall(voltage)]);
    }

    // The library's file, by its full path as the system loaded it.
    const std::string& Path() const { return m_library->Path(); }
    // An address inside the library (its open call), to ask the loader about it.
    const void* Entry() const { return m_functions[kOpenDevice]; }

private:
    CForeignLibrary() = default;

    std::unique_ptr<platform::CSharedLibrary> m_library;
    std::array<void*, kCallCount> m_functions{};
};

} // namespace merakolib
