#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <cstdint>

namespace views {

// The largest dump the view takes: 12 characters a byte must stay within a signed 32-bit count.
constexpr uint32_t kMaxHexDumpBytes = 178'956'970;

// Whether the view takes a dump of count bytes.
bool HexDumpFits(uint32_t count);

// The length in characters of the dump text of count bytes: 45 for each full line of eight
// bytes (CR LF included), 44 for a last, shorter line.
qsizetype HexDumpLength(uint32_t count);

// Writes the dump text of count bytes to out, which has room for HexDumpLength(count)
// characters: eight bytes a line, "OOOOOOOO : HH HH HH HH HH HH HH HH\tcccccccc" with CR LF after
// each full line; a last line of fewer bytes is padded with blanks and has no line end. Bytes
// that are not printable characters show as ".".
void FormatHexDumpTo(char16_t* out, const uint8_t* data, uint32_t count);

// The same text as a string; empty for a null buffer or a zero count. count must not exceed
// kMaxHexDumpBytes.
QString FormatHexDump(const uint8_t* data, uint32_t count);

// The data view of the Memory, I2C and SPI pages: a multi-line text box in a fixed-pitch font
// that shows a hex dump of the bytes a page gives it. It keeps no copy of the bytes.
class CHEXEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CHEXEdit(QWidget* parent = nullptr);
    ~CHEXEdit() override;

    // Replaces the whole text with the dump of count bytes from data, in the dump font, scrolled
    // to the top. A null buffer or a zero count changes nothing. Above kMaxHexDumpBytes it
    // throws std::invalid_argument before touching the view, so the view is unchanged.
    void ShowHexDump(const uint8_t* data, uint32_t count);

    // "Courier New" 14 px, or the system's fixed font at that size where no fixed-pitch face
    // answers to that name.
    const QFont& DumpFont() const { return m_font; }

private:
    QFont m_font;
};

} // namespace views
