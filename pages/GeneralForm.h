#pragma once

#include "pages/PageForm.h"

namespace pages {

// The General page: a raw command console and the external I/O voltage.
class CGeneralForm final : public CPageForm {
public:
    // The page's controls, by their IDs in its template.
    enum Id : int {
        kIdCommand = 1001,
        kIdResponse = 1002,
        kIdSend = 1003,
        kIdVoltageOff = 1004,
        kIdUploadFirmware = 1005,
        kIdVoltage3V3 = 1006,
        kIdVoltage2V5 = 1007,
        kIdVoltage1V8 = 1008,
        kIdLoadDefaultFirmware = 1051,
    };

    // The page's dialog template (GeneralForm.cpp).
    static const ui::DialogTemplate kTemplate;

    explicit CGeneralForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

protected:
    void ConnectMessageMap() override;

private:
    void OnSendCommand();
    // Switches to the level of a voltage button.
    void OnVoltage(int button);
    void OnVoltageOff();
    void OnVoltage3V3();
    void OnVoltage2V5();
    void OnVoltage1V8();

    static const ui::MessageEntry<CGeneralForm> kMessageMap[];
};

} // namespace pages
