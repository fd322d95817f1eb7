// I2C page.
#include "pages/I2CForm.h"

#include "core/Operations.h"

namespace pages {

// The page's template: its controls in dialog units, in tab order.
namespace {
namespace layout {

using namespace ui;
using namespace ui::style;
using enum CI2CForm::Id;

constexpr unsigned kField = kBorder | kTabStop | kAutoHScroll;

// Labels that only just held their caption in the face the page was laid out for are a few
// units wider, so that a substituted face with slightly wider letters cannot push a word of the
// caption onto a second, hidden line. No label reaches its neighbour.
constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "I2C operations", 7, 7, 498, 198, 0},
    {kNoId, Kind::GroupBox, "Control", 294, 14, 203, 109, kGroup},
    {kIdMcuI2c, Kind::RadioButton, "MCU I2C", 304, 26, 63, 10, kTabStop},
    {kIdFpgaI2c, Kind::RadioButton, "FPGA I2C", 368, 26, 62, 10, kTabStop},
    {kNoId, Kind::GroupBox, "Commands", 294, 126, 203, 71, 0},
    {kNoId, Kind::Label, "Slave address:", 305, 40, 52, 8, kGroup},
    {kIdSlaveAddress, Kind::Edit, "", 304, 51, 55, 14, kField},
    {kIdReadReg, Kind::PushButton, "Read reg", 301, 141, 82, 14, kTabStop},
    {kNoId, Kind::Label, "Data view:", 14, 20, 40, 8, kGroup},
    {kIdDataView, Kind::Edit, "", 14, 33, 266, 164,
     kMultiLine | kAutoHScroll | kAutoVScroll | kVScroll | kBorder | kTabStop},
    {kNoId, Kind::Label, "Size (in bytes):", 368, 40, 53, 8, kGroup},
    {kIdByteCount, Kind::Edit, "", 367, 51, 64, 14, kField},
    {kIdWriteReg, Kind::PushButton, "Write reg", 301, 159, 82, 14, kTabStop},
    {kNoId, Kind::Label, "Reg value:", 305, 94, 40, 8, kGroup},
    {kIdRegValue, Kind::Edit, "", 304, 105, 65, 14, kField},
    {kNoId, Kind::Label, "I2C baudrate:", 439, 39, 54, 8, kGroup},
    {kIdBaudrate, Kind::DropList, "", 439, 51, 48, 14, kVScroll | kTabStop},
    {kIdBusScan, Kind::PushButton, "Bus scan", 301, 177, 82, 14, kTabStop},
    {kNoId, Kind::Label, "Reg address size:", 305, 67, 62, 8, kGroup},
    {kIdRegAddressSize, Kind::Edit, "", 304, 78, 55, 14, kField},
    {kNoId, Kind::Label, "Reg address:", 368, 67, 48, 8, kGroup},
    {kIdRegAddress, Kind::Edit, "", 367, 78, 64, 14, kField},
    {kIdReadArray, Kind::PushButton, "Read array", 389, 141, 82, 14, kTabStop},
    {kIdWriteBuffer, Kind::PushButton, "Write buffer (SDRAM)", 389, 159, 82, 14, kTabStop},
};

} // namespace layout
} // namespace

const ui::DialogTemplate CI2CForm::kTemplate = {134, "", 512, 212, layout::kControls};

const ui::MessageEntry<CI2CForm> CI2CForm::kMessageMap[] = {
    {kIdReadReg, ui::Event::Clicked, &CI2CForm::OnReadReg},
    {kIdWriteReg, ui::Event::Clicked, &CI2CForm::OnWriteReg},
    {kIdBusScan, ui::Event::Clicked, &CI2CForm::OnBusScan},
    {kIdBaudrate, ui::Event::SelChange, &CI2CForm::OnBusSpeed},
    {kIdMcuI2c, ui::Event::Clicked, &CI2CForm::OnBusSpeed},
    {kIdFpgaI2c, ui::Event::Clicked, &CI2CForm::OnBusSpeed},
    {kIdReadArray, ui::Event::Clicked, &CI2CForm::OnReadArray},
    {kIdWriteBuffer, ui::Event::Clicked, &CI2CForm::OnWriteBuffer},
};

