// The main window and the About box.
#include "res/Templates.h"

namespace res {

using namespace ui;
using namespace ui::style;

namespace {

using enum main_dialog::Id;

// The link and library captions are empty here because their text is known only at run time. Their
// IDs stay qualified with about_box, since only main_dialog's names are taken into scope.
constexpr ControlTemplate kAboutControls[] = {
    {kNoId, Kind::Icon, "", 14, 14, 20, 20, 0},
    {kNoId, Kind::Label, "MERAKO Application", 42, 14, 114, 8, 0},
    {about_box::kIdLink, Kind::Label, "", 42, 25, 114, 14, 0},
    {about_box::kIdLibrary, Kind::Label, "", 42, 39, 114, 26, 0},
    {kIdOk, Kind::PushButton, "OK", 113, 67, 50, 14, kTabStop | kGroup | kDefault},
};

// A margin of 7 on each side gives the window's size: 521 + 14 = 535 and 233 + 14 = 247.
constexpr ControlTemplate kMainControls[] = {
    {kIdTabControl, Kind::Custom, "", 7, 7, 521, 233, 0},
};

} // namespace

const DialogTemplate kAboutTemplate = {kIdAboutBox, "About MERAKO_App", 170, 88, kAboutControls};
const DialogTemplate kMainTemplate = {kIdMainDialog, "MERAKO - Application", 535, 247,
                                      kMainControls};

} // namespace res
