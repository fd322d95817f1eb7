// MERAKOLIB.dll bound at start-up by name, for the 32-bit Windows panel: a maker's 32-bit
// library may be cdecl or stdcall and export decorated names (the name, "@" and the argument
// bytes), which an import table cannot bind, and a stdcall function called as cdecl would
// unbalance the stack. The foreign-library binding finds either spelling and calls either
// convention safely.
#include "app/LibraryDeviceLink.h"

#include <memory>

#include "merakolib/ForeignLibrary.h"
#include "platform/SharedLibrary.h"

namespace app {

namespace {

// The library's file name, looked for beside the program as the loader looks for an import.
constexpr const char* kLibraryName = "MERAKOLIB.dll";

std::unique_ptr<merakolib::CForeignLibrary>& Bound()
{
    static std::unique_ptr<merakolib::CForeignLibrary> library;
    return library;
}

} // namespace

std::string CLibraryDeviceLink::Bind()
{
    if (Bound())
        return {};
    std::string cause;
    Bound() =
        merakolib::CForeignLibrary::Load(platform::ProgramFolder() + "\\" + kLibraryName, &cause);
    return Bound() ? std::string() : std::string(kLibraryName) + ": " + cause;
}

const void* CLibraryDeviceLink::Entry()
{
    return Bound() ? Bound()->Entry() : nullptr;
}

int32_t CLibraryDeviceLink::OpenDevice()
{
    if (!Bind().empty())
        return 0;
    return Bound()->OpenDevice();
}
int32_t CLibraryDeviceLink::CloseDevice()
{
    return Bound() ? Bound()->CloseDevice() : 0;
}
int32_t CLibraryDeviceLink::SendCommand(const char* command, char* answer, int32_t size)
{
    return Bound() ? Bound()->SendCommand(command, answer, size) : 0;
}
int32_t CLibraryDeviceLink::GetBuffer(unsigned char* buffer, uint32_t count)
{
    return Bound() ? Bound()->GetBuffer(buffer, count) : 0;
}
int32_t CLibraryDeviceLink::PutBuffer(unsigned char* buffer, uint32_t count)
{
    return Bound() ? Bound()->PutBuffer(buffer, count) : 0;
}
int32_t CLibraryDeviceLink::SetVoltage(wire::Voltage voltage)
{
    return Bound() ? Bound()->SetVoltage(voltage) : 0;
}

} // namespace app
