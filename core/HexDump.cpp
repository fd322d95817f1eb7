/*
 * Formats bytes as hex dump lines by looking up each byte in tables built at compile time, one for
 * its hex digits and one for its display character. The public functions choose a Format
 * instantiation by character type and style. For char, Format leaves the full lines to
 * FormatFullLines; for char16_t it writes them in its own loop, and both forms share the code for
 * a last, shorter line. Nothing checks the room in out, so the caller sizes it with the
 * HexDumpLength that matches the style.
 */
#include "core/HexDump.h"

#include <array>
#include <cstring>
#include <type_traits>

namespace core {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

template <class Char, bool kAsciiOnly> constexpr std::array<Char, 256> MakeDisplayTable()
{
    std::array<Char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        // Byte 0xE9 keeps its Latin-1 character in the panel's table but becomes "." in the ASCII
        // one; 0x41 shows as "A" in both.
        const bool shown =
            kAsciiOnly ? (b >= 0x20 && b < 0x7F) : !(b < 0x20 || (b >= 0x7F && b <= 0x9F));
        table[b] = shown ? static_cast<Char>(b) : Char('.');
    }
    return table;
}

// Each byte's two hex digits and the blank behind them, padded to four characters so that one
// store writes a slot; the fourth character is overwritten by whatever follows.
template <class Char> struct Slot {
    Char c[4];
};
template <class Char> constexpr std::array<Slot<Char>, 256> MakeSlotTable()
{
    std::array<Slot<Char>, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] =
            Slot<Char>{{Char(kHexDigits[b >> 4]), Char(kHexDigits[b & 0xF]), Char(' '), Char(' ')}};
    return table;
}

// The slots do not depend on kAsciiOnly, so users take them from Tables<Char>, and both display
// variants share one slot table.
template <class Char, bool kAsciiOnly = false> struct Tables {
    static constexpr std::array<Char, 256> kDisplay = MakeDisplayTable<Char, kAsciiOnly>();
    static constexpr std::array<Slot<Char>, 256> kSlots = MakeSlotTable<Char>();
};

template <class Char> inline void PutSlot(Char* out, uint8_t byte)
{
    // Four characters are stored though a slot advances by three, so out needs room for one more,
    // and slots must be written from left to right before whatever follows them.
    std::memcpy(out, &Tables<Char>::kSlots[byte], sizeof(Slot<Char>));
}

template <class Char> inline Char* PutOffset(Char* out, uint32_t offset)
{
    // The highest four bits come first: offset 0x1F becomes "0000001F : ", 11 characters, and the
    // returned pointer stands behind them.
    for (int shift = 28; shift >= 0; shift -= 4)
        *out++ = Char(kHexDigits[(offset >> shift) & 0xF]);
    out[0] = Char(' ');
    out[1] = Char(':');
    out[2] = Char(' ');
    return out + 3;
}

// Each byte's two hex digits, for the offsets of the 8-bit form.
constexpr std::array<std::array<char, 2>, 256> MakePairTable()
{
    std::array<std::array<char, 2>, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = {kHexDigits[b >> 4], kHexDigits[b & 0xF]};
    return table;
}
constexpr std::array<std::array<char, 2>, 256> kPairs = MakePairTable();

// The full lines of the 8-bit form. The bytes of a line are copied out first and the text is
// written through a pointer that aliases nothing else: written through a plain char pointer,
// every store could alias the data and the tables, and the compiler reloads them after each.
template <bool kLfOnly, bool kAsciiOnly>
uint32_t FormatFullLines(char*& outRef, const uint8_t* data, uint32_t fullLines,
                         uint32_t firstOffset)
{
    const auto& display = Tables<char, kAsciiOnly>::kDisplay;
    const auto& slots = Tables<char>::kSlots;
    // The length of a line is 11 characters of offset, 23 of hex, a tab, 8 display characters and
    // the line end: 45 with CR LF, 44 with LF alone.
    constexpr std::size_t kLength = kLfOnly ? kHexDumpFullLine - 1 : kHexDumpFullLine;
    char* __restrict out = outRef;
    uint32_t offset = 0;
    for (uint32_t line = 0; line < fullLines; ++line, offset += 8) {
        uint8_t b[8];
        std::memcpy(b, data + offset, 8);
        // The data is indexed from 0 while the printed offset starts at firstOffset, which lets a
        // part of a longer dump carry its true position.
        const uint32_t shown = firstOffset + offset;
        std::memcpy(out + 0, kPairs[shown >> 24].data(), 2);
        std::memcpy(out + 2, kPairs[(shown >> 16) & 0xFF].data(), 2);
        std::memcpy(out + 4, kPairs[(shown >> 8) & 0xFF].data(), 2);
        std::memcpy(out + 6, kPairs[shown & 0xFF].data(), 2);
        std::memcpy(out + 8, " : ", 3);
        for (int i = 0; i < 8; ++i)
            std::memcpy(out + 11 + 3 * i, &slots[b[i]], sizeof(Slot<char>));
        // The last slot covers positions 32 to 35, so its two blanks lie where the tab and the
        // first display character belong. Both must be written after the slots.
        out[34] = '\t';
        char shownChars[8];
        for (int i = 0; i < 8; ++i)
            shownChars[i] = display[b[i]];
        std::memcpy(out + 35, shownChars, 8);
        if constexpr (kLfOnly) {
            out[43] = '\n';
        } else {
            out[43] = '\r';
            out[44] = '\n';
        }
        out += kLength;
    }
    // The caller's pointer moves behind the full lines, and the returned offset is the number of
    // bytes used, so Format can carry on from there.
    outRef = out;
    return offset;
}

