/*
 * Pins down, character by character, the text that a byte buffer becomes as a hex dump, along with
 * its length and size limit. Apart from the null and limit checks, the tests build a byte vector,
 * format it through one helper and compare whole strings or fixed columns. A line holds an
 * eight-digit offset, " : ", hex digits from column 11, a tab and the characters. A full line has
 * 23 hex characters, so its tab is at 34; a short line pads them to 24, which moves the tab to 35.
 * The last test compares the view's formatter with the core's.
 */
#include <QString>
#include <gtest/gtest.h>
#include <vector>

#include "core/HexDump.h"
#include "views/HexEdit.h"

namespace {

// Bytes "ABCDEFGHIJKLMNOPQRSTUVWXYZ": each shows as its letter.
std::vector<uint8_t> Letters(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>('A' + i % 26);
    return bytes;
}

QString Blanks(int n)
{
    return QString(n, u' ');
}

// The exact-size buffer matters: reading one byte too many is a heap overflow under ASan.
QString Dump(const std::vector<uint8_t>& bytes)
{
    return views::FormatHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

} // namespace

TEST(FormatHexDump, LinesOfEightBytesAndAShortLastLine)
{
    const QString full0 = "00000000 : 41 42 43 44 45 46 47 48\tABCDEFGH\r\n";
    const QString full8 = "00000008 : 49 4A 4B 4C 4D 4E 4F 50\tIJKLMNOP\r\n";
    // The counts lie on both sides of a line boundary. Ten bytes, for example, give a full line of
    // 45 and a short one of 44, so both the text and the separately computed length must come to
    // 89.
    const struct {
        std::size_t count;
        QString text;
    } cases[] = {
        {1, "00000000 : 41 " + Blanks(21) + "\tA" + Blanks(7)},
        {7, "00000000 : 41 42 43 44 45 46 47    \tABCDEFG "},
        {8, full0},
        {9, full0 + "00000008 : 49 " + Blanks(21) + "\tI" + Blanks(7)},
        {10, full0 + "00000008 : 49 4A " + Blanks(18) + "\tIJ" + Blanks(6)},
        {16, full0 + full8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Dump(Letters(c.count)), c.text) << c.count << " bytes";
        EXPECT_EQ(views::HexDumpLength(static_cast<uint32_t>(c.count)), c.text.size()) << c.count;
    }
}

TEST(FormatHexDump, FullLinesAre45CharactersAndTheShortLine44)
{
    // 43 bytes are five full lines and three bytes at offset 40, which is 0x28. Since 40 % 26 is
    // 14, the short line starts with "O". The split drops the CR LF, hence the + 2 below.
    const QString text = Dump(Letters(8 * 5 + 3));
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i].size() + 2, 45) << "line " << i;
    EXPECT_EQ(lines[5], "00000028 : 4F 50 51 " + Blanks(15) + "\tOPQ" + Blanks(5))
        << "the last line has no line end";
}

TEST(FormatHexDump, ZeroCountOrNullBufferGivesNoText)
{
    const uint8_t byte = 0x41;
    // The count and the pointer are checked apart: first a readable byte with a count of zero,
    // then a count of 16 with nothing to read.
    EXPECT_TRUE(views::FormatHexDump(&byte, 0).isEmpty());
    EXPECT_TRUE(views::FormatHexDump(nullptr, 16).isEmpty());
}

TEST(FormatHexDump, OffsetsAndDigitsAreUpperCaseHex)
{
    std::vector<uint8_t> bytes(1024);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(0xA0 + i % 16);
    const QStringList lines = Dump(bytes).split("\r\n");
    ASSERT_EQ(lines.size(), 129) << "128 full lines, the last ending in CR LF";
    EXPECT_EQ(lines[1], QString::fromUtf8("00000008 : A8 A9 AA AB AC AD AE "
                                          "AF\t\u00a8\u00a9\u00aa\u00ab\u00ac\u00ad\u00ae\u00af"));
    EXPECT_TRUE(lines[127].startsWith("000003F8 : "));
    EXPECT_EQ(lines[128], "");

    // Offsets keep all eight digits high up in a large buffer.
    std::vector<uint8_t> large(0x1234568);
    // The size is a multiple of 8, so the last line is a full one that starts eight bytes before
    // the end, at 0x1234560.
    const QString text = Dump(large);
    EXPECT_TRUE(text.endsWith("\r\n01234560 : 00 00 00 00 00 00 00 00\t........\r\n"));
}

