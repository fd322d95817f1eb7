#pragma once
// The nine calls of MERAKOLIB, the one list of them beside the public header and the export
// list: the library defines its functions from it, the trace names its lines by it, and the
// loaders of a library by path and of the panel's library by name find the functions by it.
//
//   MERAKOLIB_NINE_CALLS(X) expands X(name, Method, argumentBytes, parameters, arguments)
//
// name is the exported C name; Method the C++ name of the same call (the ID is kMethod);
// argumentBytes what the arguments take on a 32-bit stack (the number a stdcall name carries);
// parameters and arguments the call's parameter list and the same names as an argument list.
#include <array>
#include <cstddef>
#include <cstdint>

#include "wire/Voltage.h"

// clang-format off
#define MERAKOLIB_NINE_CALLS(X)                                                                    \
    X(MERAKO_OpenDevice, OpenDevice, 0, (void), ())                                                \
    X(MERAKO_CloseDevice, CloseDevice, 0, (void), ())                                              \
    X(MERAKO_SendCommand, SendCommand, 12, (const char* command, char* answer, int32_t size),     \
      (command, answer, size))                                                                     \
    X(MERAKO_GetBuffer, GetBuffer, 8, (unsigned char* buffer, uint32_t count), (buffer, count))    \
    X(MERAKO_PutBuffer, PutBuffer, 8, (unsigned char* buffer, uint32_t count), (buffer, count))    \
    X(MERAKO_SetExternalPowerLevel_Off, VoltageOff, 0, (void), ())                                 \
    X(MERAKO_SetExternalPowerLevel_3V3, Voltage3V3, 0, (void), ())                                 \
    X(MERAKO_SetExternalPowerLevel_2V5, Voltage2V5, 0, (void), ())                                 \
    X(MERAKO_SetExternalPowerLevel_1V8, Voltage1V8, 0, (void), ())
// clang-format on

namespace merakolib {

// The nine calls in the order of the header.
enum CallId : std::size_t {
#define MERAKOLIB_CALL_ID(name, method, bytes, parameters, arguments) k##method,
    MERAKOLIB_NINE_CALLS(MERAKOLIB_CALL_ID)
#undef MERAKOLIB_CALL_ID
        kCallCount
};

struct CallName {
    const char* name;       // as the library exports it
    unsigned argumentBytes; // on a 32-bit stack
};

inline constexpr std::array<CallName, kCallCount> kCallNames = {{
#define MERAKOLIB_CALL_NAME(name, method, bytes, parameters, arguments) {#name, bytes},
    MERAKOLIB_NINE_CALLS(MERAKOLIB_CALL_NAME)
#undef MERAKOLIB_CALL_NAME
}};

// The exported name of a call.
constexpr const char* NameOf(CallId call)
{
    return kCallNames[call].name;
}

// The call that switches to a level: each level is a call of its own.
constexpr CallId VoltageCall(wire::Voltage voltage)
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

// The nine functions as typed pointers, for a program that has them from its loader.
struct CallTable {
#define MERAKOLIB_CALL_POINTER(name, method, bytes, parameters, arguments)                         \
    int32_t(*method) parameters;
    MERAKOLIB_NINE_CALLS(MERAKOLIB_CALL_POINTER)
#undef MERAKOLIB_CALL_POINTER

    using VoltageFunction = int32_t (*)(void);
    // The function that switches to a level.
    VoltageFunction Voltage(wire::Voltage voltage) const
    {
        switch (VoltageCall(voltage)) {
        case kVoltage3V3:
            return Voltage3V3;
        case kVoltage2V5:
            return Voltage2V5;
        case kVoltage1V8:
            return Voltage1V8;
        default:
            return VoltageOff;
        }
    }
};

} // namespace merakolib
