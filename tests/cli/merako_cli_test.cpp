#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/HexDump.h"
#include "tests/lib/support/ScriptedPeer.h"
#include "tests/lib/support/SimProcess.h"
#include "wire/Frame.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (const char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

std::string Slurp(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class MerakoTool : public ::testing::Test {
protected:
    static constexpr const char* kUnset = "(unset)";

    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("merako-cli-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path Path(const std::string& name) const { return m_dir / name; }

    // Runs merako as its own process with the given arguments and standard input; device is
    // the MERAKO_DEVICE it finds.
    Outcome Merako(const std::vector<std::string>& args, const std::string& input = {},
                   const std::string& device = "sim")
    {
        std::ofstream(Path("in"), std::ios::binary) << input;
        // kUnset runs merako as a user who never chose an adapter.
        std::string command = device == kUnset
                                  ? "env -u MERAKO_DEVICE " + Quote(Binary())
                                  : "MERAKO_DEVICE=" + Quote(device) + " " + Quote(Binary());
        for (const std::string& arg : args)
            command += " " + Quote(arg);
        command +=
            " <" + Quote(Path("in")) + " >" + Quote(Path("out")) + " 2>" + Quote(Path("err"));
        const int raw = std::system(command.c_str());
        Outcome run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Slurp(Path("out"));
        run.err = Slurp(Path("err"));
        return run;
    }

    static std::string Binary()
    {
        const char* bin = std::getenv("MERAKO_CLI_BIN");
        return bin ? bin : "merako";
    }

private:
    fs::path m_dir;
};

} // namespace

TEST_F(MerakoTool, ExitStatusesAndMessages)
{
    const struct {
        std::vector<std::string> args;
        const char* device;
        int status;
        const char* out; // a part of standard output
        const char* err; // a part of standard error
    } cases[] = {
        {{"send", "hello"}, "sim", 0, "OK", ""},
        {{"pll", "get"}, "sim", 0, "100000000\n", ""},
        {{"i2c", "-b", "2", "scan"}, "sim", 0, "0x51\n0x68\n", ""},
        {{"--help"}, "sim", 0, "Exit status", ""},
        {{"i2c", "read", "--help"}, "sim", 0, "--addr-size", ""},
        {{"i2c", "read", "0x11", "0"}, "sim", 1, "", "i2c read bus 1 address 0x11 register 0x00"},
        {{"pins", "set", "3=SPIM_MISO"}, "none", 1, "", "none: no adapter"},
        {{"pll", "get"}, "sim", 1, "", "none: no adapter"}, // --device below wins
        {{"mem", "read", "0x2000001"},
         "sim",
         2,
         "",
         "beyond the adapter's memory of 33554432 bytes"},
        {{}, "sim", 2, "", ""},
        {{"frobnicate"}, "sim", 2, "", ""},
        {{"i2c", "read", "zz", "0"}, "none", 2, "", "SLAVE"},
        {{"i2c", "read", "0x5D", "08"}, "sim", 2, "", "REG"},
        {{"i2c", "read", "0x5D", "0", "-n", "256"}, "sim", 2, "", "--count"},
        {{"i2c", "read", "0x5D", "0", "-a", "5"}, "sim", 2, "", "register address size 5"},
        {{"i2c", "-b", "3", "scan"}, "sim", 2, "", "bus"},
        {{"i2c", "write", "0x50", "0", "1", "2", "3", "4", "5"},
         "sim",
         2,
         "",
         "I2C write of 5 bytes"},
        {{"i2c", "write", "0x50", "0", "0x100"}, "sim", 2, "", "BYTE"},
        {{"mem", "read", "12abc"}, "sim", 2, "", "SIZE"},
        {{"mem", "write", "/nonexistent/file"}, "sim", 2, "", "FILE"},
        {{"pins", "set", "16=GPIO0_IN0"}, "sim", 2, "", "pin 16"},
        {{"pins", "set", "3=SPI_MOSI"}, "sim", 2, "", "FUNCTION"},
        {{"pins", "set", "3"}, "sim", 2, "", "PIN=FUNCTION"},
        {{"spi", "config", "--khz", "1k"}, "sim", 2, "", "--khz"},
        {{"pll", "set", "abc"}, "sim", 2, "", "HZ"},
        {{"voltage", "5"}, "sim", 2, "", "LEVEL"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        std::string trace;
        for (const auto& a : args)
            trace += a + " ";
        if (std::string(c.err) == "none: no adapter" && args[0] == "pll")
            args.insert(args.begin(), {"--device", "none"});
        const Outcome run = Merako(args, {}, c.device);
        EXPECT_EQ(run.status, c.status) << trace << "\n" << run.err;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << trace << "\n" << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << trace << "\n" << run.err;
        if (c.status == 2) {
            EXPECT_TRUE(run.out.empty()) << trace << ": nothing reached the adapter's output";
        }
    }
}

TEST_F(MerakoTool, JsonParsesBackWithTheValuesOrTheError)
{
    const Outcome pll = Merako({"--json", "pll", "get"});
    ASSERT_EQ(pll.status, 0) << pll.err;
    const json frequency = json::parse(pll.out);
    EXPECT_EQ(frequency["ok"], true);
    EXPECT_EQ(frequency["hertz"], 100000000);
    EXPECT_EQ(frequency["kilohertz"], "100000.000");

    const Outcome scan = Merako({"--json", "i2c", "-b", "2", "scan"});
    EXPECT_EQ(json::parse(scan.out)["devices"], json::array({0x51, 0x68}));

    const Outcome refused = Merako({"--json", "i2c", "read", "0x11", "0"});
    EXPECT_EQ(refused.status, 1);
    const json error = json::parse(refused.out);
    EXPECT_EQ(error["ok"], false);
    EXPECT_NE(error["error"].get<std::string>().find("i2c read bus 1 address 0x11"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(error["messages"], json::array({error["error"]}));
    EXPECT_EQ(error["answer"], "ERR,nack\r\n");
    EXPECT_EQ(error["answers"], json::array({"ERR,nack\r\n"}));

    const Outcome pins = Merako({"--json", "pins", "list", "15"}, {}, "none");
    ASSERT_EQ(pins.status, 0) << "the pin table needs no adapter";
    const json list = json::parse(pins.out)["pins"];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["pin"], 15);
    EXPECT_EQ(list[0]["functions"][5]["name"], "PLL Out");
    EXPECT_EQ(list[0]["functions"][5]["slot"], 6);

    const Outcome dump = Merako({"--json", "mem", "read", "4"});
    EXPECT_EQ(json::parse(dump.out)["bytes"], json::array({0, 0, 0, 0}));
}

TEST_F(MerakoTool, ConsoleSendsEachLineOfAPipe)
{
    const Outcome plain = Merako({"console"}, "hello\r\nnot-a-command\nstatus");
    EXPECT_EQ(plain.status, 1) << "a refused line is a failure, and the console goes on";
    EXPECT_EQ(plain.out.find("OK,MERAKO"), 0u) << plain.out;
    EXPECT_NE(plain.out.find("ERR,"), std::string::npos) << "every line answered, refusals too";
    EXPECT_NE(plain.out.find("pll 100000000"), std::string::npos) << "a last line without LF";

    // With --json, the session is one object that holds every line.
    const Outcome objects = Merako({"--json", "console"}, "hello\nstatus\n");
    const json session = json::parse(objects.out);
    EXPECT_EQ(session["ok"], true);
    const json parsed = session["lines"];
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0]["command"], "hello");
    EXPECT_EQ(parsed[1]["command"], "status");
    EXPECT_NE(parsed[1]["answer"].get<std::string>().find("OK,"), std::string::npos);

    const Outcome gone = Merako({"console"}, "hello\n", "none");
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.err.find("none: no adapter"), std::string::npos);
}

