#pragma once

#include <QByteArray>
#include <QString>
#include <string>

// The panel's side of an exchange: typed text to the 8-bit command text the adapter takes.
namespace device {

// The command text as it goes to the library: 8-bit Latin-1, a character outside it as "?",
// followed by one zero byte (included in the result).
QByteArray ToSentForm(const QString& command);

// The same 8-bit text without the zero, as the operations of core take it.
std::string ToCommandBytes(const QString& text);

} // namespace device
