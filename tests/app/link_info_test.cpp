// The title and the About box go by the device library actually loaded: "(simulated adapter)"
// only where our own library runs our simulator, never for a maker's library, whatever
// MERAKO_DEVICE says.
#include <gtest/gtest.h>

#include <string>

#include "app/LinkInfo.h"
#include "core/DeviceLink.h"
#include "core/TypedText.h"
#include "platform/SharedLibrary.h"

namespace {

TEST(LinkInfo, OurLibraryNamesItsLinkAndItsFile)
{
    struct Case {
        const char* device;
        bool simulated;
        std::u16string name;
    };
    const Case cases[] = {
        {"", true, u"simulated adapter"},
        {"sim", true, u"simulated adapter"},
        {"tcp:127.0.0.1:5025", false, u"tcp:127.0.0.1:5025"},
        {"serial:/dev/ttyACM0@921600", false, u"serial:/dev/ttyACM0"},
        {"lib:./maker.so", false, u"lib:./maker.so"},
    };
    for (const Case& c : cases) {
        const app::LinkInfo info =
            app::DescribeLibrary(c.device, core::CLibraryDeviceLink::Entry());
        EXPECT_EQ(info.simulated, c.simulated) << c.device;
        EXPECT_EQ(info.name, c.name) << c.device;
        EXPECT_NE(core::ToUtf8(info.library).find("MERAKOLIB"), std::string::npos) << c.device;
        EXPECT_EQ(app::MainWindowTitle(info), c.simulated
                                                  ? u"MERAKO - Application (simulated adapter)"
                                                  : u"MERAKO - Application");
    }
}

TEST(LinkInfo, AMakersLibraryMakesNoSimulatedClaim)
{
    std::string cause;
    const auto maker = platform::CSharedLibrary::Load(
        std::string(MERAKO_MAKER_DIR) + "/libmakerstandin.so", &cause);
    ASSERT_NE(maker, nullptr) << cause;
    for (const char* device : {"", "sim", "tcp:127.0.0.1:5025"}) {
        const app::LinkInfo info =
            app::DescribeLibrary(device, maker->Function("MERAKO_OpenDevice", 0));
        EXPECT_FALSE(info.simulated) << device;
        EXPECT_EQ(app::MainWindowTitle(info), u"MERAKO - Application") << device;
        EXPECT_EQ(core::ToUtf8(info.library), maker->Path()) << device;
    }
}

} // namespace