// Every way the adapter cannot be had says why, after the message the scripts already match:
// the adapter string and its cause, in the text and in the JSON object; a string that names no
// adapter at all is bad usage.
TEST_F(MerakoTool, FailuresToOpenNameTheirCause)
{
    const struct {
        const char* device;
        int status;
        const char* cause; // what the library says after the call it names
    } cases[] = {
        {"tcp:127.0.0.1:1", 1, "tcp:127.0.0.1:1: connection refused"},
        {"serial:/dev/nope", 1, "serial:/dev/nope: no such file"},
        {"none", 1, "none: no adapter"},
        {"bogus", 2,
         "bogus: not an adapter (sim, tcp:HOST:PORT, serial:PATH[@BAUD], lib:PATH or none)"},
    };
    for (const auto& c : cases) {
        const bool usage = c.status == 2;
        // A string that names nothing is said as it is; a failed open names the call it failed.
        const auto said = [&](const std::string& call) {
            return usage ? std::string(c.cause) : call + ": " + c.cause;
        };
        // --device and MERAKO_DEVICE reach the same open.
        const Outcome option = Merako({"--device", c.device, "pll", "get"});
        EXPECT_EQ(option.status, c.status) << c.device;
        EXPECT_EQ(option.err, "merako: " + said("pll get") + "\n") << c.device;
        EXPECT_EQ(option.out, "") << c.device;
        const Outcome variable = Merako({"mdio", "read", "1", "2"}, {}, c.device);
        EXPECT_EQ(variable.status, c.status) << c.device;
        EXPECT_EQ(variable.err, "merako: " + said("mdio read phy 1 register 2") + "\n") << c.device;

        const Outcome object = Merako({"--json", "--device", c.device, "pll", "get"});
        EXPECT_EQ(object.status, c.status) << c.device;
        const json expected = usage ? json{{"ok", false}, {"usage", true}, {"error", c.cause}}
                                    : json{{"ok", false},
                                           {"error", said("pll get")},
                                           {"status", "not found"},
                                           {"messages", {said("pll get")}},
                                           {"cause", said("pll get")}};
        EXPECT_EQ(object.out, expected.dump() + "\n") << c.device;

        // Each line of a console reports its own failure, with its cause.
        const Outcome console = Merako({"console"}, "hello\nstatus\n", c.device);
        EXPECT_EQ(console.status, c.status) << c.device;
        const std::string line = "merako: " + said("send") + "\n";
        EXPECT_EQ(console.err, usage ? line : line + line)
            << c.device << ": a string that names nothing ends the console at once";
    }
}

// An adapter killed between two lines of a console: the line after it says why it failed,
// in the text and in the JSON object.
TEST_F(MerakoTool, ConsoleNamesTheCauseWhenTheAdapterDiesUnderIt)
{
    for (const bool asJson : {false, true}) {
        merakotest::CSimProcess sim;
        ASSERT_TRUE(sim.StartTcp()) << sim.Error();
        const std::string command = "MERAKO_DEVICE=" + Quote(sim.Device()) + " " + Quote(Binary()) +
                                    (asJson ? " --json" : "") + " console >" + Quote(Path("out")) +
                                    " 2>" + Quote(Path("err"));
        // The first run's output must not pass for the second's.
        fs::remove(Path("out"));
        fs::remove(Path("err"));
        FILE* in = ::popen(command.c_str(), "w");
        ASSERT_NE(in, nullptr);
        std::fputs("hello\n", in);
        std::fflush(in);
        // The console flushes each answer: once the first is out, the link is open.
        for (int i = 0; i < 6000 && Slurp(Path("out")).find("OK,MERAKO") == std::string::npos; ++i)
            ::usleep(10000);
        ASSERT_NE(Slurp(Path("out")).find("OK,MERAKO"), std::string::npos) << Slurp(Path("err"));
        sim.Kill();
        std::fputs("status\n", in);
        const int raw = ::pclose(in);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 1);
        const std::string cause = sim.Device() + ": connection refused";
        EXPECT_EQ(Slurp(Path("err")), "merako: send: " + cause + "\n");
        if (asJson) {
            const json session = json::parse(Slurp(Path("out")));
            EXPECT_EQ(session["ok"], false);
            ASSERT_EQ(session["lines"].size(), 2u);
            const std::string said = "send: " + cause;
            EXPECT_EQ(session["lines"][1], (json{{"ok", false},
                                                 {"error", said},
                                                 {"status", "not responding"},
                                                 {"messages", {said}},
                                                 {"cause", said},
                                                 {"line", 2}}));
        }
    }
}

