#pragma once

#include <memory>

#include <cstdint>

#include "pages/PageForm.h"
#include "res/MemoryTemplate.h"

namespace pages {

// The Memory page: the adapter's memory buffer as a hex dump, saved to and restored from files.
class CSDRAMForm final : public CPageForm {
public:
    explicit CSDRAMForm(core::IDeviceLink& link);

    bool OnInitDialog() override;

    using enum res::sdram_form::Id;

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
