#include "pages/SPIForm.h"

#include <QComboBox>

#include "core/Operations.h"
#include "res/Templates.h"

namespace pages {

const ui::MessageEntry<CSPIForm> CSPIForm::kMessageMap[] = {
    {kIdReadArray, ui::Event::Clicked, &CSPIForm::OnReadArray},
    {kIdConfigure, ui::Event::Clicked, &CSPIForm::OnConfigure},
};

CSPIForm::CSPIForm(core::IDeviceLink& link) : CPageForm(res::Template(res::kIdSpiForm), link)
{
    AdoptControl(kIdDataView, &m_dataView);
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
        const char* first;
        const char* second;
    } lists[] = {
        {kIdNcsPolarity, "Low", "High"},
        {kIdClkPolarity, "Low", "High"},
        {kIdClkPhase, "1st edge", "2nd edge"},
        {kIdFirstBit, "MSB", "LSB"},
    };
    for (const auto& list : lists) {
        auto* combo = Item<QComboBox>(list.id);
        combo->addItem(QString::fromLatin1(list.first));
        combo->addItem(QString::fromLatin1(list.second));
        combo->setCurrentIndex(0);
    }
    SetDlgItemText(kIdClkFreq, QStringLiteral("1000"));
    SetDlgItemText(kIdSize, QStringLiteral("128"));
    // Shown for the operator only: no command carries a fill value.
    SetDlgItemText(kIdTxFill, QStringLiteral("0xFF"));
    return true;
}

int32_t CSPIForm::Position(int id) const
{
    return Item<QComboBox>(id)->currentIndex();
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
    m_dataView.ShowHexDump(read.value.data(), static_cast<uint32_t>(read.value.size()));
}

} // namespace pages
