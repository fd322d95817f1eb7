// The Memory page: the memory buffer as a hex dump, dumped into and restored from files.
#include "res/MemoryTemplate.h"

namespace res {

using namespace ui;
using namespace ui::style;

namespace {

using enum sdram_form::Id;

// Rows are not in screen order: the size label follows its field, and the Control box follows
// controls it surrounds. The hex view ends at 14 + 281 = 295, four units before that box, and both
// end at 197 down, so resize them together.
constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "Memory buffer (SDRAM)", 7, 7, 444, 198, 0},
    {kNoId, Kind::Label, "Hex dump:", 14, 20, 36, 8, 0},
    {kIdHexView, Kind::Edit, "", 14, 33, 281, 164,
     kBorder | kVScroll | kAutoVScroll | kAutoHScroll | kMultiLine | kTabStop},
    {kIdReadMem, Kind::PushButton, "Read mem (Dump)", 373, 57, 68, 14, kTabStop},
    {kIdSize, Kind::Edit, "", 307, 58, 61, 14, kBorder | kAutoHScroll | kTabStop},
    {kNoId, Kind::Label, "Size (in bytes):", 307, 44, 49, 8, 0},
    {kNoId, Kind::GroupBox, "Control", 299, 30, 149, 167, 0},
    {kIdDumpIntoFile, Kind::PushButton, "Dump into file", 374, 76, 68, 14, kTabStop},
    {kIdRestoreFromFile, Kind::PushButton, "Restore from file", 374, 96, 68, 14, kTabStop},
};

} // namespace

// The outer box plus a margin of 7 on each side fills the page: 444 + 14 = 458 and 198 + 14 = 212.
const DialogTemplate kMemoryTemplate = {133, "", 458, 212, kControls};

} // namespace res
