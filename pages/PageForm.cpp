#include "pages/PageForm.h"

#include "core/NumberRule.h"
#include "ui/MessageBox.h"

namespace pages {

QString Text(std::string_view message)
{
    return QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
}

bool ShowFailures(QWidget* owner, const core::Outcome& outcome)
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
    return core::ParseNumber(GetDlgItemText(id).toStdU16String());
}

} // namespace pages
