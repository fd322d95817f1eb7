// The main window and the About box.
#include "app/ShellTemplates.h"

namespace app {

namespace {

// The templates' own resource numbers.
enum : int {
    kIdAboutBox = 100,
    kIdMainDialog = 102,
};

namespace layout {

using namespace ui;
using namespace ui::style;

// The rows follow one another downwards: the link label ends at 25 + 14 = 39, where the library
// label starts, and that ends at 65, just above the button at 67.
constexpr ControlTemplate kAboutControls[] = {
    {kNoId, Kind::Icon, "", 14, 14, 20, 20, 0},
    {kNoId, Kind::Label, "MERAKO Application", 42, 14, 114, 8, 0},
    {about_box::kIdLink, Kind::Label, "", 42, 25, 114, 14, 0},
    {about_box::kIdLibrary, Kind::Label, "", 42, 39, 114, 26, 0},
    {kIdOk, Kind::PushButton, "OK", 113, 67, 50, 14, kTabStop | kGroup | kDefault},
};

// The strip leaves a margin of 7 on each side of the 535 by 247 window: 7 + 521 + 7 and 7 + 233 +
// 7.
constexpr ControlTemplate kMainControls[] = {
    {main_dialog::kIdTabControl, Kind::Custom, "", 7, 7, 521, 233, 0},
};

} // namespace layout
} // namespace

const ui::DialogTemplate kAboutTemplate = {kIdAboutBox, "About MERAKO_App", 170, 88,
                                           layout::kAboutControls};
const ui::DialogTemplate kMainTemplate = {kIdMainDialog, "MERAKO - Application", 535, 247,
                                          layout::kMainControls};

} // namespace app
