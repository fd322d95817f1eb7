#pragma once

#include "pages/PageForm.h"

namespace pages {

// The SPI Flash Emulator page: loads an image into the memory buffer and starts and stops the
// emulator. The image size field is its only state.
class CSPIFEmuForm final : public CPageForm {
public:
    // The page's controls, by their IDs in its template.
    enum Id : int {
        kIdImageSize = 1056,
        kIdEmulatorStart = 1058,
        kIdEmulatorStop = 1059,
        kIdLoadFirmware = 1060,
    };

    // The page's dialog template (SPIFEmuForm.cpp).
    static const ui::DialogTemplate kTemplate;

    explicit CSPIFEmuForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

protected:
    void ConnectMessageMap() override;

private:
    void OnEmulatorStart();
    void OnEmulatorStop();
    void OnLoadFirmware();

    static const ui::MessageEntry<CSPIFEmuForm> kMessageMap[];
};

} // namespace pages
