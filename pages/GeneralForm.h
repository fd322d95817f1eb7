#pragma once

#include "pages/PageForm.h"
#include "res/GeneralTemplate.h"

namespace pages {

// The General page: a raw command console and the external I/O voltage.
class CGeneralForm final : public CPageForm {
public:
    explicit CGeneralForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

    using enum res::general_form::Id;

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
