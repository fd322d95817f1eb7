#include "pages/GeneralForm.h"

#include "core/Operations.h"
#include "core/TypedText.h"

namespace pages {

namespace {

// Each voltage button and the level it switches to.
constexpr struct {
    int id;
    core::Voltage voltage;
} kVoltageButtons[] = {
    {CGeneralForm::kIdVoltageOff, core::Voltage::Off},
    {CGeneralForm::kIdVoltage3V3, core::Voltage::V3_3},
    {CGeneralForm::kIdVoltage2V5, core::Voltage::V2_5},
    {CGeneralForm::kIdVoltage1V8, core::Voltage::V1_8},
};

} // namespace

const ui::MessageEntry<CGeneralForm> CGeneralForm::kMessageMap[] = {
    {kIdSend, ui::Event::Clicked, &CGeneralForm::OnSendCommand},
    {kIdVoltageOff, ui::Event::Clicked, &CGeneralForm::OnVoltageOff},
    {kIdVoltage3V3, ui::Event::Clicked, &CGeneralForm::OnVoltage3V3},
    {kIdVoltage2V5, ui::Event::Clicked, &CGeneralForm::OnVoltage2V5},
    {kIdVoltage1V8, ui::Event::Clicked, &CGeneralForm::OnVoltage1V8},
};

CGeneralForm::CGeneralForm(core::IDeviceLink& link) : CPageForm(res::kGeneralTemplate, link)
{
}

void CGeneralForm::ConnectMessageMap()
{
    ConnectMap<CGeneralForm>(this, kMessageMap);
}

bool CGeneralForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    Window().SetText(kIdCommand, u"hello");
    return true;
}

void CGeneralForm::OnSendCommand()
{
    // The operator's text goes out exactly as typed: no trimming, and a "%" is just a character.
    const auto sent = core::SendRaw(Link(), core::ToCommandBytes(Window().Text(kIdCommand)));
    if (!ShowFailures(this, sent))
        return;
    Window().SetText(kIdResponse, core::FromLatin1(sent.value));
}

void CGeneralForm::OnVoltage(int button)
{
    for (const auto& entry : kVoltageButtons)
        if (entry.id == button)
            ShowFailures(this, core::SetVoltage(Link(), entry.voltage));
}
void CGeneralForm::OnVoltageOff()
{
    OnVoltage(kIdVoltageOff);
}
void CGeneralForm::OnVoltage3V3()
{
    OnVoltage(kIdVoltage3V3);
}
void CGeneralForm::OnVoltage2V5()
{
    OnVoltage(kIdVoltage2V5);
}
void CGeneralForm::OnVoltage1V8()
{
    OnVoltage(kIdVoltage1V8);
}

} // namespace pages
