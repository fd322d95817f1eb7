// SPI page.
#include "res/SpiTemplate.h"

namespace res {

using namespace ui;
using namespace ui::style;

namespace {

using enum spi_form::Id;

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

} // namespace

const DialogTemplate kSpiTemplate = {136, "", 513, 212, kControls};

} // namespace res
