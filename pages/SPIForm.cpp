// SPI page.
#include "pages/SPIForm.h"

#include "core/Operations.h"

namespace pages {

// The page's template: its controls in dialog units, in tab order.
namespace {
namespace layout {

using namespace ui;
using namespace ui::style;
using enum CSPIForm::Id;

constexpr unsigned kField = kBorder | kTabStop | kAutoHScroll;
constexpr unsigned kList = kVScroll | kTabStop;

// Labels that only just held their caption in the face the page was laid out for are a few
// units wider, so that a substituted face with slightly wider letters cannot push a word of the
// caption onto a second, hidden line. No label reaches its neighbour.
constexpr ControlTemplate kControls[] = {
    {kIdReadArray, Kind::PushButton, "Read array", 301, 141, 63, 14, kTabStop},
    {kNoId, Kind::Label, "Data view:", 14, 20, 40, 8, 0},
    {kIdDataView, Kind::Edit, "", 14, 33, 266, 164,
     kMultiLine | kAutoVScroll | kAutoHScroll | kVScroll | kBorder | kTabStop},
    {kNoId, Kind::GroupBox, "SPI operations", 7, 7, 498, 198, 0},
    {kNoId, Kind::GroupBox, "Commands", 294, 126, 203, 71, 0},
    {kNoId, Kind::GroupBox, "Control", 294, 14, 203, 109, 0},
    {kNoId, Kind::Label, "nCS polarity:", 301, 25, 46, 8, 0},
    {kIdNcsPolarity, Kind::DropList, "", 300, 36, 48, 14, kList},
    {kNoId, Kind::Label, "CLK polarity:", 356, 25, 46, 8, 0},
    {kIdClkPolarity, Kind::DropList, "", 355, 36, 48, 14, kList},
    {kNoId, Kind::Label, "CLK phase:", 414, 25, 41, 8, 0},
    {kIdClkPhase, Kind::DropList, "", 412, 36, 48, 14, kList},
    {kNoId, Kind::Label, "First bit:", 301, 52, 32, 8, 0},
    {kIdFirstBit, Kind::DropList, "", 300, 63, 48, 14, kList},
    {kNoId, Kind::Label, "CLK freq (kHz):", 356, 52, 54, 8, 0},
    {kIdClkFreq, Kind::Edit, "", 355, 62, 49, 14, kField},
    {kIdConfigure, Kind::PushButton, "SPI configure", 411, 60, 66, 16, kTabStop},
    {kIdSize, Kind::Edit, "", 300, 91, 57, 14, kField},
    {kNoId, Kind::Label, "Size (in bytes):", 302, 80, 53, 8, 0},
    {kNoId, Kind::Label, "TX fill value:", 364, 80, 44, 8, 0},
    {kIdTxFill, Kind::Edit, "", 363, 91, 41, 14, kField},
};

} // namespace layout
} // namespace

const ui::DialogTemplate CSPIForm::kTemplate = {136, "", 513, 212, layout::kControls};

const ui::MessageEntry<CSPIForm> CSPIForm::kMessageMap[] = {
    {kIdReadArray, ui::Event::Clicked, &CSPIForm::OnReadArray},
    {kIdConfigure, ui::Event::Clicked, &CSPIForm::OnConfigure},
};

CSPIForm::CSPIForm(core::IDeviceLink& link) : CPageForm(kTemplate, link)
{
    UseDataView(kIdDataView);
}

void CSPIForm::ConnectMessageMap()
{
    ConnectMap<CSPIForm>(this, kMessageMap);
}

bool CSPIForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    const struct {
        int id;
        const char16_t* first;
        const char16_t* second;
    } lists[] = {
        {kIdNcsPolarity, u"Low", u"High"},
        {kIdClkPolarity, u"Low", u"High"},
        {kIdClkPhase, u"1st edge", u"2nd edge"},
        {kIdFirstBit, u"MSB", u"LSB"},
    };
    for (const auto& list : lists) {
        Window().AddItem(list.id, list.first, 0);
        Window().AddItem(list.id, list.second, 0);
        Window().SetCurrentIndex(list.id, 0);
    }
    Window().SetText(kIdClkFreq, u"1000");
    Window().SetText(kIdSize, u"128");
    // Shown for the operator only: no command carries a fill value.
    Window().SetText(kIdTxFill, u"0xFF");
    return true;
}

int32_t CSPIForm::Position(int id) const
{
    return Window().CurrentIndex(id);
}

void CSPIForm::OnConfigure()
{
    core::SpiSettings settings;
    settings.ncsPolarity = Position(kIdNcsPolarity);
    settings.clockPolarity = Position(kIdClkPolarity);
    settings.clockPhase = Position(kIdClkPhase);
    settings.firstBit = Position(kIdFirstBit);
    settings.kilohertz = ReadNumberField(kIdClkFreq);
    ShowFailures(this, core::SpiConfigure(Link(), settings));
}

void CSPIForm::OnReadArray()
{
    const auto read = core::SpiRead(Link(), ReadNumberField(kIdSize));
    if (!ShowFailures(this, read))
        return;
    // What the adapter returned is shown, whether more or fewer bytes than asked for.
    DataView(kIdDataView)->ShowHexDump(read.value.data(), static_cast<uint32_t>(read.value.size()));
}

} // namespace pages
