#include "merakolib/ForeignLibrary.h"

namespace merakolib {

namespace {

struct FunctionName {
    const char* name;
    unsigned argumentBytes;
};

constexpr FunctionName kFunctions[CForeignLibrary::kFunctionCount] = {
    {"MERAKO_OpenDevice", 0},
    {"MERAKO_CloseDevice", 0},
    {"MERAKO_SendCommand", 12},
    {"MERAKO_GetBuffer", 8},
    {"MERAKO_PutBuffer", 8},
    {"MERAKO_SetExternalPowerLevel_Off", 0},
    {"MERAKO_SetExternalPowerLevel_3V3", 0},
    {"MERAKO_SetExternalPowerLevel_2V5", 0},
    {"MERAKO_SetExternalPowerLevel_1V8", 0},
};

} // namespace

const char* CForeignLibrary::Name(Function function)
{
    return kFunctions[function].name;
}

CForeignLibrary::Function CForeignLibrary::VoltageFunction(wire::Voltage voltage)
{
    switch (voltage) {
    case wire::Voltage::Off:
        return kVoltageOff;
    case wire::Voltage::V3_3:
        return kVoltage3V3;
    case wire::Voltage::V2_5:
        return kVoltage2V5;
    case wire::Voltage::V1_8:
        return kVoltage1V8;
    }
    return kVoltageOff;
}

std::unique_ptr<CForeignLibrary> CForeignLibrary::Load(const std::string& path, std::string* cause)
{
    auto library = platform::CSharedLibrary::Load(path, cause);
    if (!library)
        return nullptr;
    std::unique_ptr<CForeignLibrary> foreign(new CForeignLibrary);
    for (std::size_t i = 0; i < kFunctionCount; ++i) {
        foreign->m_functions[i] =
            library->Function(kFunctions[i].name, kFunctions[i].argumentBytes);
        if (!foreign->m_functions[i]) {
            *cause = std::string("no function ") + kFunctions[i].name + " in the library";
            return nullptr;
        }
    }
    foreign->m_library = std::move(library);
    return foreign;
}

} // namespace merakolib