// Every byte that is not a printable character shows as ".": the C0 controls, DEL and the C1
// controls. The rest show as the Latin-1 character of their code.
TEST(FormatHexDump, DisplayCharacterOfEachByteClass)
{
    const struct {
        uint8_t byte;
        char16_t shown;
    } cases[] = {
        {0x00, u'.'}, {0x09, u'.'},      {0x0A, u'.'},      {0x0D, u'.'},      {0x13, u'.'},
        {0x14, u'.'}, {0x1B, u'.'},      {0x1F, u'.'},      {0x20, u' '},      {0x2E, u'.'},
        {0x41, u'A'}, {0x7E, u'~'},      {0x7F, u'.'},      {0x80, u'.'},      {0x85, u'.'},
        {0x9F, u'.'}, {0xA0, u'\u00a0'}, {0xA9, u'\u00a9'}, {0xE9, u'\u00e9'}, {0xFF, u'\u00ff'},
    };
    for (const auto& c : cases) {
        // Eight copies make one full line, so the characters fill columns 35 to 42 without
        // padding.
        const std::vector<uint8_t> bytes(8, c.byte);
        const QString text = Dump(bytes);
        ASSERT_EQ(text.size(), 45);
        EXPECT_EQ(text.mid(35, 8), QString(8, QChar(c.shown))) << "byte " << int(c.byte);
        EXPECT_EQ(text.mid(11, 2), QString::asprintf("%02X", c.byte)) << "byte " << int(c.byte);
    }
}

TEST(FormatHexDump, EveryByteValueHasItsDigitsAndOneCharacter)
{
    std::vector<uint8_t> bytes(256);
    for (int b = 0; b < 256; ++b)
        bytes[b] = static_cast<uint8_t>(b);
    const QStringList lines = Dump(bytes).split("\r\n");
    ASSERT_EQ(lines.size(), 33);
    for (int b = 0; b < 256; ++b) {
        const QString& line = lines[b / 8];
        const int slot = b % 8;
        EXPECT_EQ(line.mid(11 + 3 * slot, 2), QString::asprintf("%02X", b));
        const QChar shown = line[35 + slot];
        const bool printable = (b >= 0x20 && b < 0x7F) || b >= 0xA0;
        EXPECT_EQ(shown, printable ? QChar(b) : QChar(u'.')) << "byte " << b;
    }
}

TEST(FormatHexDump, SizeLimitOfTheView)
{
    // The limit is tried on its last accepted count and one above. Only the length is computed for
    // it, 1,006,632,989 characters, so no such buffer is allocated.
    EXPECT_TRUE(views::HexDumpFits(1));
    EXPECT_TRUE(views::HexDumpFits(178'956'970));
    EXPECT_FALSE(views::HexDumpFits(178'956'971));
    EXPECT_FALSE(views::HexDumpFits(UINT32_MAX));
    // The largest dump's length needs more than 31 bits of characters counted in bytes, and
    // 178,956,970 = 8 * 22,369,621 + 2.
    EXPECT_EQ(views::HexDumpLength(178'956'970), qsizetype{22'369'621} * 45 + 44);
}

// The view shows the core's text, the one merako prints, at every line length and byte value.
TEST(FormatHexDump, TheViewShowsTheCoresText)
{
    for (std::size_t count : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 255u, 256u, 4099u}) {
        std::vector<uint8_t> bytes(count);
        // 7 is odd, so 256 bytes in a row take every value once; i / 256 shifts each further block
        // by one, so that no block repeats the one before it.
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
        std::u16string wide(core::HexDumpLength(static_cast<uint32_t>(count)), u'\0');
        core::FormatHexDumpTo(wide.data(), bytes.data(), static_cast<uint32_t>(count), 0);
        EXPECT_EQ(Dump(bytes), QString::fromStdU16String(wide)) << count << " bytes";
    }
}
