// The title and the About box go by the device library actually loaded: "(simulated adapter)"
// only where our own library runs our simulator, in the process or as merako-sim at the other
// end of a wire, never for a maker's library, whatever MERAKO_DEVICE says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/LibraryDeviceLink.h"
#include "app/LinkInfo.h"
#include "core/TypedText.h"
#include "platform/SharedLibrary.h"
#include "tests/lib/support/ScriptedPeer.h"
#include "tests/lib/support/SimProcess.h"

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
        const app::LinkInfo info = app::DescribeLibrary(c.device, app::CLibraryDeviceLink::Entry());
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

// Our library open on a wire: merako-sim says in its hello that it is our simulator, an
// adapter does not; the panel learns it from the library, with no command of its own.
TEST(LinkInfo, OurLibraryOverAWireSaysWhenMerakoSimAnswers)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    merakotest::CScriptedPeer adapter([](int) {});
    std::string cause;
    const auto maker = platform::CSharedLibrary::Load(
        std::string(MERAKO_MAKER_DIR) + "/libmakerstandin.so", &cause);
    ASSERT_NE(maker, nullptr) << cause;

    struct Case {
        const char* what;
        std::string device;
        bool simulated;
    };
    const Case cases[] = {
        {"merako-sim", sim.Device(), true},
        {"an adapter", adapter.Device(), false},
    };
    app::CLibraryDeviceLink link;
    for (const Case& c : cases) {
        setenv("MERAKO_DEVICE", c.device.c_str(), 1);
        ASSERT_EQ(link.OpenDevice(), 1) << c.what;
        const app::LinkInfo info = app::DescribeLibrary(c.device, app::CLibraryDeviceLink::Entry());
        EXPECT_EQ(info.simulated, c.simulated) << c.what;
        EXPECT_EQ(info.name, core::FromUtf8(c.device)) << c.what;
        EXPECT_EQ(app::MainWindowTitle(info), c.simulated
                                                  ? u"MERAKO - Application (simulated adapter)"
                                                  : u"MERAKO - Application")
            << c.what;
        // A maker's library runs no simulator of ours, whatever ours has open.
        EXPECT_FALSE(
            app::DescribeLibrary(c.device, maker->Function("MERAKO_OpenDevice", 0)).simulated)
            << c.what;
        EXPECT_EQ(link.CloseDevice(), 1) << c.what;
        // Closed, the wire names no simulator any more.
        EXPECT_FALSE(app::DescribeLibrary(c.device, app::CLibraryDeviceLink::Entry()).simulated)
            << c.what;
    }
    unsetenv("MERAKO_DEVICE");
}

} // namespace
