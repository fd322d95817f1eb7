#pragma once

#include "pages/PageForm.h"

namespace pages {

// The SPI page: configures SPI bus 1 and reads bytes from it.
class CSPIForm final : public CPageForm {
public:
    // The page's controls, by their IDs in its template.
    enum Id : int {
        kIdReadArray = 1040,
        kIdDataView = 1041,
        kIdConfigure = 1042,
        kIdNcsPolarity = 1043,
        kIdClkPolarity = 1044,
        kIdClkPhase = 1045,
        kIdFirstBit = 1046,
        kIdClkFreq = 1047,
        kIdSize = 1048,
        kIdTxFill = 1049,
    };

    // The page's dialog template (SPIForm.cpp).
    static const ui::DialogTemplate kTemplate;

    explicit CSPIForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

protected:
    void ConnectMessageMap() override;

private:
    void OnReadArray();
    void OnConfigure();

    // The position of the selected item of a list: what the adapter takes for that setting.
    int32_t Position(int id) const;

    static const ui::MessageEntry<CSPIForm> kMessageMap[];
};

} // namespace pages
