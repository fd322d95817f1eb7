// The SPI Flash Emulator page: image loading, emulator start and stop.
#include "pages/SPIFEmuForm.h"

#include "core/Operations.h"
#include "core/TypedText.h"
#include "pages/MemoryTransfer.h"

namespace pages {

// The page's template: its controls in dialog units, in tab order.
namespace {
namespace layout {

using namespace ui;
using namespace ui::style;
using enum CSPIFEmuForm::Id;

constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "Control", 7, 7, 386, 105, 0},
    {kNoId, Kind::Label, "Image size (bytes): ", 19, 25, 65, 8, 0},
    {kIdImageSize, Kind::Edit, "", 86, 23, 85, 14, kBorder | kAutoHScroll | kTabStop},
    {kIdEmulatorStart, Kind::PushButton, "Emulator start", 19, 42, 62, 14, kTabStop},
    {kIdEmulatorStop, Kind::PushButton, "Emulator stop", 109, 42, 62, 14, kTabStop},
    {kIdLoadFirmware, Kind::PushButton, "Load firmware", 185, 22, 69, 14, kTabStop},
};

} // namespace layout
} // namespace

const ui::DialogTemplate CSPIFEmuForm::kTemplate = {143, "", 458, 212, layout::kControls};

const ui::MessageEntry<CSPIFEmuForm> CSPIFEmuForm::kMessageMap[] = {
    {kIdEmulatorStart, ui::Event::Clicked, &CSPIFEmuForm::OnEmulatorStart},
    {kIdEmulatorStop, ui::Event::Clicked, &CSPIFEmuForm::OnEmulatorStop},
    {kIdLoadFirmware, ui::Event::Clicked, &CSPIFEmuForm::OnLoadFirmware},
};

CSPIFEmuForm::CSPIFEmuForm(core::IDeviceLink& link) : CPageForm(kTemplate, link)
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
