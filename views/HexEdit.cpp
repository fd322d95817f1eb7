#include "views/HexEdit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <QTextDocument>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace views {

namespace {

constexpr int kFullLine = 45;
constexpr int kShortLine = 44;
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// The character each byte value shows as: "." for bytes that are not printable (C0 controls,
// DEL and the C1 controls), the Latin-1 character of that code otherwise.
constexpr std::array<char16_t, 256> MakeDisplayTable()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = (b < 0x20 || (b >= 0x7F && b <= 0x9F)) ? u'.' : static_cast<char16_t>(b);
    return table;
}
constexpr std::array<char16_t, 256> kDisplay = MakeDisplayTable();

// Each byte's two hex digits and the blank behind them, padded to four characters so that one
// 8-byte store writes a slot; the fourth character is overwritten by whatever follows.
struct Slot {
    char16_t c[4];
};
constexpr std::array<Slot, 256> MakeSlotTable()
{
    std::array<Slot, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = Slot{{kHexDigits[b >> 4], kHexDigits[b & 0xF], u' ', u' '}};
    return table;
}
constexpr std::array<Slot, 256> kSlots = MakeSlotTable();

inline void PutSlot(char16_t* out, uint8_t byte)
{
    std::memcpy(out, &kSlots[byte], sizeof(Slot));
}

inline char16_t* PutOffset(char16_t* out, uint32_t offset)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        *out++ = kHexDigits[(offset >> shift) & 0xF];
    out[0] = u' ';
    out[1] = u':';
    out[2] = u' ';
    return out + 3;
}

// A dump of megabytes is written once into fresh memory, and taking that memory a 4 KiB page
// at a time costs more than the formatting itself (many times more where page faults are
// slow, as in virtual machines). Large pages where the system offers them on request.
void AdviseLargePages(void* data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t last = (begin + size) & ~(kLargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // only a hint
#else
    (void)data;
    (void)size;
#endif
}

QFont MakeDumpFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        // Nothing fixed-pitch answers to the name here: the system's fixed font, same size.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(14);
        font.setWeight(QFont::Normal);
    }
    return font;
}

} // namespace

bool HexDumpFits(uint32_t count)
{
    return count <= kMaxHexDumpBytes;
}

qsizetype HexDumpLength(uint32_t count)
{
    return static_cast<qsizetype>(count / 8) * kFullLine + (count % 8 ? kShortLine : 0);
}

void FormatHexDumpTo(char16_t* out, const uint8_t* data, uint32_t count)
{
    const uint32_t fullLines = count / 8;
    const uint32_t rest = count % 8;

    uint32_t offset = 0;
    for (uint32_t line = 0; line < fullLines; ++line, offset += 8) {
        const uint8_t* b = data + offset;
        out = PutOffset(out, offset);
        for (int i = 0; i < 8; ++i)
            PutSlot(out + 3 * i, b[i]);
        out[23] = u'\t';
        out += 24;
        for (int i = 0; i < 8; ++i)
            out[i] = kDisplay[b[i]];
        out[8] = u'\r';
        out[9] = u'\n';
        out += 10;
    }
    if (rest) {
        const uint8_t* b = data + offset;
        out = PutOffset(out, offset);
        for (uint32_t i = 0; i < 8; ++i) {
            if (i < rest) {
                PutSlot(out + 3 * i, b[i]);
            } else {
                out[3 * i] = u' ';
                out[3 * i + 1] = u' ';
                out[3 * i + 2] = u' ';
            }
        }
        out[24] = u'\t';
        out += 25;
        for (uint32_t i = 0; i < 8; ++i)
            out[i] = i < rest ? kDisplay[b[i]] : u' ';
    }
}

QString FormatHexDump(const uint8_t* data, uint32_t count)
{
    if (!data || count == 0)
        return {};
    QString text(HexDumpLength(count), Qt::Uninitialized);
    AdviseLargePages(text.data(), static_cast<std::size_t>(text.size()) * sizeof(char16_t));
    FormatHexDumpTo(reinterpret_cast<char16_t*>(text.data()), data, count);
    return text;
}

CHEXEdit::CHEXEdit(QWidget* parent) : QPlainTextEdit(parent), m_font(MakeDumpFont())
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

CHEXEdit::~CHEXEdit() = default;

void CHEXEdit::ShowHexDump(const uint8_t* data, uint32_t count)
{
    if (!data || count == 0)
        return;
    // Refused before anything is applied, so that a refused dump leaves the view as it was.
    if (!HexDumpFits(count))
        throw std::invalid_argument("Invalid argument.");
    const QString text = FormatHexDump(data, count);
    // The font first: set after the text it would lay the whole document out again.
    setFont(m_font);
    // Through the document rather than QPlainTextEdit::setPlainText, which re-applies the char
    // format over the whole text afterwards and so takes a third longer on a large dump.
    document()->setPlainText(text);
    moveCursor(QTextCursor::Start);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    update();
}

} // namespace views
