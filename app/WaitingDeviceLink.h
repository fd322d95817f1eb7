#pragma once

#include "core/ForwardingDeviceLink.h"

namespace app {

// Shows the wait cursor while each call of the wrapped link is under way: every call blocks
// the panel until the adapter has answered.
class CWaitingDeviceLink final : public core::CForwardingDeviceLink {
public:
    using CForwardingDeviceLink::CForwardingDeviceLink;

protected:
    int32_t Around(const core::CDeviceCall& call) override;
};

} // namespace app
