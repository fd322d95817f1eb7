#pragma once
// Bytes to show and the text a data view must show for them, made by the formatter itself,
// independently of any view or its model.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/HexDump.h"

namespace testing_support {

// count bytes of the alphabet, over and over: every one printable and easy to tell apart.
inline std::vector<uint8_t> Letters(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>('A' + i % 26);
    return bytes;
}

// The text a data view shows for these bytes.
inline std::u16string DumpOf(const std::vector<uint8_t>& bytes)
{
    const auto count = static_cast<uint32_t>(bytes.size());
    std::u16string text(core::HexDumpLength(count), u'\0');
    core::FormatHexDumpTo(text.data(), bytes.data(), count);
    return text;
}

} // namespace testing_support
