#include "device/Exchange.h"

#include <cstring>

#include "ui/MessageBox.h"

namespace device {

std::string_view CAnswerBuffer::Text() const
{
    const void* zero = std::memchr(m_bytes.data(), 0, m_bytes.size());
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - m_bytes.data())
             : m_bytes.size();
    return std::string_view(m_bytes.data(), length);
}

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

void ShowNotResponding(QWidget* owner)
{
    ui::ErrorBox(owner, QStringLiteral("MERAKO not responding"));
}

bool SendDeviceCommand(IDeviceLink& link, QWidget* owner, const QString& command,
                       CAnswerBuffer& answer)
{
    const QByteArray sent = ToSentForm(command);
    if (link.SendCommand(sent.constData(), answer.Data(), CAnswerBuffer::kSize) == 1)
        return true;
    ShowNotResponding(owner);
    return false;
}

bool AnswerHasOK(std::string_view answer)
{
    return answer.find("OK") != std::string_view::npos;
}
bool AnswerHasData(std::string_view answer)
{
    return answer.find("OK,") != std::string_view::npos;
}

} // namespace device
