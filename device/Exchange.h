#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <string_view>

#include "device/DeviceLink.h"

class QWidget;

namespace device {

// The answer buffer of one page action: 1,024 bytes, zero-filled once when the action starts
// (when the buffer is made) and not cleared between its exchanges; each answer is written over
// the previous one from the first byte.
class CAnswerBuffer {
public:
    static constexpr int32_t kSize = 1024;

    char* Data() { return m_bytes.data(); }
    const char* Data() const { return m_bytes.data(); }
    // The answer: the bytes up to the first zero, never beyond the buffer.
    std::string_view Text() const;

private:
    std::array<char, kSize> m_bytes{};
};

// The command text as it goes to the library: 8-bit Latin-1, a character outside it as "?",
// followed by one zero byte (included in the result).
QByteArray ToSentForm(const QString& command);

// Exchanges one finished command text. A library result of exactly 1 is success; any other
// result shows "MERAKO not responding" (owner the page, title "Error", warning icon) and
// reports failure.
bool SendDeviceCommand(IDeviceLink& link, QWidget* owner, const QString& command,
                       CAnswerBuffer& answer);

// The answer tests, case-sensitive substring searches: an acknowledgement holds "OK" anywhere,
// an answer with data holds "OK,".
bool AnswerHasOK(std::string_view answer);
bool AnswerHasData(std::string_view answer);

// "MERAKO not responding", the message of a failed library call.
void ShowNotResponding(QWidget* owner);

} // namespace device
