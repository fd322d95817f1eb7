/*
 * Lets Qt strings be used with core's number readers and writers. Input is passed on as a view of
 * the same UTF-16 units, without a copy; the parsing rules stay in core.
 */
#pragma once

#include <QString>
#include <QStringView>
#include <string>

#include "core/NumberRule.h"

// The number readers of core, for the panel's text fields.
namespace device {

using core::kMaxAnswerValues;
using core::ParseAnswerValues;
using core::ParseNumber;

// The view borrows the text's memory, so it must not be kept longer than the text behind it.
inline std::u16string_view View(QStringView text)
{
    return std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size()));
}

inline uint32_t ParseNumber(QStringView text)
{
    return core::ParseNumber(View(text));
}

inline uint32_t ParseSizeText(QStringView text)
{
    return core::ParseSizeText(View(text));
}

inline int32_t HertzFromKilohertzText(QStringView text)
{
    return core::HertzFromKilohertzText(View(text));
}

inline QString KilohertzText(uint32_t hertz)
{
    return QString::fromStdString(core::KilohertzText(hertz));
}

} // namespace device
