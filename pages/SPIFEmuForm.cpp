#include "pages/SPIFEmuForm.h"

#include "core/Operations.h"
#include "core/TypedText.h"
#include "pages/MemoryTransfer.h"

namespace pages {

const ui::MessageEntry<CSPIFEmuForm> CSPIFEmuForm::kMessageMap[] = {
    {kIdEmulatorStart, ui::Event::Clicked, &CSPIFEmuForm::OnEmulatorStart},
    {kIdEmulatorStop, ui::Event::Clicked, &CSPIFEmuForm::OnEmulatorStop},
    {kIdLoadFirmware, ui::Event::Clicked, &CSPIFEmuForm::OnLoadFirmware},
};

CSPIFEmuForm::CSPIFEmuForm(core::IDeviceLink& link) : CPageForm(res::kFlashEmulatorTemplate, link)
{
}

void CSPIFEmuForm::ConnectMessageMap()
{
    ConnectMap<CSPIFEmuForm>(this, kMessageMap);
}

bool CSPIFEmuForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    Window().SetText(kIdImageSize, u"0");
    return true;
}

void CSPIFEmuForm::OnEmulatorStart()
{
    // The field's 32 bits go out as a signed number: 4294967295 is sent as -1.
    const auto size = static_cast<int32_t>(ReadNumberField(kIdImageSize));
    ShowFailures(this, core::FlashStart(Link(), size));
}

void CSPIFEmuForm::OnEmulatorStop()
{
    ShowFailures(this, core::FlashStop(Link()));
}

void CSPIFEmuForm::OnLoadFirmware()
{
    // The field shows the new image's size before the transfer, so it shows it even when the
    // transfer then fails.
    SendFileToMemory(this, Link(), [this](uint32_t size) {
        Window().SetText(kIdImageSize,
                         core::FromLatin1(std::to_string(static_cast<int32_t>(size))));
    });
}

} // namespace pages
