#include "app/LinkInfo.h"

#include "app/ShellTemplates.h"
#include "core/TypedText.h"
#include "platform/SharedLibrary.h"
#include "wire/Address.h"

namespace app {

LinkInfo DescribeDevice(const std::string& device)
{
    // The library reads MERAKO_DEVICE with the same reader, so the two never disagree.
    const auto parsed = wire::ParseDeviceChoice(device);
    if (!parsed)
        return {false, core::FromUtf8(device), {}};
    return {parsed->kind == wire::DeviceKind::Simulated,
            core::FromUtf8(wire::DescribeLink(*parsed)),
            {}};
}

LinkInfo DescribeLibrary(const std::string& device, const void* entry)
{
    if (!entry)
        return DescribeDevice(device);
    const auto module = platform::ModuleAt(entry, wire::kOwnLibraryMark);
    if (!module)
        return {false, u"device library", u""};
    if (!module->marked)
        return {false, u"maker's device library", core::FromUtf8(module->path)};
    LinkInfo info = DescribeDevice(device);
    info.library = core::FromUtf8(module->path);
    // Over a wire our library knows from the peer's hello whether merako-sim answers, and
    // keeps that where we read it without a command of our own; the link keeps its name.
    if (module->word && *module->word != 0)
        info.simulated = true;
    return info;
}

std::u16string MainWindowTitle(const LinkInfo& link)
{
    std::u16string title = core::FromUtf8(kMainTemplate.caption);
    // Nothing real answers a simulated adapter: the title says so, so that nobody takes an
    // "OK" from it for the work of the adapter on the bench.
    if (link.simulated)
        title += u" (simulated adapter)";
    return title;
}

} // namespace app