TEST_F(MerakoTool, OverTcpMemoryAndRegistersSurviveBetweenRuns)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::string device = "--device=" + sim.Device();

    std::vector<uint8_t> bytes(4099);
    std::mt19937 random(17);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    std::ofstream(Path("image.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    // MERAKO_DEVICE says there is no adapter; --device overrides it.
    const Outcome write = Merako({device, "mem", "write", Path("image.bin").string()}, {}, "none");
    ASSERT_EQ(write.status, 0) << write.err;
    const Outcome read = Merako({device, "mem", "read", "4099", "-o", Path("back.bin").string()});
    ASSERT_EQ(read.status, 0) << read.err;
    const std::string back = Slurp(Path("back.bin"));
    EXPECT_EQ(back, std::string(bytes.begin(), bytes.end()));

    const Outcome dump = Merako({device, "mem", "read", "4099"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::string expected(core::HexDumpLength(4099, core::kSystemDump), '\0');
    core::FormatHexDumpTo(expected.data(), bytes.data(), 4099, 0, core::kSystemDump);
    EXPECT_EQ(dump.out, expected + "\n") << "the panel's layout, with this system's line ends";
    for (std::size_t at = 0; at < dump.out.size(); ++at) {
        const auto c = static_cast<unsigned char>(dump.out[at]);
        ASSERT_TRUE((c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t') << "byte " << int(c);
    }

    ASSERT_EQ(Merako({device, "i2c", "write", "0x50", "0x10", "0xAB", "015"}).status, 0);
    const Outcome reg = Merako({device, "i2c", "read", "0x50", "0x11", "-n", "1"});
    EXPECT_EQ(reg.status, 0) << reg.err;
    EXPECT_EQ(reg.out, "0x0D\n") << "015 is octal";
}

TEST_F(MerakoTool, EachSettingReachesTheAdapter)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::string device = "--device=" + sim.Device();
    const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } steps[] = {
        {{"voltage", "2.5"}, 0, ""},
        {{"pll", "set", "50M"}, 0, ""},
        {{"i2c", "-b", "2", "speed", "1m"}, 0, ""},
        {{"spi", "config", "--cs-high", "--cpha-second", "--lsb-first", "--khz", "2000"}, 0, ""},
        {{"pins", "set", "3=spi_miso", "15=6"}, 0, ""},
        {{"flash", "start", "0x2000001"}, 2, "flash image size 33554433 is beyond 1 to 33554432"},
        {{"flash", "start", "0x10"}, 0, ""},
    };
    for (const auto& step : steps) {
        std::vector<std::string> args = {device};
        args.insert(args.end(), step.args.begin(), step.args.end());
        const Outcome run = Merako(args);
        EXPECT_EQ(run.status, step.status) << step.args[0] << ": " << run.err;
        EXPECT_NE(run.err.find(step.err), std::string::npos) << run.err;
    }
    const Outcome status = Merako({device, "send", "status"});
    for (const char* part :
         {"voltage 2.5", "pll 50000000 hz", "spiflash running 16 bytes", "i2c speeds 0 2",
          "spi 1 0 1 2000000 hz lsb", "pins 0 0 0 7 0 0 0 0 0 0 0 0 0 0 0 6"})
        EXPECT_NE(status.out.find(part), std::string::npos) << part << " in " << status.out;
}

// Every answer without "OK" is a refusal: exit 1 with the adapter's answer on standard error,
// and "ok":false in JSON, even where the panel shows nothing.
TEST_F(MerakoTool, RefusalsAreFailures)
{
    const struct {
        std::vector<std::string> args;
        const char* answer;
    } cases[] = {
        {{"pll", "set", "1000"}, "ERR,frequency out of range"},
        {{"send", "bogus"}, "ERR,"},
        {{"spi", "config", "--khz", "0"}, "ERR,"},
        {{"i2c", "read", "0x11", "0"}, "ERR,nack"},
    };
    for (const auto& c : cases) {
        const Outcome run = Merako(c.args);
        EXPECT_EQ(run.status, 1) << c.args[0] << ": " << run.out;
        EXPECT_NE(run.err.find(c.answer), std::string::npos) << c.args[0] << ": " << run.err;

        std::vector<std::string> json_args = {"--json"};
        json_args.insert(json_args.end(), c.args.begin(), c.args.end());
        const Outcome object = Merako(json_args);
        EXPECT_EQ(object.status, 1);
        const json parsed = json::parse(object.out);
        EXPECT_EQ(parsed["ok"], false) << object.out;
        EXPECT_NE(parsed["answers"][0].get<std::string>().find(c.answer), std::string::npos);
    }
}

TEST_F(MerakoTool, ConsoleGoesOnAfterARefusalOrStopsWhenAsked)
{
    const std::string lines = "hello\nbogus\nstatus\n";
    const Outcome goesOn = Merako({"console"}, lines);
    EXPECT_EQ(goesOn.status, 1);
    EXPECT_NE(goesOn.out.find("pll 100000000"), std::string::npos) << "the line after it ran";

    const Outcome stops = Merako({"console", "--stop-on-error"}, lines);
    EXPECT_EQ(stops.status, 1);
    EXPECT_NE(stops.out.find("OK,MERAKO"), std::string::npos);
    EXPECT_EQ(stops.out.find("pll 100000000"), std::string::npos) << "stopped at the refusal";

    const Outcome clean = Merako({"console"}, "hello\nstatus\n");
    EXPECT_EQ(clean.status, 0) << clean.err;

    // With no adapter, every line still reports its own failure.
    const Outcome gone = Merako({"console"}, "hello\nstatus\n", "none");
    EXPECT_EQ(gone.status, 1);
    std::size_t reports = 0;
    for (std::size_t at = 0;
         (at = gone.err.find("merako: send: none: no adapter\n", at)) != std::string::npos; ++at)
        ++reports;
    EXPECT_EQ(reports, 2u) << gone.err;
}

// A value that its field cannot hold is bad input, named, and nothing goes out: none of these
// reaches an adapter (the link is "none", which would fail with status 1).
TEST_F(MerakoTool, ValuesBeyondTheirFieldAreRefusedBeforeSending)
{
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"i2c", "read", "0x50", "0x100"}, "I2C register 0x100 is beyond 0xFF"},
        {{"i2c", "read", "-a", "2", "0x50", "0x10000"}, "I2C register 0x10000 is beyond 0xFFFF"},
        {{"i2c", "write", "0x50", "0x1", "-a", "0", "7"}, "I2C register 0x1 is beyond 0x0"},
        {{"i2c", "read", "0x50", "0", "-n", "0"}, "I2C read count 0 is beyond 1 to 255"},
        {{"i2c", "read", "0x50", "0", "-n", "256"}, "--split"},
        {{"i2c", "read", "0x50", "0xFF", "-n", "256", "--split"}, "--split: the last read"},
        {{"i2c", "-b", "0", "scan"}, "I2C bus 0 is neither 1 nor 2"},
        {{"i2c", "write-buffer", "0x50", "0"}, "COUNT"},
        {{"spi", "config", "--khz", "4295967"}, "SPI clock 4295967 kHz is beyond 2147483 kHz"},
        {{"spi", "read", "256"}, "SPI read count 256 is beyond 1 to 255"},
        {{"pll", "set", "4344967.296"}, "HZ: '4344967.296' is not a whole number of hertz"},
        {{"pll", "set", "3G"}, "HZ"},
        {{"pll", "set", "-5"}, "HZ"},
        {{"pll", "set", "nan"}, "HZ"},
        {{"pll", "set", "2147483648"}, "PLL frequency 2147483648 Hz is beyond 2147483647 Hz"},
        {{"mem", "read", "--", "-4294967295"}, "SIZE"},
        {{"mem", "read", "99999999999"}, "SIZE"},
        {{"mdio", "write", "1", "4", "70000"}, "MDIO register value 70000 is beyond 16 bits"},
        {{"mdio", "read", "32", "0"}, "MDIO PHY address 32 is beyond 5 bits"},
        {{"mdio", "read", "1", "0x20"}, "MDIO register address 32 is beyond 5 bits"},
        {{"voltage", "3V3"}, "LEVEL"},
        {{"-b", "2", "pll", "get"}, "--bus: only the i2c commands take it"},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& a : c.args)
            trace += a + " ";
        const Outcome run = Merako(c.args, {}, "none");
        EXPECT_EQ(run.status, 2) << trace << "\n" << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << trace << "\n" << run.err;
        EXPECT_EQ(run.err.find("no adapter"), std::string::npos) << trace;

        std::vector<std::string> args = {"--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome object = Merako(args, {}, "none");
        const json parsed = json::parse(object.out);
        EXPECT_EQ(parsed["ok"], false) << trace << object.out;
        EXPECT_EQ(parsed["usage"], true) << trace << object.out;
    }
}

