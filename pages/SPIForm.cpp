#include "pages/SPIForm.h"

#include "core/Operations.h"

namespace pages {

const ui::MessageEntry<CSPIForm> CSPIForm::kMessageMap[] = {
    {kIdReadArray, ui::Event::Clicked, &CSPIForm::OnReadArray},
    {kIdConfigure, ui::Event::Clicked, &CSPIForm::OnConfigure},
};

CSPIForm::CSPIForm(core::IDeviceLink& link) : CPageForm(res::kSpiTemplate, link)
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
