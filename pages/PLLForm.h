#pragma once

#include "pages/PageForm.h"
#include "res/PllTemplate.h"

namespace pages {

// The PLL page: sets and reads the PLL frequency.
class CPLLForm final : public CPageForm {
public:
    explicit CPLLForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

    using enum res::pll_form::Id;

protected:
    void ConnectMessageMap() override;

private:
    void OnSetFrequency();
    void OnGetFrequency();
    void ReadFrequency();

    static const ui::MessageEntry<CPLLForm> kMessageMap[];
};

} // namespace pages