// The memory's size is the adapter's to say: what lies beyond it is bad input, the adapter
// opened to learn it; with no adapter there, the adapter's absence is the failure.
TEST_F(MerakoTool, TheMemoryBoundComesFromTheAdapter)
{
    const std::string beyond = "go beyond the adapter's memory of 33554432 bytes";
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"mem", "read", "16", "--offset", "0x1FFFFF1"}, "16 bytes from offset 33554417"},
        {{"mem", "read", "0x2000001"}, "33554433 bytes from offset 0"},
        {{"mem", "write", "--offset", "0x1FFFFFF", "-"}, "2 bytes from offset 33554431"},
        {{"flash", "start", "0"}, "flash image size 0 is beyond 1 to 33554432"},
        {{"i2c", "write-buffer", "0x50", "0", "0x2000001"},
         "I2C buffer write count 33554433 is beyond 1 to 33554432"},
    };
    for (const auto& c : cases) {
        const Outcome run = Merako(c.args, "ab", "sim");
        EXPECT_EQ(run.status, 2) << c.args[0] << " " << c.args[1] << "\n" << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        const Outcome gone = Merako(c.args, "ab", "none");
        EXPECT_EQ(gone.status, 1) << c.args[0] << " " << c.args[1] << "\n" << gone.err;
        EXPECT_NE(gone.err.find("none: no adapter"), std::string::npos) << gone.err;
    }
    // The last bytes of the memory are there to be read and written.
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::string device = "--device=" + sim.Device();
    ASSERT_EQ(Merako({device, "mem", "write", "--offset", "0x1FFFFFE", "-"}, "xy").status, 0);
    EXPECT_EQ(Merako({device, "mem", "read", "2", "--offset", "0x1FFFFFE", "-o", "-"}).out, "xy");
    EXPECT_NE(Merako({device, "mem", "read", "3", "--offset", "0x1FFFFFE"}).err.find(beyond),
              std::string::npos);
}

TEST_F(MerakoTool, JsonIsOneObjectForEveryOutcome)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--json", "frobnicate"},
                                               {"--json"},
                                               {"mem", "read", "zz", "--json"},
                                               {"--json", "mem", "read", "16", "-o", "\xff\xfe/x"},
                                               {"--json", "send", "bogus"}}) {
        const Outcome run = Merako(args);
        EXPECT_NE(run.status, 0);
        std::istringstream lines(run.out);
        std::vector<json> objects;
        for (std::string line; std::getline(lines, line);)
            objects.push_back(json::parse(line)); // throws, and fails, on anything but JSON
        ASSERT_EQ(objects.size(), 1u) << run.out;
        EXPECT_EQ(objects[0]["ok"], false);
    }
    // A path that is not UTF-8 is escaped, never fatal.
    const std::string odd = Path("\xff-dump.bin").string();
    const Outcome written = Merako({"--json", "mem", "read", "16", "-o", odd});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(json::parse(written.out)["file"].get<std::string>().find("\\xFF-dump.bin") !=
                  std::string::npos,
              true)
        << written.out;
    EXPECT_EQ(fs::file_size(odd), 16u);

    // Reads carry bytes, and a value for one byte.
    const json one = json::parse(Merako({"--json", "i2c", "read", "0x5D", "0", "-n", "1"}).out);
    EXPECT_EQ(one["bytes"].size(), 1u);
    EXPECT_EQ(one["value"], one["bytes"][0]);
    const json spi = json::parse(Merako({"spi", "read", "3", "--json"}).out);
    EXPECT_EQ(spi["bytes"].size(), 3u) << spi;
}

