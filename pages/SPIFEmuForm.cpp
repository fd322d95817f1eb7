#include "pages/SPIFEmuForm.h"

#include "device/Commands.h"
#include "device/Exchange.h"
#include "pages/MemoryTransfer.h"
#include "res/Templates.h"
#include "ui/MessageBox.h"

namespace pages {

const ui::MessageEntry<CSPIFEmuForm> CSPIFEmuForm::kMessageMap[] = {
    {kIdEmulatorStart, ui::Event::Clicked, &CSPIFEmuForm::OnEmulatorStart},
    {kIdEmulatorStop, ui::Event::Clicked, &CSPIFEmuForm::OnEmulatorStop},
    {kIdLoadFirmware, ui::Event::Clicked, &CSPIFEmuForm::OnLoadFirmware},
};

CSPIFEmuForm::CSPIFEmuForm(device::IDeviceLink& link)
    : CPageForm(res::Template(res::kIdSpifEmuForm), link)
{
}

void CSPIFEmuForm::ConnectMessageMap()
{
    ConnectMap<CSPIFEmuForm>(this, kMessageMap);
}

bool CSPIFEmuForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    SetDlgItemText(kIdImageSize, QStringLiteral("0"));
    return true;
}

void CSPIFEmuForm::OnEmulatorStart()
{
    device::CAnswerBuffer answer;
    // The field's 32 bits go out as a signed number: 4294967295 is sent as -1.
    const auto size = static_cast<int32_t>(ReadNumberField(kIdImageSize));
    if (!device::SendDeviceCommand(Link(), this, device::cmd::SpiflashStart(size), answer))
        return;
    if (!device::AnswerHasOK(answer.Text()))
        ui::ErrorBox(this, QStringLiteral("MERAKO cannot start SPI Flash emulator"));
}

void CSPIFEmuForm::OnEmulatorStop()
{
    device::CAnswerBuffer answer;
    if (!device::SendDeviceCommand(Link(), this, device::cmd::SpiflashStop(), answer))
        return;
    if (!device::AnswerHasOK(answer.Text()))
        ui::ErrorBox(this, QStringLiteral("MERAKO cannot stop SPI Flash emulator"));
}

void CSPIFEmuForm::OnLoadFirmware()
{
    // The field shows the new image's size before the transfer, so it shows it even when the
    // transfer then fails.
    SendFileToMemory(this, Link(), [this](uint32_t size) {
        SetDlgItemText(kIdImageSize, QString::number(static_cast<int32_t>(size)));
    });
}

} // namespace pages
