// PLL page: the PLL output frequency in kilohertz.
#include "pages/PLLForm.h"

#include "core/Exchange.h"
#include "core/NumberRule.h"
#include "core/Operations.h"
#include "core/TypedText.h"

namespace pages {

// The page's template: its controls in dialog units, in tab order.
namespace {
namespace layout {

using namespace ui;
using namespace ui::style;
using enum CPLLForm::Id;

constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "PLL settings", 7, 7, 190, 175, 0},
    {kNoId, Kind::Label, "PLL frequency (kHz):", 15, 23, 68, 8, 0},
    {kIdFrequency, Kind::Edit, "", 15, 36, 160, 14, kBorder | kAutoHScroll | kTabStop},
    {kIdSet, Kind::PushButton, "Set frequency", 15, 58, 88, 14, kTabStop},
    {kIdGet, Kind::PushButton, "Get frequency", 15, 78, 88, 14, kTabStop},
    {kNoId, Kind::Label, "Allowed frequency range: 10MHz ... 810MHz", 17, 102, 171, 38, 0},
};

} // namespace layout
} // namespace

const ui::DialogTemplate CPLLForm::kTemplate = {139, "", 458, 212, layout::kControls};

const ui::MessageEntry<CPLLForm> CPLLForm::kMessageMap[] = {
    {kIdSet, ui::Event::Clicked, &CPLLForm::OnSetFrequency},
    {kIdGet, ui::Event::Clicked, &CPLLForm::OnGetFrequency},
};

CPLLForm::CPLLForm(core::IDeviceLink& link) : CPageForm(kTemplate, link)
{
}

void CPLLForm::ConnectMessageMap()
{
    ConnectMap<CPLLForm>(this, kMessageMap);
}

bool CPLLForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    // The operator sees the adapter's frequency without asking for it.
    ReadFrequency();
    return true;
}

void CPLLForm::OnGetFrequency()
{
    ReadFrequency();
}

void CPLLForm::ReadFrequency()
{
    const auto read = core::PllGet(Link());
    ShowFailures(this, read);
    // A refused read still shows its frequency, 0; a failed exchange leaves the field.
    if (read.ok || read.messages.front() != core::kNotResponding)
        Window().SetText(kIdFrequency, core::FromLatin1(core::KilohertzText(read.value)));
}

void CPLLForm::OnSetFrequency()
{
    const int32_t hertz = core::HertzFromKilohertzText(Window().Text(kIdFrequency));
    ShowFailures(this, core::PllSet(Link(), hertz));
}

} // namespace pages
