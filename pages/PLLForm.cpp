#include "pages/PLLForm.h"

#include <vector>

#include "device/Commands.h"
#include "device/Exchange.h"
#include "device/NumberRule.h"
#include "res/Templates.h"
#include "ui/MessageBox.h"

namespace pages {

const ui::MessageEntry<CPLLForm> CPLLForm::kMessageMap[] = {
    {kIdSet, ui::Event::Clicked, &CPLLForm::OnSetFrequency},
    {kIdGet, ui::Event::Clicked, &CPLLForm::OnGetFrequency},
};

CPLLForm::CPLLForm(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdPllForm), link)
{
}

void CPLLForm::ConnectMessageMap()
{
    ConnectMap<CPLLForm>(this, kMessageMap);
}

bool CPLLForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    // The operator sees the adapter's frequency without asking for it.
    ReadFrequency();
    return true;
}

void CPLLForm::OnGetFrequency()
{
    ReadFrequency();
}

void CPLLForm::ReadFrequency()
{
    device::CAnswerBuffer answer;
    if (!device::SendDeviceCommand(Link(), this, device::cmd::PllGetFreq(), answer))
        return;
    uint32_t hertz = 0;
    if (device::AnswerHasData(answer.Text())) {
        const std::vector<uint32_t> values = device::ParseAnswerValues(answer.Text());
        hertz = values.empty() ? 0 : values.front();
    } else {
        ui::ErrorBox(this, QStringLiteral("MERAKO cannot get PLL frequency"));
    }
    SetDlgItemText(kIdFrequency, device::KilohertzText(hertz));
}

void CPLLForm::OnSetFrequency()
{
    device::CAnswerBuffer answer;
    const int32_t hertz = device::HertzFromKilohertzText(GetDlgItemText(kIdFrequency));
    device::SendDeviceCommand(Link(), this, device::cmd::PllSetFreq(hertz), answer);
}

} // namespace pages
