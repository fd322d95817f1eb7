#include "pages/SPIForm.h"

#include <QComboBox>

#include "device/Commands.h"
#include "device/Exchange.h"
#include "pages/AnswerBytes.h"
#include "res/Templates.h"
#include "ui/MessageBox.h"

namespace pages {

const ui::MessageEntry<CSPIForm> CSPIForm::kMessageMap[] = {
    {kIdReadArray, ui::Event::Clicked, &CSPIForm::OnReadArray},
    {kIdConfigure, ui::Event::Clicked, &CSPIForm::OnConfigure},
};

CSPIForm::CSPIForm(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdSpiForm), link)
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
    device::CAnswerBuffer answer;
    const int32_t ncsPolarity = Position(kIdNcsPolarity);
    const int32_t clockPolarity = Position(kIdClkPolarity);
    const int32_t clockPhase = Position(kIdClkPhase);
    const int32_t firstBit = Position(kIdFirstBit);
    // Kilohertz to hertz in 32-bit unsigned arithmetic: a product beyond 32 bits wraps and
    // goes out as the signed number of its low 32 bits.
    const uint32_t hertz = ReadNumberField(kIdClkFreq) * 1000u;

    const QString command = device::cmd::SpiConfigure(ncsPolarity, clockPolarity, clockPhase,
                                                      static_cast<int32_t>(hertz), firstBit);
    if (!device::SendDeviceCommand(Link(), this, command, answer))
        return;
    if (!device::AnswerHasOK(answer.Text()))
        ui::ErrorBox(this, QStringLiteral("MERAKO failed to set parameters of SPI bus"));
}

void CSPIForm::OnReadArray()
{
    device::CAnswerBuffer answer;
    const uint32_t size = ReadNumberField(kIdSize);
    if (!device::SendDeviceCommand(Link(), this, device::cmd::SpiRead(static_cast<int32_t>(size)),
                                   answer))
        return;
    if (!device::AnswerHasData(answer.Text())) {
        ui::ErrorBox(this, QStringLiteral("MERAKO cannot get data over SPI bus"));
        return;
    }
    // What the adapter returned is shown, whether more or fewer bytes than asked for.
    const CAnswerBytes data = AnswerBytes(answer.Text());
    m_dataView.ShowHexDump(data.bytes.data(), data.count);
}

} // namespace pages
