#include "views/HexEdit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QScrollBar>
#include <array>
#include <stdexcept>

namespace views {

namespace {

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

constexpr int kFullLine = 45;
constexpr int kShortLine = 44;

char16_t* PutOffset(char16_t* out, uint32_t offset)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        *out++ = kHexDigits[(offset >> shift) & 0xF];
    *out++ = u' ';
    *out++ = u':';
    *out++ = u' ';
    return out;
}

QFont MakeDumpFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        // No metric match for the face here: the system's fixed font at the same size.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(14);
    }
    return font;
}

}  // namespace

QString FormatHexDump(const uint8_t* data, uint32_t count)
{
    if (!data || count == 0)
        return {};
    const uint32_t fullLines = count / 8;
    const uint32_t rest = count % 8;
    const qsizetype length = static_cast<qsizetype>(fullLines) * kFullLine + (rest ? kShortLine : 0);
    QString text(length, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());

    uint32_t offset = 0;
    for (uint32_t line = 0; line < fullLines; ++line, offset += 8) {
        const uint8_t* b = data + offset;
        out = PutOffset(out, offset);
        for (int i = 0; i < 8; ++i) {
            *out++ = kHexDigits[b[i] >> 4];
            *out++ = kHexDigits[b[i] & 0xF];
            *out++ = i < 7 ? u' ' : u'\t';
        }
        for (int i = 0; i < 8; ++i)
            *out++ = kDisplay[b[i]];
        *out++ = u'\r';
        *out++ = u'\n';
    }
    if (rest) {
        const uint8_t* b = data + offset;
        out = PutOffset(out, offset);
        for (uint32_t i = 0; i < 8; ++i) {
            if (i < rest) {
                *out++ = kHexDigits[b[i] >> 4];
                *out++ = kHexDigits[b[i] & 0xF];
            } else {
                *out++ = u' ';
                *out++ = u' ';
            }
            *out++ = u' ';
        }
        *out++ = u'\t';
        for (uint32_t i = 0; i < 8; ++i)
            *out++ = i < rest ? kDisplay[b[i]] : u' ';
    }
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
    setFont(m_font);
    update();
    if (count > kMaxHexDumpBytes)
        throw std::invalid_argument("Invalid argument.");
    setPlainText(FormatHexDump(data, count));
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

}  // namespace views
