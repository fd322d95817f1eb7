#include "pages/MDIOForm.h"

#include <vector>

#include "device/Commands.h"
#include "device/Exchange.h"
#include "device/NumberRule.h"
#include "res/Templates.h"
#include "ui/MessageBox.h"

namespace pages {

const ui::MessageEntry<CMDIOForm> CMDIOForm::kMessageMap[] = {
    {kIdRead, ui::Event::Clicked, &CMDIOForm::OnMdioRead},
    {kIdWrite, ui::Event::Clicked, &CMDIOForm::OnMdioWrite},
};

CMDIOForm::CMDIOForm(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdMdioForm), link)
{
}

void CMDIOForm::ConnectMessageMap()
{
    ConnectMap<CMDIOForm>(this, kMessageMap);
}

bool CMDIOForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    SetDlgItemText(kIdPhyAddress, QStringLiteral("0x01"));
    SetDlgItemText(kIdRegisterAddress, QStringLiteral("0x00"));
    return true;
}

void CMDIOForm::OnMdioRead()
{
    device::CAnswerBuffer answer;
    const auto phy = static_cast<int32_t>(ReadNumberField(kIdPhyAddress));
    const auto reg = static_cast<int32_t>(ReadNumberField(kIdRegisterAddress));
    if (!device::SendDeviceCommand(Link(), this, device::cmd::MdioRead(phy, reg), answer))
        return;
    if (!device::AnswerHasData(answer.Text())) {
        ui::ErrorBox(this, QStringLiteral("MERAKO cannot find MDIO device"));
        return;
    }
    // A PHY register is 16 bits wide; whatever the adapter puts above them is not the register.
    const std::vector<uint32_t> values = device::ParseAnswerValues(answer.Text());
    const auto value = static_cast<uint16_t>(values.empty() ? 0 : values.front());
    SetDlgItemText(kIdRegisterValue, QStringLiteral("0x") + QString::number(value, 16).toUpper());
}

void CMDIOForm::OnMdioWrite()
{
    device::CAnswerBuffer answer;
    const auto phy = static_cast<int32_t>(ReadNumberField(kIdPhyAddress));
    const auto reg = static_cast<int32_t>(ReadNumberField(kIdRegisterAddress));
    // The value goes out whole; the adapter decides what to do with bits above 16.
    const auto value = static_cast<int32_t>(ReadNumberField(kIdRegisterValue));
    device::SendDeviceCommand(Link(), this, device::cmd::MdioWrite(phy, reg, value), answer);
}

} // namespace pages
