#pragma once

#include <memory>

#include <cstdint>

#include "pages/PageForm.h"

namespace pages {

// The Memory page: the adapter's memory buffer as a hex dump, saved to and restored from files.
class CSDRAMForm final : public CPageForm {
public:
    // The page's controls, by their IDs in its template.
    enum Id : int {
        kIdHexView = 1005,
        kIdReadMem = 1006,
        kIdSize = 1007,
        kIdRestoreFromFile = 1009,
        kIdDumpIntoFile = 1053,
    };

    // The page's dialog template (SDRAMForm.cpp).
    static const ui::DialogTemplate kTemplate;

    explicit CSDRAMForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

protected:
    void ConnectMessageMap() override;

private:
    // The first size bytes of the adapter's memory in a block of their own; null when no block
    // can be had (silently) or the adapter does not answer (reported).
    std::unique_ptr<uint8_t[]> ReadDeviceMemory(uint32_t size);
    void OnReadMem();
    void OnDumpIntoFile();
    void OnRestoreFromFile();

    static const ui::MessageEntry<CSDRAMForm> kMessageMap[];
};

} // namespace pages