TEST_F(MerakoTool, GlobalOptionsGoBeforeOrAfterTheVerbAndShowInItsHelp)
{
    const Outcome before = Merako({"--json", "i2c", "-b", "2", "scan"});
    const Outcome after = Merako({"i2c", "scan", "-b", "2", "--json"});
    EXPECT_EQ(before.out, after.out);
    EXPECT_EQ(json::parse(after.out)["devices"], json::array({0x51, 0x68}));
    EXPECT_EQ(Merako({"mdio", "read", "1", "2", "--device", "none"}).status, 1);

    const Outcome help = Merako({"i2c", "read", "--help"});
    for (const char* option : {"--json", "--device", "-b", "-a"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    const Outcome version = Merako({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("merako ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find('.'), std::string::npos) << version.out;
}

TEST_F(MerakoTool, SaysWhenNoAdapterWasChosen)
{
    const std::string warning = "simulated adapter that starts afresh";
    const Outcome unset = Merako({"send", "hello"}, {}, kUnset);
    EXPECT_EQ(unset.status, 0);
    EXPECT_NE(unset.err.find(warning), std::string::npos) << unset.err;
    EXPECT_EQ(unset.err.find(warning), unset.err.rfind(warning)) << "said once";

    EXPECT_EQ(Merako({"--device", "sim", "send", "hello"}, {}, kUnset).err.find(warning),
              std::string::npos);
    EXPECT_EQ(Merako({"send", "hello"}, {}, "sim").err.find(warning), std::string::npos);
    EXPECT_EQ(Merako({"mem", "read", "zz"}, {}, kUnset).err.find(warning), std::string::npos)
        << "bad input is reported before any adapter is opened";
}

TEST_F(MerakoTool, FailedOutputIsAFailure)
{
    // Standard output on a full device.
    const int full = std::system(("env MERAKO_DEVICE=sim " + Quote(Binary()) +
                                  " mem read 4096 >/dev/full 2>" + Quote(Path("err")))
                                     .c_str());
    EXPECT_EQ(WEXITSTATUS(full), 1);
    EXPECT_NE(Slurp(Path("err")).find("cannot write"), std::string::npos);

    // -o onto a device writes the device; it is never replaced by a file.
    EXPECT_EQ(Merako({"mem", "read", "16", "-o", "/dev/full"}).status, 1);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(Merako({"mem", "read", "16", "-o", "/dev/null"}).status, 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A dump cut short (the file size limit stands in for a full disk) leaves the file that was
    // there as it was, and no temporary file beside it.
    const std::string before = "the earlier dump";
    std::ofstream(Path("kept.bin"), std::ios::binary) << before;
    const int cut = std::system(("trap '' XFSZ; ulimit -f 8; MERAKO_DEVICE=sim " + Quote(Binary()) +
                                 " mem read 65536 -o " + Quote(Path("kept.bin").string()) + " 2>" +
                                 Quote(Path("err")))
                                    .c_str());
    EXPECT_EQ(WEXITSTATUS(cut), 1) << Slurp(Path("err"));
    EXPECT_EQ(Slurp(Path("kept.bin")), before);
    for (const auto& entry : fs::directory_iterator(Path("")))
        EXPECT_EQ(entry.path().filename().string().rfind("kept.bin.", 0), std::string::npos)
            << "a temporary file left behind: " << entry.path();

    // A dump that succeeds replaces the file whole; "-" is standard output.
    ASSERT_EQ(Merako({"mem", "read", "64", "-o", Path("kept.bin").string()}).status, 0);
    EXPECT_EQ(Slurp(Path("kept.bin")), std::string(64, '\0'));
    const Outcome raw = Merako({"mem", "read", "5", "-o", "-"});
    EXPECT_EQ(raw.out, std::string(5, '\0'));
}

namespace {

// An adapter that answers every request of a version 1 session with the same text (or the
// same refusal of the request itself, with an E reply).
class CFixedAnswerPeer {
public:
    explicit CFixedAnswerPeer(std::string answer, wire::FrameType type = wire::FrameType::Answer)
        : m_peer([answer, type](int fd) {
              while (merakotest::CScriptedPeer::ReadFrame(fd))
                  merakotest::CScriptedPeer::Send(fd, wire::EncodeFrame(type, answer));
          })
    {
    }
    std::string Device() const { return m_peer.Device(); }

private:
    merakotest::CScriptedPeer m_peer;
};

// A pseudo-terminal whose far end stands in for the operator's screen.
class CTerminal {
public:
    CTerminal()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0) {
            m_path = ptsname(m_master);
            // Held open so that what the child wrote stays readable after it ends.
            m_slave = ::open(m_path.c_str(), O_RDWR | O_NOCTTY);
        }
    }
    ~CTerminal()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    bool Ready() const { return m_slave >= 0; }
    const std::string& Path() const { return m_path; }
    // Everything the child wrote (the line discipline's CR before LF included), once it has
    // ended: with the last writer closed, the master reads to its end and then fails, however
    // late the terminal passes the bytes on. A read never waits past 30 s.
    std::string Screen()
    {
        if (m_slave >= 0) {
            ::close(m_slave);
            m_slave = -1;
        }
        std::string text;
        pollfd ready{m_master, POLLIN, 0};
        char chunk[4096];
        while (::poll(&ready, 1, 30000) > 0) {
            const ssize_t got = ::read(m_master, chunk, sizeof chunk);
            if (got <= 0)
                break;
            text.append(chunk, static_cast<std::size_t>(got));
        }
        return text;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

} // namespace

TEST_F(MerakoTool, ControlBytesOfAnAnswerAreShownEscapedOnATerminalOnly)
{
    const std::string answer = "OK,a\x1B[2Jb\x07"
                               "c\xE9\r\n";
    {
        // To a file or a pipe, the answer as it came, byte for byte.
        CFixedAnswerPeer peer(answer);
        const Outcome run = Merako({"send", "x"}, {}, peer.Device());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, answer);
    }
    {
        // To a terminal, nothing the terminal would act on: escapes, and Latin-1 as UTF-8.
        CFixedAnswerPeer peer(answer);
        CTerminal terminal;
        ASSERT_TRUE(terminal.Ready());
        const int raw =
            std::system(("MERAKO_DEVICE=" + Quote(peer.Device()) + " " + Quote(Binary()) +
                         " send x >" + Quote(terminal.Path()) + " 2>" + Quote(Path("err").string()))
                            .c_str());
        EXPECT_EQ(WEXITSTATUS(raw), 0) << Slurp(Path("err"));
        const std::string screen = terminal.Screen();
        EXPECT_NE(screen.find("OK,a\\x1B[2Jb\\x07c\xC3\xA9"), std::string::npos) << screen;
        EXPECT_EQ(screen.find('\x1B'), std::string::npos) << screen;
        EXPECT_EQ(screen.find('\x07'), std::string::npos) << screen;
    }
    {
        // A refusal's answer goes to standard error escaped, wherever that leads.
        CFixedAnswerPeer peer("ERR,\x1B[31mred\r\n");
        const Outcome run = Merako({"send", "x"}, {}, peer.Device());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("adapter answered: ERR,\\x1B[31mred"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
    }
}

// Where the panel shows nothing for a refusal, merako still fails: against an adapter that
// refuses everything, every command that sends one is exit 1 with the answer on standard error.
TEST_F(MerakoTool, EveryCommandFailsOnAnAdapterThatRefusesIt)
{
    const std::vector<std::vector<std::string>> commands = {
        {"i2c", "speed", "400k"},           {"mdio", "write", "1", "4", "7"},
        {"pll", "set", "100000"},           {"spi", "config", "--khz", "1000"},
        {"i2c", "write", "0x50", "0", "1"}, {"flash", "stop"},
        {"pins", "set", "3=SPIM_MISO"},     {"send", "status"},
        {"mdio", "read", "1", "2"},         {"i2c", "scan"},
    };
    for (const auto& args : commands) {
        const std::string shown = args[0] + " " + args[1];
        {
            CFixedAnswerPeer peer("ERR,refused\r\n");
            const Outcome run = Merako(args, {}, peer.Device());
            EXPECT_EQ(run.status, 1) << shown << ": " << run.out << run.err;
            EXPECT_NE(run.err.find("adapter answered: ERR,refused"), std::string::npos)
                << shown << ": " << run.err;
        }
        {
            CFixedAnswerPeer peer("ERR,refused\r\n");
            std::vector<std::string> asJson = args;
            asJson.push_back("--json");
            const Outcome run = Merako(asJson, {}, peer.Device());
            EXPECT_EQ(run.status, 1) << shown;
            const json object = json::parse(run.out, nullptr, false);
            ASSERT_TRUE(object.is_object()) << shown << ": " << run.out;
            EXPECT_EQ(object["ok"], false) << shown;
        }
    }
}

TEST_F(MerakoTool, DataByPipeAndFileOverTcp)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::string device = "--device=" + sim.Device();

    // Pipes and /dev/stdin are read to their end.
    const Outcome piped = Merako({device, "mem", "write", "-", "--verify"}, "abc");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(Merako({device, "mem", "read", "3", "-o", "-"}).out, "abc");
    ASSERT_EQ(Merako({device, "mem", "write", "/dev/stdin"}, "xyz!").status, 0);
    EXPECT_EQ(Merako({device, "mem", "read", "4", "-o", "-"}).out, "xyz!");
    const Outcome image = Merako({device, "flash", "load", "-", "--verify"}, "0123456789");
    EXPECT_EQ(image.status, 0) << image.err;
    EXPECT_EQ(image.out, "10\n");

    // An offset writes and reads in place, the bytes around it kept.
    ASSERT_EQ(Merako({device, "mem", "write", "--offset", "4", "-"}, "AB").status, 0);
    EXPECT_EQ(Merako({device, "mem", "read", "10", "-o", "-"}).out, "0123AB6789");
    EXPECT_EQ(Merako({device, "mem", "read", "2", "--offset", "4", "-o", "-"}).out, "AB");
    const Outcome shown = Merako({device, "mem", "read", "2", "--offset", "8"});
    EXPECT_EQ(shown.out.rfind("00000008 : 38 39", 0), 0u) << shown.out;

    // The I2C buffer write takes its bytes from a file, stored in the buffer first.
    ASSERT_EQ(Merako({device, "i2c", "write-buffer", "0x50", "0x20", "-i", "-"}, "\x11\x22").status,
              0);
    EXPECT_EQ(Merako({device, "i2c", "read", "0x50", "0x21", "-n", "1"}).out, "0x22\n");
}

TEST_F(MerakoTool, InputBeyondTheMemoryIsRefusedWithoutReadingIt)
{
    // A sparse file of 5 GiB: refused by its size, at once.
    const fs::path huge = Path("huge.bin");
    {
        std::ofstream(huge, std::ios::binary).put('x');
    }
    fs::resize_file(huge, 5ull << 30);
    const Outcome file = Merako({"mem", "write", huge.string()}, {}, "none");
    EXPECT_EQ(file.status, 2);
    EXPECT_NE(file.err.find("FILE"), std::string::npos) << file.err;

    // A pipe one byte longer than the memory the adapter says it has.
    const int piped = std::system(("head -c 33554433 /dev/zero | MERAKO_DEVICE=sim " +
                                   Quote(Binary()) + " flash load - 2>" + Quote(Path("err")))
                                      .c_str());
    EXPECT_EQ(WEXITSTATUS(piped), 2) << Slurp(Path("err"));
    EXPECT_NE(Slurp(Path("err")).find("FILE"), std::string::npos);

    const Outcome missing = Merako({"mem", "write", Path("absent.bin").string()}, {}, "none");
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("absent.bin"), std::string::npos);
}

// A value that its field cannot hold, in an answer that says "OK", is no value: a refusal that
// names it, not the field's limit or its low bits.
TEST_F(MerakoTool, AnswerValuesBeyondTheirFieldAreRefusals)
{
    const struct {
        std::vector<std::string> args;
        const char* answer;
        int status;
        const char* named; // in the message, for a refusal; in the output, for a value
    } cases[] = {
        {{"pll", "get"}, "OK,99999999999\r\n", 1, "99999999999"},
        {{"pll", "get"}, "OK,-1\r\n", 1, "-1"},
        {{"pll", "get"}, "OK,4294967295\r\n", 0, "4294967295\n"},
        {{"mdio", "read", "1", "2"}, "OK,-1\r\n", 1, "-1"},
        {{"mdio", "read", "1", "2"}, "OK,0x10000\r\n", 1, "0x10000"},
        {{"mdio", "read", "1", "2"}, "OK,65535\r\n", 0, "0xFFFF"},
        {{"i2c", "read", "0x50", "0"}, "OK,0x100\r\n", 1, "0x100"},
        {{"i2c", "read", "0x50", "0", "-n", "2"}, "OK,1,-7\r\n", 1, "-7"},
        {{"spi", "read", "2"}, "OK,255,256\r\n", 1, "256"},
    };
    for (const auto& c : cases) {
        const std::string shown = c.args[0] + " " + c.args[1] + " <- " + c.answer;
        {
            CFixedAnswerPeer peer(c.answer);
            const Outcome run = Merako(c.args, {}, peer.Device());
            EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
            if (c.status == 0) {
                EXPECT_NE(run.out.find(c.named), std::string::npos) << shown << "\n" << run.out;
                continue;
            }
            EXPECT_NE(run.err.find(c.named), std::string::npos) << shown << "\n" << run.err;
            EXPECT_TRUE(run.out.empty()) << shown << ": no value printed\n" << run.out;
        }
        {
            CFixedAnswerPeer peer(c.answer);
            std::vector<std::string> args = c.args;
            args.push_back("--json");
            const Outcome run = Merako(args, {}, peer.Device());
            const json object = json::parse(run.out);
            EXPECT_EQ(object["ok"], false) << shown;
            EXPECT_NE(object["error"].get<std::string>().find(c.named), std::string::npos)
                << shown << ": " << run.out;
        }
    }
}

// A NUL byte would end the command where the library reads it, so the adapter would get less
// than the transcript shows: that line is bad input, and the lines around it go out.
TEST_F(MerakoTool, AConsoleLineThatCannotGoOutIsBadInputForThatLine)
{
    const std::string lines =
        std::string("hello\nsta\0tus\n", 14) + std::string(65535, 'y') + "\nstatus\n";
    const Outcome plain = Merako({"console"}, lines);
    EXPECT_EQ(plain.status, 2) << plain.err;
    EXPECT_NE(plain.err.find("line 2: a NUL byte"), std::string::npos) << plain.err;
    EXPECT_NE(plain.err.find("a command of 65535 bytes"), std::string::npos) << plain.err;
    EXPECT_EQ(plain.out.find("OK,MERAKO"), 0u) << plain.out;
    EXPECT_NE(plain.out.find("pll 100000000"), std::string::npos) << "the last line went out";

    const Outcome objects = Merako({"--json", "console"}, lines);
    EXPECT_EQ(objects.status, 2);
    const json session = json::parse(objects.out);
    EXPECT_EQ(session["ok"], false);
    const json parsed = session["lines"];
    ASSERT_EQ(parsed.size(), 4u) << objects.out.substr(0, 400);
    EXPECT_EQ(parsed[0]["ok"], true);
    for (const int bad : {1, 2}) {
        EXPECT_EQ(parsed[bad]["ok"], false);
        EXPECT_EQ(parsed[bad]["usage"], true);
        EXPECT_EQ(parsed[bad].count("command"), 0u) << "nothing was sent for it";
        EXPECT_EQ(parsed[bad]["line"], bad + 1);
    }
    EXPECT_EQ(parsed[3]["command"], "status");

    const Outcome stops = Merako({"console", "--stop-on-error"}, lines);
    EXPECT_EQ(stops.status, 2);
    EXPECT_EQ(stops.out.find("pll 100000000"), std::string::npos) << "stopped at line 2";
}

// What cannot go out as it stands is bad input, named, before anything is sent (the adapter is
// "none": a command sent would fail with status 1).
TEST_F(MerakoTool, ArgumentsBeyondTheirLimitsOrEmptyAreUsageErrors)
{
    const std::string longest(65534, 'x'); // with the CR LF behind it, the 65,536 a frame holds
    const struct {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"send", longest + "x"}, "65534"},
        {{"mem", "read", "16", "-o", ""}, "--output"},
        {{"mem", "read", "16", "--offset", ""}, "--offset"},
        {{"pins", "list", ""}, "PIN"},
        {{"send", ""}, "TEXT"},
        {{"--device", "", "pll", "get"}, "--device"},
        {{"i2c", "read", "0x50", "0", "-b", ""}, "-b"},
    };
    for (const auto& c : cases) {
        const std::string shown = c.args[0] + " " + c.args[1];
        const Outcome run = Merako(c.args, {}, "none");
        EXPECT_EQ(run.status, 2) << shown << "\n" << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << shown << "\n" << run.err;
        EXPECT_TRUE(run.out.empty()) << shown << "\n" << run.out.substr(0, 200);
    }
    // The longest text that fits goes out; the simulated adapter answers it.
    const Outcome fits = Merako({"send", longest});
    EXPECT_NE(fits.status, 2) << fits.err;
    EXPECT_EQ(fits.err.find("MERAKO not responding"), std::string::npos) << fits.err;
}

TEST_F(MerakoTool, JsonHelpAndVersionAreOneObject)
{
    const struct {
        std::vector<std::string> args;
        const char* key;
        const char* part;
    } cases[] = {
        {{"--json", "--help"}, "help", "Exit status"},
        {{"--help", "--json"}, "help", "Exit status"},
        {{"i2c", "read", "--help", "--json"}, "help", "--addr-size"},
        {{"--json", "--version"}, "version", "."},
    };
    for (const auto& c : cases) {
        const Outcome run = Merako(c.args);
        EXPECT_EQ(run.status, 0) << c.args[1];
        std::istringstream lines(run.out);
        std::vector<json> objects;
        for (std::string line; std::getline(lines, line);)
            objects.push_back(json::parse(line));
        ASSERT_EQ(objects.size(), 1u) << run.out;
        EXPECT_EQ(objects[0]["ok"], true);
        EXPECT_NE(objects[0][c.key].get<std::string>().find(c.part), std::string::npos) << run.out;
    }
}

TEST_F(MerakoTool, TemporaryNamesFitBesideTheLongestLegalName)
{
    const std::string e = "\xC3\xA9"; // two bytes a character: a cut must not split one
    std::string accented;
    while (accented.size() + e.size() <= 254)
        accented += e;
    for (const std::string& name :
         {std::string(250, 'n'), std::string(255, 'n'), accented, "x" + accented}) {
        const fs::path target = Path(name);
        const Outcome run = Merako({"mem", "read", "16", "-o", target.string()});
        EXPECT_EQ(run.status, 0) << name.size() << " bytes: " << run.err;
        ASSERT_TRUE(fs::exists(target)) << name.size() << " bytes";
        EXPECT_EQ(fs::file_size(target), 16u);
        // Again, over the file now there, and nothing but it left behind.
        EXPECT_EQ(Merako({"mem", "read", "8", "-o", target.string()}).status, 0);
        EXPECT_EQ(fs::file_size(target), 8u);
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(Path("")))
            files += entry.path().filename() != "in" && entry.path().filename() != "out" &&
                     entry.path().filename() != "err";
        EXPECT_EQ(files, 1u) << name.size() << " bytes: a temporary file left behind";
        fs::remove(target);
    }
}

// The JSON of a memory read is written in parts as it goes, and is the very text the JSON
// library would print for the whole object: bytes, offset, ok and size.
TEST_F(MerakoTool, JsonMemoryReadIsTheWholeObjectStreamed)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::string device = "--device=" + sim.Device();
    // More than one part of the stream, with every byte value in it.
    std::vector<uint8_t> bytes(200003);
    std::mt19937 random(29);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    std::ofstream(Path("image.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(Merako({device, "mem", "write", Path("image.bin").string()}).status, 0);

    const struct {
        uint32_t offset, size;
    } reads[] = {{0, 200003}, {7, 65536 + 3}, {100, 1}, {5, 0}};
    for (const auto& r : reads) {
        const Outcome run = Merako({device, "--json", "mem", "read", std::to_string(r.size),
                                    "--offset", std::to_string(r.offset)});
        ASSERT_EQ(run.status, 0) << run.err;
        const json expected{{"ok", true},
                            {"size", r.size},
                            {"offset", r.offset},
                            {"bytes", std::vector<uint8_t>(bytes.begin() + r.offset,
                                                           bytes.begin() + r.offset + r.size)}};
        EXPECT_EQ(run.out, expected.dump() + "\n") << r.offset << "+" << r.size;
    }
}

// An answer without "OK" is a refusal the console shows, even an empty one; an adapter that
// rejects the request itself gave no answer: its link failed, and the reason it gave is said.
TEST_F(MerakoTool, AnEmptyAnswerIsARefusalAndARejectedRequestIsALinkFailure)
{
    {
        CFixedAnswerPeer peer("");
        const Outcome run = Merako({"send", "x"}, {}, peer.Device());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.find("not responding"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("adapter answered: \n"), std::string::npos) << run.err;
    }
    {
        CFixedAnswerPeer peer("busy", wire::FrameType::Error);
        const Outcome run = Merako({"send", "x"}, {}, peer.Device());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "merako: send: adapter answered: busy\n");
    }
}

// A maker's device library as the adapter, by --device or MERAKO_DEVICE: each run opens it,
// sends through its nine functions and closes it (its own log shows the calls); a library that
// is no adapter is a device not found, as an unreachable address is, with the library and why.
TEST_F(MerakoTool, AMakersLibraryIsAnAdapter)
{
    const std::string dir = MERAKO_MAKER_DIR;
    const std::string device = "lib:" + dir + "/libmakerstandin.so";
    const fs::path log = Path("maker.log");
    setenv("MERAKO_MAKER_LOG", log.c_str(), 1);
    const struct {
        std::vector<std::string> args;
        const char* out;
    } runs[] = {
        {{"pll", "get"}, "25000000\n"},
        {{"i2c", "scan"}, "0x57\n"},
        {{"mdio", "read", "3", "2"}, "0x6B10\n"},
        {{"i2c", "read", "0x57", "3", "-n", "1"}, "0x4E\n"}, // the "N" of "STANDIN1"
        {{"send", "hello"}, "OK,MERAKO stand-in adapter of the maker's library"},
    };
    for (const auto& r : runs) {
        std::vector<std::string> args = {"--device", device};
        args.insert(args.end(), r.args.begin(), r.args.end());
        const Outcome run = Merako(args, {}, "none");
        EXPECT_EQ(run.status, 0) << r.args[0] << ": " << run.err;
        EXPECT_EQ(run.out.rfind(r.out, 0), 0u) << r.args[0] << ": " << run.out;
    }
    const Outcome variable = Merako({"pll", "get"}, {}, device);
    EXPECT_EQ(variable.status, 0) << variable.err;
    EXPECT_EQ(variable.out, "25000000\n");
    unsetenv("MERAKO_MAKER_LOG");
    std::vector<std::string> lines;
    std::istringstream text(Slurp(log));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    const auto count = [&](const char* line) {
        return std::count(lines.begin(), lines.end(), line);
    };
    EXPECT_EQ(count("OpenDevice"), 6);
    EXPECT_EQ(count("CloseDevice"), 6);
    EXPECT_EQ(count("SendCommand pll getfreq"), 2);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "CloseDevice");

    const Outcome unreachable = Merako({"--device", "tcp:127.0.0.1:1", "pll", "get"});
    EXPECT_EQ(unreachable.status, 1);
    const struct {
        std::string path;
        const char* why;
    } bad[] = {
        {"/nonexistent/libnothing.so", "no such file"},
        {dir + "/libmakerstandin-nosend.so", "no function MERAKO_SendCommand in the library"},
        {dir + "/libmakerstandin32.so", "a 32-bit library in a 64-bit program"},
    };
    for (const auto& b : bad) {
        const Outcome run = Merako({"--device", "lib:" + b.path, "pll", "get"});
        EXPECT_EQ(run.status, unreachable.status) << b.path;
        EXPECT_EQ(run.out, "") << b.path;
        EXPECT_NE(run.err.find("merako: pll get: lib:" + b.path + ": " + b.why), std::string::npos)
            << run.err;
    }
}