CI2CForm::CI2CForm(core::IDeviceLink& link) : CPageForm(kTemplate, link)
{
    UseDataView(kIdDataView);
}

void CI2CForm::ConnectMessageMap()
{
    ConnectMap<CI2CForm>(this, kMessageMap);
}

bool CI2CForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    Window().SetText(kIdByteCount, u"2");
    Window().SetText(kIdSlaveAddress, u"0x5D");
    Window().SetText(kIdRegValue, u"0x00");
    Window().SetText(kIdRegAddressSize, u"1");
    Window().SetText(kIdRegAddress, u"0x00");
    Window().SetChecked(kIdMcuI2c, true);
    Window().SetChecked(kIdFpgaI2c, false);
    for (const char16_t* speed : {u"100kHz", u"400kHz", u"1MHz"})
        Window().AddItem(kIdBaudrate, speed, 0);
    Window().SetCurrentIndex(kIdBaudrate, 0);
    // The adapter keeps its bus speed until the operator picks one: nothing is sent here.
    return true;
}

int32_t CI2CForm::Bus() const
{
    return Window().Checked(kIdMcuI2c) ? 1 : 2;
}

core::I2cTarget CI2CForm::ReadTarget() const
{
    core::I2cTarget target;
    target.addressSize = ReadNumberField(kIdRegAddressSize);
    target.address = ReadNumberField(kIdRegAddress);
    target.slave = ReadNumberField(kIdSlaveAddress) & 0xFFFFu;
    target.bus = Bus();
    return target;
}

void CI2CForm::OnReadReg()
{
    const auto read = core::I2cReadRegister(Link(), ReadTarget());
    // Anything but the one byte asked for is not a register value; the field keeps its text.
    if (!ShowFailures(this, read) || !read.value)
        return;
    Window().SetText(kIdRegValue, HexText(*read.value));
}

void CI2CForm::OnWriteReg()
{
    const core::I2cTarget target = ReadTarget();
    const uint32_t value = ReadNumberField(kIdRegValue);
    ShowFailures(this, core::I2cWriteRegister(Link(), target, value));
}

void CI2CForm::OnReadArray()
{
    const core::I2cTarget target = ReadTarget();
    const uint32_t count = ReadNumberField(kIdByteCount);
    const auto read = core::I2cReadArray(Link(), target, count);
    if (!ShowFailures(this, read))
        return;
    // The adapter may return fewer or more bytes than asked for: show what came.
    DataView(kIdDataView)->ShowHexDump(read.value.data(), static_cast<uint32_t>(read.value.size()));
}

void CI2CForm::OnWriteBuffer()
{
    // The buffer write follows the address write whatever became of it: each failure is
    // reported on its own, so a dead link shows "MERAKO not responding" once per command.
    const core::I2cTarget target = ReadTarget();
    const uint32_t count = ReadNumberField(kIdByteCount);
    ShowFailures(this, core::I2cWriteBuffer(Link(), target, count));
}

void CI2CForm::OnBusScan()
{
    const auto found = core::I2cScan(Link(), Bus());
    if (!ShowFailures(this, found))
        return;
    DataView(kIdDataView)
        ->ShowHexDump(found.value.data(), static_cast<uint32_t>(found.value.size()));
}

void CI2CForm::OnBusSpeed()
{
    // A radio button is already checked when its click arrives, so the speed goes to the bus
    // just chosen; the index of the list item is what the adapter takes, not a frequency.
    const int32_t speedIndex = Window().CurrentIndex(kIdBaudrate);
    ShowFailures(this, core::I2cSetSpeed(Link(), Bus(), speedIndex));
}

} // namespace pages
