// The number rule takes whatever an operator types: any bytes, any length.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device/NumberRule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const uint32_t narrow = device::ParseNumber(text);
    // The field form of the same Latin-1 text must read the same number.
    const uint32_t wide =
        device::ParseNumber(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    if (narrow != wide)
        __builtin_trap();
    return 0;
}
