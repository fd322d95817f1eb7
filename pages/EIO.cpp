// External I/O page: one function list per external pin.
#include "pages/EIO.h"

#include <array>

#include "core/Operations.h"
#include "core/Pins.h"
#include "ui/MessageBox.h"

namespace pages {

// The page's template: its controls in dialog units, in tab order.
namespace {
namespace layout {

using namespace ui;
using namespace ui::style;
using enum CEIO::Id;

constexpr unsigned kList = kVScroll | kTabStop;

// Pin lists are reached by arithmetic, not by name: pin n must have ID kIdPinList0 + n, so pin 15
// has 1017 + 15 = 1032, directly below kIdUpdate at 1033. One more list would collide with the
// button.
constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "External I/O", 7, 7, 444, 198, 0},
    {kNoId, Kind::Label, "Pin 0:", 17, 26, 27, 8, 0},
    {kIdPinList0, Kind::DropList, "", 47, 24, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 1:", 17, 42, 27, 8, 0},
    {kIdPinList0 + 1, Kind::DropList, "", 47, 40, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 2:", 17, 58, 27, 8, 0},
    {kIdPinList0 + 2, Kind::DropList, "", 47, 56, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 3:", 17, 74, 27, 8, 0},
    {kIdPinList0 + 3, Kind::DropList, "", 47, 72, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 4:", 17, 89, 27, 8, 0},
    {kIdPinList0 + 4, Kind::DropList, "", 47, 88, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 5:", 17, 105, 27, 8, 0},
    {kIdPinList0 + 5, Kind::DropList, "", 47, 104, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 6:", 17, 121, 27, 8, 0},
    {kIdPinList0 + 6, Kind::DropList, "", 47, 120, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 7:", 17, 137, 27, 8, 0},
    {kIdPinList0 + 7, Kind::DropList, "", 47, 136, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 8:", 168, 25, 27, 8, 0},
    {kIdPinList0 + 8, Kind::DropList, "", 198, 24, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 9:", 168, 41, 27, 8, 0},
    {kIdPinList0 + 9, Kind::DropList, "", 198, 40, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 10:", 168, 57, 27, 8, 0},
    {kIdPinList0 + 10, Kind::DropList, "", 198, 56, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 11:", 168, 73, 27, 8, 0},
    {kIdPinList0 + 11, Kind::DropList, "", 198, 72, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 12:", 168, 89, 27, 8, 0},
    {kIdPinList0 + 12, Kind::DropList, "", 198, 88, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 13:", 168, 105, 27, 8, 0},
    {kIdPinList0 + 13, Kind::DropList, "", 198, 104, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 14:", 168, 121, 27, 8, 0},
    {kIdPinList0 + 14, Kind::DropList, "", 198, 120, 81, 30, kList},
    {kNoId, Kind::Label, "Pin 15:", 168, 137, 27, 8, 0},
    {kIdPinList0 + 15, Kind::DropList, "", 198, 136, 81, 30, kList},
    {kNoId, Kind::GroupBox, "Pin multiplexer", 295, 15, 148, 72, 0},
    {kIdUpdate, Kind::PushButton, "Update multiplexer", 305, 28, 123, 14, kTabStop},
};

} // namespace layout
} // namespace

const ui::DialogTemplate CEIO::kTemplate = {135, "", 458, 212, layout::kControls};

// Only the button has an entry. Choosing a function in a list sends nothing; the choice stays in
// the list until the button is clicked.
const ui::MessageEntry<CEIO> CEIO::kMessageMap[] = {
    {kIdUpdate, ui::Event::Clicked, &CEIO::OnUpdateMultiplexer},
};

CEIO::CEIO(core::IDeviceLink& link) : CPageForm(kTemplate, link)
{
}

void CEIO::ConnectMessageMap()
{
    // The map holds pointers to members of CEIO, so the class connects it itself, under its own
    // type.
    ConnectMap<CEIO>(this, kMessageMap);
}

bool CEIO::OnInitDialog()
{
    // The base class sets up first, before the lists are filled.
    CPageForm::OnInitDialog();
    for (int pin = 0; pin < core::kPinCount; ++pin) {
        const int list = kIdPinList0 + pin;
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            const char* cell = core::kPinFunctions[pin][slot];
            // An empty cell means that the pin has no function in that slot. Skipping it moves
            // later items up: with slot 1 empty, the function of slot 2 stands at position 1 but
            // still carries 2 as its item data.
            if (*cell != '\0')
                Window().AddItem(list, Text(cell), slot);
        }
        // Index 0 is a position, not a slot: it selects the pin's first named function, whichever
        // slot that came from. It is a fixed starting choice, not a setting read from the adapter.
        Window().SetCurrentIndex(list, 0);
    }
    return true;
}

void CEIO::OnUpdateMultiplexer()
{
    // All sixteen pins go out in one call, so pins the operator never touched are sent too, with
    // the function their list shows.
    std::array<int32_t, core::kPinCount> pinSlots{};
    for (int pin = 0; pin < core::kPinCount; ++pin) {
        // The adapter wants the function slot stored with the item, not its position in the
        // list: the two differ as soon as a pin lacks a function before it.
        const int list = kIdPinList0 + pin;
        pinSlots[static_cast<std::size_t>(pin)] =
            Window().ItemData(list, Window().CurrentIndex(list));
    }
    // On failure the handler ends here, so the message below appears only after a successful
    // update. The lists keep their choices either way.
    if (!ShowFailures(this, core::UpdatePinMultiplexer(Link(), pinSlots)))
        return;
    ui::MessageBox(this, Text(core::text::kPinmuxUpdated), u"Info", ui::Icon::Information);
}

} // namespace pages
