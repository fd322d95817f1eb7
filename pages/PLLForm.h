#pragma once

#include "pages/PageForm.h"

namespace pages {

// The PLL page: sets and reads the PLL frequency.
class CPLLForm final : public CPageForm {
public:
    // The page's controls, by their IDs in its template.
    enum Id : int {
        kIdFrequency = 1038,
        kIdSet = 1039,
        kIdGet = 1040,
    };

    // The page's dialog template (PLLForm.cpp).
    static const ui::DialogTemplate kTemplate;

    explicit CPLLForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

protected:
    void ConnectMessageMap() override;

private:
    void OnSetFrequency();
    void OnGetFrequency();
    void ReadFrequency();

    static const ui::MessageEntry<CPLLForm> kMessageMap[];
};

} // namespace pages
