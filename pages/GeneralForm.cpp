#include "pages/GeneralForm.h"

#include "device/Commands.h"
#include "device/Exchange.h"
#include "res/Templates.h"

namespace pages {

const ui::MessageEntry<CGeneralForm> CGeneralForm::kMessageMap[] = {
    {kIdSend, ui::Event::Clicked, &CGeneralForm::OnSendCommand},
    {kIdVoltageOff, ui::Event::Clicked, &CGeneralForm::OnVoltageOff},
    {kIdVoltage3V3, ui::Event::Clicked, &CGeneralForm::OnVoltage3V3},
    {kIdVoltage2V5, ui::Event::Clicked, &CGeneralForm::OnVoltage2V5},
    {kIdVoltage1V8, ui::Event::Clicked, &CGeneralForm::OnVoltage1V8},
};

CGeneralForm::CGeneralForm(device::IDeviceLink& link)
    : CPageForm(res::Template(res::kIdGeneralForm), link)
{
}

void CGeneralForm::ConnectMessageMap()
{
    ConnectMap<CGeneralForm>(this, kMessageMap);
}

bool CGeneralForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    SetDlgItemText(kIdCommand, QStringLiteral("hello"));
    return true;
}

void CGeneralForm::OnSendCommand()
{
    device::CAnswerBuffer answer;
    // The operator's text goes out exactly as typed: no trimming, and a "%" is just a character.
    const QString command = device::cmd::Raw(GetDlgItemText(kIdCommand));
    if (!device::SendDeviceCommand(Link(), this, command, answer))
        return;
    const std::string_view text = answer.Text();
    SetDlgItemText(kIdResponse,
                   QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

void CGeneralForm::ReportVoltage(int32_t result)
{
    if (result == 0)
        device::ShowNotResponding(this);
}

void CGeneralForm::OnVoltageOff()
{
    ReportVoltage(Link().SetExternalPowerLevel_Off());
}
void CGeneralForm::OnVoltage3V3()
{
    ReportVoltage(Link().SetExternalPowerLevel_3V3());
}
void CGeneralForm::OnVoltage2V5()
{
    ReportVoltage(Link().SetExternalPowerLevel_2V5());
}
void CGeneralForm::OnVoltage1V8()
{
    ReportVoltage(Link().SetExternalPowerLevel_1V8());
}

} // namespace pages
