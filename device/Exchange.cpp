/*
 * Turns the panel's UTF-16 text into 8-bit command text, with or without the closing zero. Both
 * forms come from the same loop, so they cannot differ in how a character is mapped.
 */
#include "device/Exchange.h"

namespace device {

QByteArray ToSentForm(const QString& command)
{
    QByteArray bytes;
    bytes.reserve(command.size() + 1);
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (c.isHighSurrogate() && i + 1 < command.size() && command[i + 1].isLowSurrogate()) {
            // One character outside the code page, however many code units it takes.
            bytes.append('?');
            ++i;
        } else if (c.unicode() <= 0xFF) {
            bytes.append(static_cast<char>(c.unicode()));
        } else {
            bytes.append('?');
        }
    }
    bytes.append('\0');
    return bytes;
}

std::string ToCommandBytes(const QString& text)
{
    const QByteArray sent = ToSentForm(text);
    // The length is passed explicitly, so only the last zero is dropped and one inside the text is
    // kept.
    return std::string(sent.constData(), static_cast<std::size_t>(sent.size() - 1));
}

} // namespace device
