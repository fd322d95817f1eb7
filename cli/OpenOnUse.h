#pragma once

#include <cstdint>
#include <cstdio>

#include "cli/HandleLink.h"
#include "core/ForwardingDeviceLink.h"

namespace cli {

// The adapter is opened at the first call an operation makes, so that every argument is
// checked before: bad input is reported as such even when no adapter is there. An open that
// fails is tried again at the next call, so each line of a console reports its own failure.
class COpenOnUse final : public core::CForwardingDeviceLink {
public:
    COpenOnUse(CHandleLink& inner, std::FILE* err)
        : CForwardingDeviceLink(inner), m_handle(inner), m_err(err)
    {
    }
    ~COpenOnUse() override;

    // When no adapter was chosen, the first open says so on standard error.
    void WarnWhenUnchosen(bool warn) { m_warn = warn; }

    int32_t OpenDevice() override { return Open(), 1; }
    int32_t CloseDevice() override { return 1; }

protected:
    int32_t Around(const core::CDeviceCall& call) override { return Open(), call(); }

private:
    void Open();

    CHandleLink& m_handle;
    std::FILE* m_err;
    bool m_open = false;
    bool m_warn = false;
};

} // namespace cli
