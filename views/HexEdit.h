#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <cstdint>

namespace views {

// The largest dump the view takes: 12 characters a byte must stay within a signed 32-bit count.
constexpr uint32_t kMaxHexDumpBytes = 178'956'970;

// The dump text of count bytes: eight bytes a line, "OOOOOOOO : HH HH HH HH HH HH HH HH\tcccccccc"
// with CR LF after each full line; a last line of fewer bytes is padded and has no line end.
// Bytes that are not printable characters show as ".". count must not exceed kMaxHexDumpBytes.
QString FormatHexDump(const uint8_t* data, uint32_t count);

// The data view of the Memory, I2C and SPI pages: a multi-line text box in a fixed-pitch font
// that shows a hex dump of the bytes a page gives it. It keeps no copy of the bytes.
class CHEXEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CHEXEdit(QWidget* parent = nullptr);
    ~CHEXEdit() override;

    // Replaces the whole text with the dump of count bytes from data, scrolled to the top. A null
    // buffer or a zero count changes nothing. Above kMaxHexDumpBytes it throws
    // std::invalid_argument and the view is unchanged.
    void ShowHexDump(const uint8_t* data, uint32_t count);

    const QFont& DumpFont() const { return m_font; }

private:
    QFont m_font;
};

}  // namespace views
