// MDIO page: read and write one PHY register.
#include "res/MdioTemplate.h"

namespace res {

using namespace ui;
using namespace ui::style;

namespace {

using enum mdio_form::Id;

// Shared by the three number fields: kAutoHScroll lets an entry longer than the box scroll
// sideways.
constexpr unsigned kField = kBorder | kTabStop | kAutoHScroll;

// Each caption stands above its field, so the two move together: the PHY address label at 25 is 8
// high and ends at 33, three units above the field at 36. Both buttons sit in a second column at
// 139, clear of the fields, which end at 21 + 75 = 96.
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

} // namespace

const DialogTemplate kMdioTemplate = {138, "", 458, 212, kControls};

} // namespace res
