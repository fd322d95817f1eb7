#include "pages/EIO.h"

#include <array>

#include "core/Operations.h"
#include "core/Pins.h"
#include "ui/MessageBox.h"

namespace pages {

const ui::MessageEntry<CEIO> CEIO::kMessageMap[] = {
    {kIdUpdate, ui::Event::Clicked, &CEIO::OnUpdateMultiplexer},
};

CEIO::CEIO(core::IDeviceLink& link) : CPageForm(res::kIoTemplate, link)
{
}

void CEIO::ConnectMessageMap()
{
    ConnectMap<CEIO>(this, kMessageMap);
}

bool CEIO::OnInitDialog()
{
    CPageForm::OnInitDialog();
    for (int pin = 0; pin < core::kPinCount; ++pin) {
        const int list = kIdPinList0 + pin;
        for (int slot = 0; slot < core::kSlotCount; ++slot) {
            const char* cell = core::kPinFunctions[pin][slot];
            if (*cell != '\0')
                Window().AddItem(list, Text(cell), slot);
        }
        Window().SetCurrentIndex(list, 0);
    }
    return true;
}

void CEIO::OnUpdateMultiplexer()
{
    std::array<int32_t, core::kPinCount> pinSlots{};
    for (int pin = 0; pin < core::kPinCount; ++pin) {
        // The adapter wants the function slot stored with the item, not its position in the
        // list: the two differ as soon as a pin lacks a function before it.
        const int list = kIdPinList0 + pin;
        pinSlots[static_cast<std::size_t>(pin)] =
            Window().ItemData(list, Window().CurrentIndex(list));
    }
    if (!ShowFailures(this, core::UpdatePinMultiplexer(Link(), pinSlots)))
        return;
    ui::MessageBox(this, Text(core::text::kPinmuxUpdated), u"Info", ui::Icon::Information);
}

} // namespace pages
