#pragma once

#include "pages/PageForm.h"

namespace pages {

// The PLL page: sets and reads the PLL frequency.
class CPLLForm final : public CPageForm {
    Q_OBJECT

public:
    explicit CPLLForm(device::IDeviceLink& link);

    bool OnInitDialog() override;

    enum : int {
        kIdFrequency = 1038,
        kIdSet = 1039,
        kIdGet = 1040,
    };

protected:
    void ConnectMessageMap() override;

private:
    void OnSetFrequency();
    void OnGetFrequency();
    void ReadFrequency();

    static const ui::MessageEntry<CPLLForm> kMessageMap[];
};

} // namespace pages
