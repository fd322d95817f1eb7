/*
 * Turns field text into numbers on the way in, and outcomes and values into boxes and text on the
 * way out, for pages sharing one link that must outlive them.
 */
#include "pages/PageForm.h"

#include <cstdio>

#include "core/NumberRule.h"
#include "core/TypedText.h"
#include "ui/MessageBox.h"

namespace pages {

std::u16string Text(std::string_view message)
{
    return core::FromUtf8(message);
}

std::u16string HexText(uint32_t value)
{
    // "0x", eight digits at most and the terminator need 11 characters.
    char digits[16];
    std::snprintf(digits, sizeof digits, "0x%X", static_cast<unsigned>(value));
    return core::FromLatin1(digits);
}

bool ShowFailures(ui::Owner owner, const core::Outcome& outcome)
{
    for (const std::string& message : outcome.messages)
        ui::ErrorBox(owner, Text(message));
    return outcome.ok;
}

CPageForm::CPageForm(const ui::DialogTemplate& dialogTemplate, core::IDeviceLink& link)
    : ui::CDialogBase(dialogTemplate), m_link(link)
{
}

uint32_t CPageForm::ReadNumberField(int id) const
{
    return core::ParseNumber(Window().Text(id));
}

} // namespace pages
