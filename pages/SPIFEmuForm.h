#pragma once

#include "pages/PageForm.h"
#include "res/FlashEmulatorTemplate.h"

namespace pages {

// The SPI Flash Emulator page: loads an image into the memory buffer and starts and stops the
// emulator. The image size field is its only state.
class CSPIFEmuForm final : public CPageForm {
public:
    explicit CSPIFEmuForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

    using enum res::spif_emu_form::Id;

protected:
    void ConnectMessageMap() override;

private:
    void OnEmulatorStart();
    void OnEmulatorStop();
    void OnLoadFirmware();

    static const ui::MessageEntry<CSPIFEmuForm> kMessageMap[];
};

} // namespace pages
