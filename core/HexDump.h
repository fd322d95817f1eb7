#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/SystemText.h"

namespace core {

// The characters of a full line of eight bytes, CR LF included, and of a last, shorter line.
constexpr std::size_t kHexDumpFullLine = 45;
constexpr std::size_t kHexDumpShortLine = 44;

// The length in characters of the dump text of count bytes: 45 for each full line of eight
// bytes (CR LF included), 44 for a last, shorter line.
std::size_t HexDumpLength(uint32_t count);

// Writes the dump text of count bytes to out, which has room for HexDumpLength(count)
// characters: eight bytes a line, "OOOOOOOO : HH HH HH HH HH HH HH HH\tcccccccc" with CR LF after
// each full line; a last line of fewer bytes is padded with blanks and has no line end. Bytes
// that are not printable characters (below 0x20, 0x7F, 0x80 to 0x9F) show as "."; the others
// as their Latin-1 character, one char16_t each or one byte each in the 8-bit form.
// firstOffset is the offset printed on the first line, so a long dump can be written in parts
// (each part but the last a multiple of eight bytes).
void FormatHexDumpTo(char16_t* out, const uint8_t* data, uint32_t count, uint32_t firstOffset = 0);
void FormatHexDumpTo(char* out, const uint8_t* data, uint32_t count, uint32_t firstOffset = 0);

// The dump for a terminal or a file of the system it runs on: the panel's layout with the
// system's line ends, and only printable ASCII in the character column, so the text is the same
// in every encoding and no byte can move a terminal's cursor.
struct HexDumpStyle {
    bool crlf = true;
    bool asciiOnly = false;
};
inline constexpr HexDumpStyle kPanelDump{};
inline constexpr HexDumpStyle kSystemDump{platform::kCrLfLineEnds, true};
std::size_t HexDumpLength(uint32_t count, HexDumpStyle style);
void FormatHexDumpTo(char* out, const uint8_t* data, uint32_t count, uint32_t firstOffset,
                     HexDumpStyle style);

} // namespace core
