// PLL page: the PLL output frequency in kilohertz.
#include "res/PllTemplate.h"

namespace res {

using namespace ui;
using namespace ui::style;

namespace {

using enum pll_form::Id;

// The field is in kHz but the range text is in MHz: 10MHz is entered as 10000 and 810MHz as
// 810000. The range here is only a caption; its height of 38 leaves room for it to wrap.
constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "PLL settings", 7, 7, 190, 175, 0},
    {kNoId, Kind::Label, "PLL frequency (kHz):", 15, 23, 68, 8, 0},
    {kIdFrequency, Kind::Edit, "", 15, 36, 160, 14, kBorder | kAutoHScroll | kTabStop},
    {kIdSet, Kind::PushButton, "Set frequency", 15, 58, 88, 14, kTabStop},
    {kIdGet, Kind::PushButton, "Get frequency", 15, 78, 88, 14, kTabStop},
    {kNoId, Kind::Label, "Allowed frequency range: 10MHz ... 810MHz", 17, 102, 171, 38, 0},
};

} // namespace

const DialogTemplate kPllTemplate = {139, "", 458, 212, kControls};

} // namespace res
