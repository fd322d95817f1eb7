/*
 * Keeps a wait cursor object alive for the length of each call.
 */
#include "app/WaitingDeviceLink.h"

#include "ui/WaitCursor.h"

namespace app {

int32_t CWaitingDeviceLink::Around(const core::CDeviceCall& call)
{
    ui::CWaitCursor wait;
    return call();
}

} // namespace app