// Options stand where the README says: the bus and the register address size before the
// command group, after it or after the verb; --json and --device anywhere.
TEST_F(MerakoTool, OptionsStandBeforeOrAfterTheCommandGroupAndTheVerb)
{
    const Outcome reference =
        Merako({"i2c", "read", "0x51", "0x0100", "-b", "2", "-a", "2", "-n", "4", "--json"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    EXPECT_EQ(json::parse(reference.out)["bytes"].size(), 4u) << reference.out;
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-b", "2", "-a", "2", "--json", "i2c", "read", "0x51", "0x0100", "-n", "4"},
             {"--json", "i2c", "-b", "2", "-a", "2", "read", "0x51", "0x0100", "-n", "4"},
             {"-b", "2", "i2c", "-a", "2", "read", "0x51", "0x0100", "-n", "4", "--json"},
             {"--bus", "2", "--addr-size", "2", "i2c", "read", "0x51", "0x0100", "-n", "4",
              "--json"},
             {"i2c", "read", "--json", "-n", "4", "0x51", "-a", "2", "0x0100", "--bus", "2"},
         }) {
        const Outcome run = Merako(args);
        EXPECT_EQ(run.status, 0) << args[0] << " " << args[1] << ": " << run.err;
        EXPECT_EQ(run.out, reference.out) << args[0] << " " << args[1];
    }
    // Only the i2c commands take them.
    const Outcome elsewhere = Merako({"-a", "2", "mdio", "read", "1", "2"});
    EXPECT_EQ(elsewhere.status, 2);
    EXPECT_NE(elsewhere.err.find("--addr-size: only the i2c commands take it"), std::string::npos)
        << elsewhere.err;
}

