#include "cli/OpenOnUse.h"

#include <string>

#include "cli/Context.h"
#include "core/Fields.h"

namespace cli {

COpenOnUse::~COpenOnUse()
{
    if (m_open)
        Inner().CloseDevice();
}

void COpenOnUse::Open()
{
    if (!m_open) {
        if (m_warn) {
            std::fprintf(m_err, "merako: %s\n",
                         std::string(core::field::text::kNoAdapterChosen).c_str());
            m_warn = false;
        }
        if (Inner().OpenDevice() == 0) {
            // A string that names no adapter at all is bad input, not a missing device.
            if (m_handle.Unparsable())
                throw UsageError{m_handle.Cause()};
            throw DeviceMissing{};
        }
        m_open = true;
    }
}

} // namespace cli