template <class Char, bool kLfOnly = false, bool kAsciiOnly = false>
void Format(Char* out, const uint8_t* data, uint32_t count, uint32_t firstOffset)
{
    const auto& display = Tables<Char, kAsciiOnly>::kDisplay;
    const uint32_t fullLines = count / 8;
    const uint32_t rest = count % 8;

    uint32_t offset = 0;
    if constexpr (std::is_same_v<Char, char>)
        offset = FormatFullLines<kLfOnly, kAsciiOnly>(out, data, fullLines, firstOffset);
    // After FormatFullLines the offset equals fullLines * 8, so this loop has nothing left to do
    // for char; it writes the full lines of the char16_t form.
    for (uint32_t line = offset / 8; line < fullLines; ++line, offset += 8) {
        const uint8_t* b = data + offset;
        out = PutOffset(out, firstOffset + offset);
        for (int i = 0; i < 8; ++i)
            PutSlot(out + 3 * i, b[i]);
        out[23] = Char('\t');
        out += 24;
        for (int i = 0; i < 8; ++i)
            out[i] = display[b[i]];
        if constexpr (kLfOnly) {
            out[8] = Char('\n');
            out += 9;
        } else {
            out[8] = Char('\r');
            out[9] = Char('\n');
            out += 10;
        }
    }
    // With a count of 0 or a multiple of eight there is no short line, and the text ends with the
    // last full line.
    if (rest) {
        const uint8_t* b = data + offset;
        out = PutOffset(out, firstOffset + offset);
        for (uint32_t i = 0; i < 8; ++i) {
            if (i < rest) {
                // The fourth character spills into the next slot, which the next pass overwrites;
                // rest is at most 7, so at least one padding slot always follows.
                PutSlot(out + 3 * i, b[i]);
            } else {
                out[3 * i] = Char(' ');
                out[3 * i + 1] = Char(' ');
                out[3 * i + 2] = Char(' ');
            }
        }
        // Here the blank behind the eighth slot stays and the tab comes at 24, not 23 as in a full
        // line. That makes 11 + 24 + 1 + 8 = 44 characters without a line end.
        out[24] = Char('\t');
        out += 25;
        for (uint32_t i = 0; i < 8; ++i)
            out[i] = i < rest ? display[b[i]] : Char(' ');
    }
}

} // namespace

std::size_t HexDumpLength(uint32_t count)
{
    // For 20 bytes this is 2 * 45 + 44 = 134. The cast comes before the multiplication because a
    // large count would overflow 32 bits.
    return static_cast<std::size_t>(count / 8) * kHexDumpFullLine +
           (count % 8 ? kHexDumpShortLine : 0);
}

void FormatHexDumpTo(char16_t* out, const uint8_t* data, uint32_t count, uint32_t firstOffset)
{
    Format(out, data, count, firstOffset);
}

void FormatHexDumpTo(char* out, const uint8_t* data, uint32_t count, uint32_t firstOffset)
{
    Format(out, data, count, firstOffset);
}

std::size_t HexDumpLength(uint32_t count, HexDumpStyle style)
{
    // Only full lines have a line end, so the style changes their length alone: 20 bytes with LF
    // take 2 * 44 + 44 = 132 characters.
    const std::size_t full = style.crlf ? kHexDumpFullLine : kHexDumpFullLine - 1;
    return static_cast<std::size_t>(count / 8) * full + (count % 8 ? kHexDumpShortLine : 0);
}

void FormatHexDumpTo(char* out, const uint8_t* data, uint32_t count, uint32_t firstOffset,
                     HexDumpStyle style)
{
    // The style is resolved once here into template arguments, so no line has to test it. The
    // first flag means LF only, hence false when crlf is set.
    if (style.crlf)
        style.asciiOnly ? Format<char, false, true>(out, data, count, firstOffset)
                        : Format<char, false, false>(out, data, count, firstOffset);
    else
        style.asciiOnly ? Format<char, true, true>(out, data, count, firstOffset)
                        : Format<char, true, false>(out, data, count, firstOffset);
}

} // namespace core
