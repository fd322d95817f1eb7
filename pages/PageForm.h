#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/DeviceLink.h"
#include "core/Operations.h"
#include "ui/Dialog.h"

namespace pages {

// Shows each failure message of an outcome in an error box (title "Error", warning icon), in
// order; a quiet failure shows nothing. True when the operation succeeded.
bool ShowFailures(ui::Owner owner, const core::Outcome& outcome);

// The text of a core message, which is ASCII or UTF-8.
std::u16string Text(std::string_view message);

// A register value as the pages show it: "0x" and upper-case hexadecimal digits, no padding.
std::u16string HexText(uint32_t value);

// The base of every page: a modeless child dialog built from its own template, owned and shown
// by the page tab control. Enter and Escape do nothing inside a page.
class CPageForm : public ui::CDialogBase {
public:
    CPageForm(const ui::DialogTemplate& dialogTemplate, core::IDeviceLink& link);

    void OnOK() override {}
    void OnCancel() override {}

protected:
    core::IDeviceLink& Link() { return m_link; }

    // The whole current text of an input field read by the number rule as an unsigned
    // 32-bit number; bad text gives what the rule gives and is never reported.
    uint32_t ReadNumberField(int id) const;

private:
    core::IDeviceLink& m_link;
};

} // namespace pages
