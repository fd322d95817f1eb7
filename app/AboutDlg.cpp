/*
 * Builds the About box from two names handed over by the caller, and sets them only after the
 * toolkit hook and the base initialisation have run.
 */
#include "app/AboutDlg.h"

#include <utility>

namespace app {

CAboutDlg::CAboutDlg(std::u16string linkName, std::u16string library)
    : ui::CDialogBase(kAboutTemplate), m_linkName(std::move(linkName)),
      m_library(std::move(library))
{
    PrepareAboutBox(*this);
}

bool CAboutDlg::OnInitDialog()
{
    InitAboutBox(*this);
    const bool result = ui::CDialogBase::OnInitDialog();
    Window().SetText(kIdLink, m_linkName);
    Window().SetText(kIdLibrary, m_library);
    return result;
}

bool OnSysCommand(const ui::CDialogBase& owner, const LinkInfo& link, unsigned id)
{
    // Masking drops the low four bits: 0x0013 becomes 0x0010 and matches, 0x0020 does not.
    if ((id & 0xFFF0) != kIdmAboutBox)
        return false;
    CAboutDlg about(link.name, link.library);
    about.DoModal(owner);
    return true;
}

} // namespace app
