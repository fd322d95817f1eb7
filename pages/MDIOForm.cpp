// MDIO page: read and write one PHY register.
#include "pages/MDIOForm.h"

#include "core/Operations.h"

namespace pages {

// The page's template: its controls in dialog units, in tab order.
namespace {
namespace layout {

using namespace ui;
using namespace ui::style;
using enum CMDIOForm::Id;

// Style of the three edit fields; kAutoHScroll lets text longer than the box scroll sideways
// instead of stopping at its edge.
constexpr unsigned kField = kBorder | kTabStop | kAutoHScroll;

constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "MDIO interface", 7, 7, 251, 130, 0},
    {kNoId, Kind::Label, "PHY address:", 21, 25, 44, 8, kGroup},
    {kIdPhyAddress, Kind::Edit, "", 21, 36, 75, 14, kField},
    {kNoId, Kind::Label, "PHY register address:", 21, 59, 70, 8, kGroup},
    {kIdRegisterAddress, Kind::Edit, "", 21, 73, 75, 14, kField},
    {kNoId, Kind::Label, "PHY register value:", 21, 97, 62, 8, kGroup},
    {kIdRegisterValue, Kind::Edit, "", 21, 112, 75, 14, kField},
    {kIdRead, Kind::PushButton, "MDIO read", 139, 35, 101, 14, kTabStop},
    {kIdWrite, Kind::PushButton, "MDIO write", 139, 72, 101, 14, kTabStop},
};

} // namespace layout
} // namespace

const ui::DialogTemplate CMDIOForm::kTemplate = {138, "", 458, 212, layout::kControls};

// Pairs a control ID and event with its handler. A button added to the template does nothing on
// this page until it has a row here too.
const ui::MessageEntry<CMDIOForm> CMDIOForm::kMessageMap[] = {
    {kIdRead, ui::Event::Clicked, &CMDIOForm::OnMdioRead},
    {kIdWrite, ui::Event::Clicked, &CMDIOForm::OnMdioWrite},
};

CMDIOForm::CMDIOForm(core::IDeviceLink& link) : CPageForm(kTemplate, link)
{
}

void CMDIOForm::ConnectMessageMap()
{
    ConnectMap<CMDIOForm>(this, kMessageMap);
}

bool CMDIOForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    // The value field gets no default: it stays empty until a read fills it or the operator types.
    Window().SetText(kIdPhyAddress, u"0x01");
    Window().SetText(kIdRegisterAddress, u"0x00");
    return true;
}

void CMDIOForm::OnMdioRead()
{
    const auto phy = static_cast<int32_t>(ReadNumberField(kIdPhyAddress));
    // Neither number is range-checked here: 0x20 typed as an address is passed on as 32.
    const auto reg = static_cast<int32_t>(ReadNumberField(kIdRegisterAddress));
    const auto read = core::MdioRead(Link(), phy, reg);
    // After a failure the value field keeps its old text, which may belong to another register.
    if (!ShowFailures(this, read))
        return;
    // Sixteen bits give at most four digits, and HexText does not pad: 0x0140 shows as "0x140", 0
    // as "0x0".
    const uint16_t value = read.value;
    Window().SetText(kIdRegisterValue, HexText(value));
}

void CMDIOForm::OnMdioWrite()
{
    // The casts keep all 32 bits, so a field read as 4294967295 is passed on as -1.
    const auto phy = static_cast<int32_t>(ReadNumberField(kIdPhyAddress));
    const auto reg = static_cast<int32_t>(ReadNumberField(kIdRegisterAddress));
    // The value goes out whole; the adapter decides what to do with bits above 16.
    const auto value = static_cast<int32_t>(ReadNumberField(kIdRegisterValue));
    // Nothing follows a success: the field keeps the typed text, and the register is not read back
    // to confirm it.
    ShowFailures(this, core::MdioWrite(Link(), phy, reg, value));
}

} // namespace pages
