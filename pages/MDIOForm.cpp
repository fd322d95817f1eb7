#include "pages/MDIOForm.h"

#include "core/Operations.h"

namespace pages {

const ui::MessageEntry<CMDIOForm> CMDIOForm::kMessageMap[] = {
    {kIdRead, ui::Event::Clicked, &CMDIOForm::OnMdioRead},
    {kIdWrite, ui::Event::Clicked, &CMDIOForm::OnMdioWrite},
};

CMDIOForm::CMDIOForm(core::IDeviceLink& link) : CPageForm(res::kMdioTemplate, link)
{
}

void CMDIOForm::ConnectMessageMap()
{
    ConnectMap<CMDIOForm>(this, kMessageMap);
}

bool CMDIOForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    Window().SetText(kIdPhyAddress, u"0x01");
    Window().SetText(kIdRegisterAddress, u"0x00");
    return true;
}

void CMDIOForm::OnMdioRead()
{
    const auto phy = static_cast<int32_t>(ReadNumberField(kIdPhyAddress));
    const auto reg = static_cast<int32_t>(ReadNumberField(kIdRegisterAddress));
    const auto read = core::MdioRead(Link(), phy, reg);
    if (!ShowFailures(this, read))
        return;
    const uint16_t value = read.value;
    Window().SetText(kIdRegisterValue, HexText(value));
}

void CMDIOForm::OnMdioWrite()
{
    const auto phy = static_cast<int32_t>(ReadNumberField(kIdPhyAddress));
    const auto reg = static_cast<int32_t>(ReadNumberField(kIdRegisterAddress));
    // The value goes out whole; the adapter decides what to do with bits above 16.
    const auto value = static_cast<int32_t>(ReadNumberField(kIdRegisterValue));
    ShowFailures(this, core::MdioWrite(Link(), phy, reg, value));
}

} // namespace pages
