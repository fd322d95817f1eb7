/*
 * Checks the hex dump text by formatting the same bytes in several ways and comparing the results.
 * Two helpers size a string and let the formatter fill it, one in UTF-16 and one in 8-bit
 * characters. The tests compare these two, join partial dumps into a whole one, fix one dump
 * literally, and derive the other styles from the default text.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/HexDump.h"
#include "core/TypedText.h"

namespace {

// Every byte value, in an order that puts each one in each column of a line at some point.
std::vector<uint8_t> AllBytes(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    // 7 shares no factor with 256, so each full run of 256 holds every value once, and adding i /
    // 256 moves a value one column on in the next run. Byte 0 is at index 0, column 0, then at
    // 329, column 1; 2048 bytes therefore cover all eight columns.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

std::u16string Wide(const std::vector<uint8_t>& bytes, uint32_t firstOffset = 0)
{
    // The formatter gets only a bare pointer, so HexDumpLength must match what it writes: too
    // small overruns the string, too large leaves zeros at its end.
    std::u16string text(core::HexDumpLength(static_cast<uint32_t>(bytes.size())), u'\0');
    core::FormatHexDumpTo(text.data(), bytes.data(), static_cast<uint32_t>(bytes.size()),
                          firstOffset);
    return text;
}

std::string Narrow(const std::vector<uint8_t>& bytes, uint32_t firstOffset = 0)
{
    std::string text(core::HexDumpLength(static_cast<uint32_t>(bytes.size())), '\0');
    core::FormatHexDumpTo(text.data(), bytes.data(), static_cast<uint32_t>(bytes.size()),
                          firstOffset);
    return text;
}

} // namespace

// The 8-bit text is the UTF-16 text byte for byte as Latin-1 (the panel shows the one, merako
// prints the other), at every line length and for every byte value.
TEST(CoreHexDump, EightBitTextIsTheWideTextInLatin1)
{
    for (std::size_t count : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 255u, 256u, 4099u}) {
        const std::vector<uint8_t> bytes = AllBytes(count);
        const std::u16string wide = Wide(bytes);
        const std::string narrow = Narrow(bytes);
        ASSERT_EQ(wide.size(), narrow.size()) << count;
        EXPECT_EQ(core::FromLatin1(narrow), wide) << count << " bytes";
    }
}

TEST(CoreHexDump, PartsWithTheirOffsetsJoinIntoTheWholeDump)
{
    const std::vector<uint8_t> bytes = AllBytes(8 * 1000 + 5);
    const std::string whole = Narrow(bytes);
    std::string joined;
    // Parts are 64 whole lines, as a short line is padded. A full line keeps its line end even
    // when last, so parts join without a separator; the final part has 325 bytes.
    for (std::size_t offset = 0; offset < bytes.size(); offset += 8 * 64) {
        const std::size_t n = std::min<std::size_t>(8 * 64, bytes.size() - offset);
        joined +=
            Narrow(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                                        bytes.begin() + static_cast<std::ptrdiff_t>(offset + n)),
                   static_cast<uint32_t>(offset));
    }
    EXPECT_EQ(joined, whole);
}

TEST(CoreHexDump, OffsetsAreEightHexDigitsUpToTheTop)
{
    const std::vector<uint8_t> bytes = {0x41, 0x00, 0x7F, 0x9F, 0xA0, 0xFF, 0x20, 0x80, 0x7E};
    EXPECT_EQ(Narrow(bytes, 0xFFFFFFF0u), "FFFFFFF0 : 41 00 7F 9F A0 FF 20 80\tA...\xA0\xFF .\r\n"
                                          "FFFFFFF8 : 7E                      \t~       ");
}

// merako's styles are the panel's text with the system's line ends, and with "." for every byte
// of the character column that is not printable ASCII.
TEST(CoreHexDump, SystemStylesAreThePanelTextWithTheirLineEnds)
{
    for (std::size_t count : {0u, 1u, 8u, 9u, 255u, 4099u}) {
        const std::vector<uint8_t> bytes = AllBytes(count);
        const std::string panel = Narrow(bytes, 0x12345670u);
        for (const core::HexDumpStyle style :
             {core::HexDumpStyle{true, false}, core::HexDumpStyle{false, false},
              core::HexDumpStyle{true, true}, core::HexDumpStyle{false, true}}) {
            std::string expected;
            for (std::size_t at = 0; at < panel.size();) {
                // A short last line has no line end, so find gives npos and min turns that into
                // the end of the text.
                const std::size_t end = std::min(panel.find("\r\n", at), panel.size());
                std::string line = panel.substr(at, end - at);
                for (std::size_t c = line.find('\t'); style.asciiOnly && c < line.size(); ++c) {
                    // Where char is signed, 0xA0 would be negative and miss this comparison
                    // without the cast.
                    if (static_cast<unsigned char>(line[c]) >= 0x7F)
                        line[c] = '.';
                }
                expected += line;
                if (end < panel.size())
                    expected += style.crlf ? "\r\n" : "\n";
                at = end + 2;
            }
            std::string text(core::HexDumpLength(static_cast<uint32_t>(count), style), '\0');
            core::FormatHexDumpTo(text.data(), bytes.data(), static_cast<uint32_t>(count),
                                  0x12345670u, style);
            EXPECT_EQ(text, expected)
                << count << " bytes, crlf " << style.crlf << ", ascii " << style.asciiOnly;
        }
    }
}
