// merako mdio read/write --mmd as a process against a merako-sim over TCP: the MMD registers of
// the simulated PHY written and read back, as lines and as JSON, and bad values refused (2).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/lib/support/SimProcess.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& path)
{
    // A file that cannot be opened gives an empty string, so a run that left no output shows up in
    // the caller's comparison, not here.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs merako through the shell with device as its MERAKO_DEVICE and collects exit status and both
// streams. Arguments are put between single quotes without escaping, so neither they nor device
// may contain a single quote.
Outcome Merako(const std::string& device, const std::vector<std::string>& args)
{
    // The process id keeps test processes running at the same time apart; within one process each
    // run reuses the same two names, so runs must follow one another.
    const fs::path base = fs::temp_directory_path() / ("merako-mmd-" + std::to_string(getpid()));
    const char* bin = std::getenv("MERAKO_CLI_BIN");
    std::string command = "MERAKO_DEVICE='" + device + "' '" + (bin ? bin : "merako") + "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " </dev/null >'" + base.string() + ".out' 2>'" + base.string() + ".err'";
    const int raw = std::system(command.c_str());
    // Both files must be read before they are removed below. A status of -1 means the shell did
    // not exit normally and matches no expected status.
    Outcome run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(base.string() + ".out"),
                Slurp(base.string() + ".err")};
    fs::remove(base.string() + ".out");
    fs::remove(base.string() + ".err");
    return run;
}

} // namespace

// Each call is a new process, so a value read back was kept by the one simulator behind them all.
// The steps depend on their order.
TEST(MerakoMdioMmd, WritesAndReadsMmdRegistersOfOneAdapter)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::string d = sim.Device();
    // The MMD device follows --mmd, then come the PHY address and the register.
    Outcome r = Merako(d, {"mdio", "read", "--mmd", "1", "1", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0x0D4A\n");
    r = Merako(d, {"mdio", "read", "--mmd", "7", "1", "60"});
    EXPECT_EQ(r.out, "0x0006\n");
    r = Merako(d, {"mdio", "write", "--mmd", "7", "1", "60", "0x0002"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    r = Merako(d, {"--json", "mdio", "read", "--mmd", "7", "1", "60"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out), (nlohmann::json{{"ok", true}, {"value", 2}}));
    // Puts back the 6 read at first; the check of register 14 at the end expects this value.
    r = Merako(d, {"--json", "mdio", "write", "--mmd", "7", "1", "60", "6"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out), (nlohmann::json{{"ok", true}}));
    // The MMD access left in registers 13 and 14 as the sequence set them.
    r = Merako(d, {"mdio", "read", "1", "13"});
    // 0x4000 selects data access without post increment, and the low five bits hold device 7:
    // together 0x4007.
    EXPECT_EQ(r.out, "0x4007\n");
    r = Merako(d, {"mdio", "read", "1", "14"});
    EXPECT_EQ(r.out, "0x0006\n");
}

TEST(MerakoMdioMmd, ValuesBeyondTheirFieldAreUsageErrors)
{
    // The numeric cases are each one past the largest value that fits: 32 against 31, 0x10000
    // (65536 in the message) against 65535.
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"mdio", "read", "--mmd", "32", "1", "0"}, "MDIO MMD device 32 is beyond 5 bits"},
        {{"mdio", "read", "--mmd", "3", "1", "0x10000"},
         "MDIO MMD register 65536 is beyond 16 bits"},
        {{"mdio", "write", "--mmd", "7", "1", "60", "0x10000"},
         "MDIO register value 65536 is beyond 16 bits"},
        {{"mdio", "write", "--mmd", "7", "32", "60", "1"}, "MDIO PHY address 32 is beyond 5 bits"},
        {{"mdio", "read", "--mmd", "x", "1", "0"}, "--mmd"},
    };
    for (const auto& c : cases) {
        // "none" would fail any command that reached an adapter: these must stop before.
        const Outcome r = Merako("none", c.args);
        EXPECT_EQ(r.status, 2) << c.err << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}
