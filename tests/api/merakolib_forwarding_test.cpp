// Our MERAKOLIB in front of a maker's library: with MERAKO_DEVICE=lib:PATH each of the nine
// calls goes on to the stand-in maker's library (its own log shows them), a library that is no
// adapter leaves the device closed, and our own library is refused rather than called in a loop.
// And the other way round: the stand-in, under our library's name on LD_LIBRARY_PATH, serves a
// program linked against ours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "merakolib.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const fs::path kMakerDir = MERAKO_MAKER_DIR;
const fs::path kStandIn = kMakerDir / "libmakerstandin.so";
constexpr uint32_t kMakerMemory = 4u * 1024u * 1024u;

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

fs::path TestFile(const std::string& suffix)
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return fs::temp_directory_path() /
           ("merakolib-fwd-" + std::to_string(getpid()) + "-" + info->name() + suffix);
}

Strings ReadLines(const fs::path& path)
{
    Strings lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The stand-in's record of the calls it took, in a file of the test's own.
class MakerLog {
public:
    MakerLog() : m_path(TestFile(".maker")), m_env("MERAKO_MAKER_LOG", m_path.string())
    {
        fs::remove(m_path);
    }
    ~MakerLog() { fs::remove(m_path); }
    const fs::path& Path() const { return m_path; }
    Strings Lines() const { return ReadLines(m_path); }

private:
    fs::path m_path;
    ScopedEnv m_env;
};

std::string Send(const char* command)
{
    char answer[1024] = {};
    if (MERAKO_SendCommand(command, answer, static_cast<int32_t>(sizeof answer)) != 1)
        return "(failed)";
    return answer;
}

TEST(MerakolibForwarding, EachOfTheNineCallsReachesTheMakersLibrary)
{
    MakerLog log;
    ScopedEnv device("MERAKO_DEVICE", "lib:" + kStandIn.string());
    ASSERT_NE(MERAKO_OpenDevice(), 0);
    // The maker's adapter answers, with its own PLL and PHY.
    EXPECT_EQ(Send("pll getfreq\r\n"), "OK,25000000\r\n");
    EXPECT_EQ(Send("mdio read 3,2\r\n"), "OK,27408\r\n");
    // The buffer moves both ways; the maker's 4 MiB bound is its own.
    std::vector<unsigned char> data(4 + 128, 0);
    std::memcpy(data.data(), "\x01\x02\x03\x04", 4);
    EXPECT_EQ(MERAKO_PutBuffer(data.data(), 4), 1);
    std::vector<unsigned char> back(kMakerMemory + 1, 0xEE);
    EXPECT_EQ(MERAKO_GetBuffer(back.data(), 4), 1);
    EXPECT_EQ(std::vector<unsigned char>(back.begin(), back.begin() + 4),
              std::vector<unsigned char>(data.begin(), data.begin() + 4));
    EXPECT_NE(MERAKO_GetBuffer(back.data(), kMakerMemory + 1), 1);
    EXPECT_NE(MERAKO_SetExternalPowerLevel_Off(), 0);
    EXPECT_NE(MERAKO_SetExternalPowerLevel_3V3(), 0);
    EXPECT_NE(MERAKO_SetExternalPowerLevel_2V5(), 0);
    EXPECT_NE(MERAKO_SetExternalPowerLevel_1V8(), 0);
    MERAKO_CloseDevice();
    EXPECT_EQ(
        log.Lines(),
        (Strings{"OpenDevice", "SendCommand pll getfreq", "SendCommand mdio read 3,2",
                 "PutBuffer 4", "GetBuffer 4", "GetBuffer " + std::to_string(kMakerMemory + 1),
                 "SetExternalPowerLevel_Off", "SetExternalPowerLevel_3V3",
                 "SetExternalPowerLevel_2V5", "SetExternalPowerLevel_1V8", "CloseDevice"}));
}

// A library that is no adapter, or is ours under any name: the device stays closed, at once.
TEST(MerakolibForwarding, NoAdapterBehindTheLibraryLeavesTheDeviceClosed)
{
    const fs::path copy = TestFile("-libvendor.so");
    fs::copy_file(MERAKO_OWN_LIBRARY, copy, fs::copy_options::overwrite_existing);
    const struct {
        std::string device;
        const char* fault; // MERAKO_MAKER_FAULT
    } cases[] = {
        {"lib:" + kStandIn.string(), "noadapter"},
        {"lib:" + (kMakerDir / "libmakerstandin-nosend.so").string(), ""},
        {"lib:" + (kMakerDir / "not-a-library.so").string(), ""},
        {"lib:/nonexistent/libnothing.so", ""},
        // Our own library would call itself for every call, for ever.
        {std::string("lib:") + MERAKO_OWN_LIBRARY, ""},
        {"lib:" + copy.string(), ""},
    };
    for (const auto& c : cases) {
        ScopedEnv device("MERAKO_DEVICE", c.device);
        ScopedEnv fault("MERAKO_MAKER_FAULT", c.fault);
        EXPECT_EQ(MERAKO_OpenDevice(), 0) << c.device;
        char answer[64] = {};
        EXPECT_NE(MERAKO_SendCommand("hello\r\n", answer, sizeof answer), 1) << c.device;
        MERAKO_CloseDevice();
    }
    fs::remove(copy);
    // The maker's library works again once it finds its adapter.
    ScopedEnv device("MERAKO_DEVICE", "lib:" + kStandIn.string());
    ASSERT_NE(MERAKO_OpenDevice(), 0);
    EXPECT_EQ(Send("hello\r\n").rfind("OK,", 0), 0u);
    MERAKO_CloseDevice();
}

// A program linked against libMERAKOLIB.so.1 runs on the stand-in put in its place.
TEST(MerakolibDropIn, AProgramLinkedToOursRunsOnTheMakersLibrary)
{
    MakerLog log;
    const std::string command = "LD_LIBRARY_PATH='" + (kMakerDir / "dropin").string() + "' '" +
                                MERAKO_RIG + "' >'" + TestFile(".out").string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    const std::string output = [&] {
        std::ifstream in(TestFile(".out"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    fs::remove(TestFile(".out"));
    ASSERT_TRUE(WIFEXITED(raw)) << output;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << output;
    EXPECT_EQ(log.Lines(), (Strings{"OpenDevice", "SendCommand hello", "CloseDevice"}));
}

} // namespace
