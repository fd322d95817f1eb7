#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/HexDump.h"
#include "tests/lib/support/SimProcess.h"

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
        std::string command = "MERAKO_DEVICE=" + Quote(device) + " " + Quote(Binary());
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
        {{"pll", "get"}, "sim", 0, "100000.000\n", ""},
        {{"i2c", "-b", "2", "scan"}, "sim", 0, "0x51\n0x68\n", ""},
        {{"--help"}, "sim", 0, "Exit status", ""},
        {{"i2c", "read", "--help"}, "sim", 0, "--addr-size", ""},
        {{"i2c", "read", "0x11", "0"}, "sim", 1, "", "MERAKO cannot find I2C device"},
        {{"pins", "set", "3=SPIM_MISO"}, "none", 1, "", "MERAKO device not found"},
        {{"pll", "get"}, "sim", 1, "", "MERAKO device not found"}, // --device below wins
        {{"mem", "read", "0x2000001"}, "sim", 1, "", "MERAKO not responding"},
        {{}, "sim", 2, "", ""},
        {{"frobnicate"}, "sim", 2, "", ""},
        {{"i2c", "read", "zz", "0"}, "none", 2, "", "SLAVE"},
        {{"i2c", "read", "0x5D", "08"}, "sim", 2, "", "REG"},
        {{"i2c", "read", "0x5D", "0", "-n", "256"}, "sim", 2, "", "--count"},
        {{"i2c", "read", "0x5D", "0", "-a", "5"}, "sim", 2, "", "4 byte max reg address allowed"},
        {{"i2c", "-b", "3", "scan"}, "sim", 2, "", "bus"},
        {{"i2c", "write", "0x50", "0", "1", "2", "3", "4", "5"}, "sim", 2, "", "BYTE"},
        {{"i2c", "write", "0x50", "0", "0x100"}, "sim", 2, "", "BYTE"},
        {{"mem", "read", "12abc"}, "sim", 2, "", "SIZE"},
        {{"mem", "write", "/nonexistent/file"}, "sim", 2, "", "FILE"},
        {{"pins", "set", "16=GPIO0_IN0"}, "sim", 2, "", "PIN"},
        {{"pins", "set", "3=SPI_MOSI"}, "sim", 2, "", "FUNCTION"},
        {{"pins", "set", "3"}, "sim", 2, "", "PIN=FUNCTION"},
        {{"spi", "config", "--khz", "1k"}, "sim", 2, "", "--khz"},
        {{"pll", "set", "abc"}, "sim", 2, "", "KHZ"},
        {{"voltage", "5"}, "sim", 2, "", "LEVEL"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        std::string trace;
        for (const auto& a : args)
            trace += a + " ";
        if (std::string(c.err) == "MERAKO device not found" && args[0] == "pll")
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
    EXPECT_EQ(error["error"], "MERAKO cannot find I2C device");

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
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out.find("OK,MERAKO"), 0u) << plain.out;
    EXPECT_NE(plain.out.find("ERR,"), std::string::npos) << "every line answered, refusals too";
    EXPECT_NE(plain.out.find("pll 100000000"), std::string::npos) << "a last line without LF";

    const Outcome objects = Merako({"--json", "console"}, "hello\nstatus\n");
    std::istringstream lines(objects.out);
    std::vector<json> parsed;
    for (std::string line; std::getline(lines, line);)
        parsed.push_back(json::parse(line));
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0]["command"], "hello");
    EXPECT_EQ(parsed[1]["command"], "status");
    EXPECT_NE(parsed[1]["answer"].get<std::string>().find("OK,"), std::string::npos);

    const Outcome gone = Merako({"console"}, "hello\n", "none");
    EXPECT_EQ(gone.status, 1);
    EXPECT_NE(gone.err.find("MERAKO device not found"), std::string::npos);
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
    std::string expected(core::HexDumpLength(4099), '\0');
    core::FormatHexDumpTo(expected.data(), bytes.data(), 4099);
    EXPECT_EQ(dump.out, expected + "\r\n") << "the panel's dump, with a line end after the last";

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
        {{"pll", "set", "50000"}, 0, ""},
        {{"i2c", "-b", "2", "speed", "1m"}, 0, ""},
        {{"spi", "config", "--cs-high", "--cpha-second", "--lsb-first", "--khz", "2000"}, 0, ""},
        {{"pins", "set", "3=spi_miso", "15=6"}, 0, ""},
        {{"flash", "start", "0"}, 1, "MERAKO cannot start SPI Flash emulator"},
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
