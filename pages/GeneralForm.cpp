// The General page: command console, I/O voltage, FPGA firmware.
#include "pages/GeneralForm.h"

#include "core/Operations.h"
#include "core/TypedText.h"

namespace pages {

// The page's template: its controls in dialog units, in tab order.
namespace {
namespace layout {

using namespace ui;
using namespace ui::style;
using enum CGeneralForm::Id;

// The IDs tie each control to the code below: the two edit fields are read and written by ID in
// OnSendCommand, and the voltage buttons are looked up by ID in kVoltageButtons.
constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "Command interface", 7, 7, 170, 169, 0},
    {kNoId, Kind::GroupBox, "Output I/O voltage", 181, 7, 170, 67, 0},
    {kNoId, Kind::Label, "Input command:", 14, 19, 102, 8, 0},
    {kIdCommand, Kind::Edit, "", 14, 30, 154, 14, kBorder | kAutoHScroll | kTabStop},
    {kNoId, Kind::Label, "Response:", 14, 50, 102, 8, 0},
    {kIdResponse, Kind::Edit, "", 14, 62, 154, 79, kBorder | kAutoHScroll | kTabStop},
    {kIdSend, Kind::PushButton, "Send command", 14, 148, 154, 14, kTabStop},
    {kIdVoltageOff, Kind::PushButton, "Off", 189, 23, 50, 14, kTabStop},
    {kIdVoltage3V3, Kind::PushButton, "3.3V", 190, 44, 50, 14, kTabStop},
    {kIdVoltage2V5, Kind::PushButton, "2.5V", 249, 22, 50, 14, kTabStop},
    {kIdVoltage1V8, Kind::PushButton, "1.8V", 250, 44, 50, 14, kTabStop},
    {kNoId, Kind::GroupBox, "FPGA", 181, 78, 170, 98, 0},
    {kIdUploadFirmware, Kind::PushButton, "Upload FPGA firmware", 189, 117, 154, 14,
     kTabStop | kDisabled},
    {kIdLoadDefaultFirmware, Kind::PushButton, "Load default FPGA firmware", 189, 141, 154, 14,
     kTabStop | kDisabled},
};

} // namespace layout
} // namespace

const ui::DialogTemplate CGeneralForm::kTemplate = {131, "", 358, 183, layout::kControls};

namespace {

// Each voltage button and the level it switches to.
constexpr struct {
    // Must equal the ID that the button's handler passes to OnVoltage; an ID with no row here
    // switches nothing and shows no message.
    int id;
    core::Voltage voltage;
} kVoltageButtons[] = {
    {CGeneralForm::kIdVoltageOff, core::Voltage::Off},
    {CGeneralForm::kIdVoltage3V3, core::Voltage::V3_3},
    {CGeneralForm::kIdVoltage2V5, core::Voltage::V2_5},
    {CGeneralForm::kIdVoltage1V8, core::Voltage::V1_8},
};

} // namespace

// Handlers take no argument and so cannot tell which button was clicked. Each voltage button
// therefore has a handler of its own that passes its ID on to OnVoltage.
const ui::MessageEntry<CGeneralForm> CGeneralForm::kMessageMap[] = {
    {kIdSend, ui::Event::Clicked, &CGeneralForm::OnSendCommand},
    {kIdVoltageOff, ui::Event::Clicked, &CGeneralForm::OnVoltageOff},
    {kIdVoltage3V3, ui::Event::Clicked, &CGeneralForm::OnVoltage3V3},
    {kIdVoltage2V5, ui::Event::Clicked, &CGeneralForm::OnVoltage2V5},
    {kIdVoltage1V8, ui::Event::Clicked, &CGeneralForm::OnVoltage1V8},
};

CGeneralForm::CGeneralForm(core::IDeviceLink& link) : CPageForm(kTemplate, link)
{
}

void CGeneralForm::ConnectMessageMap()
{
    ConnectMap<CGeneralForm>(this, kMessageMap);
}

bool CGeneralForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    // Only fills in the field as a starting text; nothing is sent until the button is clicked.
    Window().SetText(kIdCommand, u"hello");
    return true;
}

void CGeneralForm::OnSendCommand()
{
    // The operator's text goes out exactly as typed: no trimming, and a "%" is just a character.
    const auto sent = core::SendRaw(Link(), core::ToCommandBytes(Window().Text(kIdCommand)));
    // A failed send returns before the response field is written, so the answer to an earlier
    // command stays on display.
    if (!ShowFailures(this, sent))
        return;
    // Latin-1 gives every byte value a character of its own, so an answer byte such as 0xE9 shows
    // as one character instead of being an invalid UTF-8 sequence.
    Window().SetText(kIdResponse, core::FromLatin1(sent.value));
}

void CGeneralForm::OnVoltage(int button)
{
    // Looks the button up in the table: kIdVoltage2V5 matches the third row and sends V2_5. The
    // loop does not stop at a match, so a second row with the same ID would send a second switch.
    // Success is silent; only a failure is reported.
    for (const auto& entry : kVoltageButtons)
        if (entry.id == button)
            ShowFailures(this, core::SetVoltage(Link(), entry.voltage));
}
void CGeneralForm::OnVoltageOff()
{
    OnVoltage(kIdVoltageOff);
}
void CGeneralForm::OnVoltage3V3()
{
    OnVoltage(kIdVoltage3V3);
}
void CGeneralForm::OnVoltage2V5()
{
    OnVoltage(kIdVoltage2V5);
}
void CGeneralForm::OnVoltage1V8()
{
    OnVoltage(kIdVoltage1V8);
}

} // namespace pages