// The PLL in hertz, with k and M in any case; decimals only where they make whole hertz.
TEST_F(MerakoTool, PllFrequenciesTakeHertzWithKOrMBehind)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::string device = "--device=" + sim.Device();
    const struct {
        const char* text;
        const char* hertz; // what pll get says after it
    } good[] = {
        {"50M", "50000000"},     {"50m", "50000000"},        {"50000k", "50000000"},
        {"50000K", "50000000"},  {"50000000", "50000000"},   {"62.50M", "62500000"},
        {"62.5M", "62500000"},   {"62500.000k", "62500000"}, {"0x2FAF080", "50000000"},
        {"40.000M", "40000000"},
    };
    for (const auto& g : good) {
        const Outcome set = Merako({device, "pll", "set", g.text});
        EXPECT_EQ(set.status, 0) << g.text << ": " << set.err;
        EXPECT_EQ(Merako({device, "pll", "get"}).out, std::string(g.hertz) + "\n") << g.text;
    }
    const Outcome asJson = Merako({device, "--json", "pll", "get"});
    EXPECT_EQ(json::parse(asJson.out),
              (json{{"ok", true}, {"hertz", 40000000}, {"kilohertz", "40000.000"}}));
    const struct {
        const char* text;
        const char* said;
    } bad[] = {
        {"1.0000005M", "not a whole number of hertz"},
        {"1.5", "not a whole number of hertz"},
        {"1.2345k", "not a whole number of hertz"},
        {"5000M", "beyond 32 bits"},
        {"12G", "not a number"},
        {"M", "not a frequency in hertz"},
        {"1.2.3M", "not a frequency in hertz"},
        {"-1M", "not a frequency in hertz"},
        {"1e6", "HZ"},
    };
    for (const auto& b : bad) {
        const Outcome run = Merako({"pll", "set", b.text}, {}, "none");
        EXPECT_EQ(run.status, 2) << b.text << ": " << run.err;
        EXPECT_NE(run.err.find(b.said), std::string::npos) << b.text << ": " << run.err;
        EXPECT_NE(run.err.find("HZ"), std::string::npos) << b.text << ": " << run.err;
    }
}

