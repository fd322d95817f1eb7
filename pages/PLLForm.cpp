#include "pages/PLLForm.h"

#include "core/Exchange.h"
#include "core/NumberRule.h"
#include "core/Operations.h"
#include "core/TypedText.h"

namespace pages {

const ui::MessageEntry<CPLLForm> CPLLForm::kMessageMap[] = {
    {kIdSet, ui::Event::Clicked, &CPLLForm::OnSetFrequency},
    {kIdGet, ui::Event::Clicked, &CPLLForm::OnGetFrequency},
};

CPLLForm::CPLLForm(core::IDeviceLink& link) : CPageForm(res::kPllTemplate, link)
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
    const auto read = core::PllGet(Link());
    ShowFailures(this, read);
    // A refused read still shows its frequency, 0; a failed exchange leaves the field.
    if (read.ok || read.messages.front() != core::kNotResponding)
        Window().SetText(kIdFrequency, core::FromLatin1(core::KilohertzText(read.value)));
}

void CPLLForm::OnSetFrequency()
{
    const int32_t hertz = core::HertzFromKilohertzText(Window().Text(kIdFrequency));
    ShowFailures(this, core::PllSet(Link(), hertz));
}

} // namespace pages
