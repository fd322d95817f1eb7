// The number rule takes whatever an operator types: any bytes, any length.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/NumberRule.h"
#include "core/TypedText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const uint32_t narrow = core::ParseNumber(text);
    // The field form of the same Latin-1 text must read the same number.
    const uint32_t wide = core::ParseNumber(core::FromLatin1(text));
    if (narrow != wide)
        __builtin_trap();
    return 0;
}