// Words are read in any case: voltages and I2C speeds.
TEST_F(MerakoTool, WordsAreReadInAnyCase)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::string device = "--device=" + sim.Device();
    const struct {
        std::vector<std::string> args;
        const char* status; // a part of the adapter's status after it
    } cases[] = {
        {{"voltage", "2.5"}, "voltage 2.5"},          {{"voltage", "OFF"}, "voltage off"},
        {{"voltage", "1.8"}, "voltage 1.8"},          {{"voltage", "Off"}, "voltage off"},
        {{"i2c", "speed", "1M"}, "i2c speeds 2 0"},   {{"i2c", "speed", "400K"}, "i2c speeds 1 0"},
        {{"i2c", "speed", "100k"}, "i2c speeds 0 0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {device};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = Merako(args);
        EXPECT_EQ(run.status, 0) << c.args[1] << ": " << run.err;
        const std::string status = Merako({device, "send", "status"}).out;
        EXPECT_NE(status.find(c.status), std::string::npos) << c.args[1] << ": " << status;
    }
    EXPECT_EQ(Merako({"i2c", "speed", "2M"}, {}, "none").status, 2);
}

// More than one read carries, with --split: consecutive reads from consecutive registers.
TEST_F(MerakoTool, ASplitReadGoesOnFromTheRegisterWhereTheLastStopped)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::string device = "--device=" + sim.Device();
    ASSERT_EQ(Merako({device, "i2c", "write", "0x50", "0", "0xAB"}).status, 0);
    ASSERT_EQ(Merako({device, "i2c", "write", "0x50", "0xFE", "0x11", "0xCD"}).status, 0);
    const Outcome split =
        Merako({device, "--json", "i2c", "read", "0x50", "0", "-n", "300", "--split"});
    ASSERT_EQ(split.status, 0) << split.err;
    const json bytes = json::parse(split.out)["bytes"];
    ASSERT_EQ(bytes.size(), 300u);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[254], 0x11) << "the last byte of the first read";
    EXPECT_EQ(bytes[255], 0xCD) << "the second read starts at register 255";
    // The same bytes as the reads made by hand.
    const json first =
        json::parse(Merako({device, "--json", "i2c", "read", "0x50", "0", "-n", "255"}).out);
    const json second =
        json::parse(Merako({device, "--json", "i2c", "read", "0x50", "255", "-n", "45"}).out);
    json both = first["bytes"];
    for (const json& b : second["bytes"])
        both.push_back(b);
    EXPECT_EQ(bytes, both);
    // One value is 0xHH, as before, and the default count is one.
    EXPECT_EQ(Merako({device, "i2c", "read", "0x50", "0"}).out, "0xAB\n");
}

// A string that names no adapter is bad usage before anything is opened or read; a value
// beyond its field is bad usage where no adapter is.
TEST_F(MerakoTool, BadAdapterStringsAndArgumentsAreUsageWhateverTheAdapter)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"pll", "get"},
             {"mem", "write", "-"},
             {"console"},
             {"i2c", "read", "0x50", "0"},
         }) {
        const Outcome run = Merako(args, "hello\n", "tcp:nohost");
        EXPECT_EQ(run.status, 2) << args[0] << ": " << run.err;
        EXPECT_EQ(run.err, "merako: tcp:nohost: not an adapter (sim, tcp:HOST:PORT, "
                           "serial:PATH[@BAUD], lib:PATH or none)\n")
            << args[0];
        EXPECT_EQ(run.out, "") << args[0];
    }
    const Outcome bad = Merako({"--json", "mdio", "write", "1", "2", "0x10000"}, {}, "none");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(json::parse(bad.out),
              (json{{"ok", false},
                    {"usage", true},
                    {"error", "MDIO register value 65536 is beyond 16 bits"}}));
}

// An answer is bytes: a NUL in it is kept, in the text and in the JSON, never cut there.
TEST_F(MerakoTool, ANulByteInAnAnswerIsKept)
{
    const std::string answer("OK,a\0b\xE9\r\n", 9);
    {
        CFixedAnswerPeer peer(answer);
        const Outcome run = Merako({"send", "x"}, {}, peer.Device());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, answer);
    }
    {
        CFixedAnswerPeer peer(answer);
        const Outcome run = Merako({"--json", "send", "x"}, {}, peer.Device());
        EXPECT_EQ(json::parse(run.out)["answer"], std::string("OK,a\0b\xC3\xA9\r\n", 10));
    }
    {
        CFixedAnswerPeer peer(answer);
        const Outcome run = Merako({"--json", "console"}, "x\ny\n", peer.Device());
        const json session = json::parse(run.out);
        ASSERT_EQ(session["lines"].size(), 2u) << run.out;
        for (const json& line : session["lines"])
            EXPECT_EQ(line["answer"], std::string("OK,a\0b\xC3\xA9\r\n", 10));
    }
}
