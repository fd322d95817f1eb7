#include "pages/PageForm.h"

#include "device/NumberRule.h"

namespace pages {

CPageForm::CPageForm(const ui::DialogTemplate& dialogTemplate, device::IDeviceLink& link)
    : ui::CDialogBase(dialogTemplate), m_link(link)
{
}

uint32_t CPageForm::ReadNumberField(int id) const
{
    return device::ParseNumber(GetDlgItemText(id));
}

} // namespace pages
