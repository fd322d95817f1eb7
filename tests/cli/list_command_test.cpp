// merako list as a process: what it lists (sim, the serial ports of a made-up sysfs tree, the
// libraries of MERAKO_MAKER_LIBRARIES), as lines and as one JSON object, without choosing or
// opening an adapter; with --probe, what answered.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/lib/support/SimProcess.h"
#include "tests/platform/posix/FakeSysfs.h"
#include "tests/platform/posix/SilentPort.h"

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
    for (const char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Slurp(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const char* const kLibraries = "/opt/maker/libone.so:/opt/maker/libtwo.so";

class MerakoList : public ::testing::Test {
protected:
    MerakoList() : m_sys("merako-list-sysfs")
    {
        // A USB ACM port whose node is not there: listed all the same, as sysfs has it.
        const std::string usb = "devices/pci0000:00/usb1/1-2";
        m_sys.UsbDevice(usb, "1234", "5678", "Maker", "Product", "ABC");
        m_sys.Device(usb + "/1-2:1.0", "usb", "cdc_acm");
        m_sys.Tty(usb + "/1-2:1.0", "ttyACM0", "merako-no-such-tty");
    }

    // A port of the tree whose node is the pseudo-terminal path ("/dev/pts/N").
    void AddPort(const std::string& name, const std::string& path)
    {
        const std::string device = "devices/platform/" + name + ".serial";
        m_sys.Device(device, "platform", "uart");
        m_sys.Tty(device, name, path.substr(5));
    }

    // merako with args; device is its MERAKO_DEVICE, empty for none chosen.
    Outcome Merako(const std::vector<std::string>& args, const std::string& device = {})
    {
        const fs::path out = m_sys.Root() / "out";
        const fs::path err = m_sys.Root() / "err";
        std::string command = "env -u MERAKO_DEVICE MERAKO_SYSFS=" + Quote(m_sys.Root().string()) +
                              " MERAKO_MAKER_LIBRARIES=" + Quote(m_libraries);
        if (!device.empty())
            command += " MERAKO_DEVICE=" + Quote(device);
        const char* bin = std::getenv("MERAKO_CLI_BIN");
        command += " " + Quote(bin ? bin : "merako");
        for (const std::string& arg : args)
            command += " " + Quote(arg);
        command += " </dev/null >" + Quote(out.string()) + " 2>" + Quote(err.string());
        const int raw = std::system(command.c_str());
        Outcome run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = Slurp(out);
        run.err = Slurp(err);
        return run;
    }

    merakotest::CFakeSysfs m_sys;
    std::string m_libraries = kLibraries;
};

// Each line's text after its adapter string and the blanks that align the column.
std::vector<std::pair<std::string, std::string>> Lines(const std::string& out)
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) {
        const std::size_t blank = line.find(' ');
        const std::size_t rest = line.find_first_not_of(' ', blank);
        lines.emplace_back(line.substr(0, blank),
                           rest == std::string::npos ? std::string() : line.substr(rest));
    }
    return lines;
}

TEST_F(MerakoList, OneLineEachAdapterFirstWithoutOpeningOne)
{
    const std::string expected =
        "sim                             the simulated adapter, inside the process\n"
        "serial:/dev/merako-no-such-tty  USB 1234:5678 Maker Product serial ABC\n"
        "lib:/opt/maker/libone.so        a maker's library: no such file\n"
        "lib:/opt/maker/libtwo.so        a maker's library: no such file\n";
    // No adapter chosen: nothing says so, as none is opened. One chosen that cannot be reached:
    // the listing is the same, as it is not opened either.
    for (const std::string device : {"", "tcp:127.0.0.1:1", "none"}) {
        const Outcome run = Merako({"list"}, device);
        EXPECT_EQ(run.status, 0) << device << ": " << run.err;
        EXPECT_EQ(run.out, expected) << device;
        EXPECT_EQ(run.err, "") << device;
    }
    const Outcome chosen = Merako({"--device", "tcp:127.0.0.1:1", "list"});
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.out, expected);
}

TEST_F(MerakoList, JsonIsOneObjectWithEveryAdapter)
{
    for (const auto& args :
         {std::vector<std::string>{"--json", "list"}, std::vector<std::string>{"list", "--json"}}) {
        const Outcome run = Merako(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one object, one line: " << run.out;
        const json object = json::parse(run.out);
        EXPECT_EQ(object["ok"], true);
        const json& adapters = object["adapters"];
        ASSERT_EQ(adapters.size(), 4u) << run.out;
        EXPECT_EQ(adapters[0]["adapter"], "sim");
        EXPECT_EQ(adapters[0]["kind"], "sim");
        EXPECT_FALSE(adapters[0].contains("usb_vendor"));
        const json& port = adapters[1];
        EXPECT_EQ(port["adapter"], "serial:/dev/merako-no-such-tty");
        EXPECT_EQ(port["kind"], "serial");
        EXPECT_EQ(port["usb_vendor"], "1234");
        EXPECT_EQ(port["usb_product"], "5678");
        EXPECT_EQ(port["manufacturer"], "Maker");
        EXPECT_EQ(port["product"], "Product");
        EXPECT_EQ(port["serial_number"], "ABC");
        EXPECT_EQ(port["driver"], "cdc_acm");
        EXPECT_EQ(port["description"], "USB 1234:5678 Maker Product serial ABC");
        EXPECT_EQ(adapters[2]["adapter"], "lib:/opt/maker/libone.so");
        EXPECT_EQ(adapters[3]["adapter"], "lib:/opt/maker/libtwo.so");
        EXPECT_EQ(adapters[3]["kind"], "lib");
        for (const json& adapter : adapters)
            EXPECT_FALSE(adapter.contains("probe")) << "nothing was probed: " << adapter;
    }
    // Bad usage is one object too.
    const Outcome bad = Merako({"--json", "list", "extra"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(json::parse(bad.out)["usage"], true);
}

// The pseudo-terminal merako-sim serves answers the hello, and the stand-in maker's library
// opens; one nobody serves, a node that is not there and libraries that are not there fail
// theirs, each with its cause.
TEST_F(MerakoList, ProbeShowsEachAnswerOrItsCause)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartPty()) << sim.Error();
    merakotest::CSilentPort silent;
    ASSERT_EQ(sim.Where().rfind("/dev/", 0), 0u) << sim.Where();
    ASSERT_EQ(silent.Path().rfind("/dev/", 0), 0u) << silent.Path();
    AddPort("ttyA0", sim.Where());
    AddPort("ttyB0", silent.Path());
    const std::string standin = std::string(MERAKO_MAKER_DIR) + "/libmakerstandin.so";
    m_libraries += ":" + standin;

    const Outcome run = Merako({"list", "--probe"});
    ASSERT_EQ(run.status, 0) << "failed probes are part of the listing: " << run.err;
    std::map<std::string, std::string> said;
    for (const auto& [adapter, rest] : Lines(run.out))
        said[adapter] = rest;
    ASSERT_EQ(said.size(), 7u) << run.out;
    EXPECT_EQ(said["sim"], "the simulated adapter, inside the process  [simulated mem=33554432]");
    EXPECT_EQ(said["serial:" + sim.Where()], "driver uart  [MERAKO/2 mem=33554432]");
    EXPECT_EQ(said["serial:" + silent.Path()],
              "driver uart  [failed: no answer to the hello (timed out)]");
    const std::string missing = said["serial:/dev/merako-no-such-tty"];
    EXPECT_EQ(missing.rfind("USB 1234:5678 Maker Product serial ABC  [failed: ", 0), 0u) << missing;
    EXPECT_NE(missing.find("no such file"), std::string::npos) << missing;
    EXPECT_EQ(
        said["lib:/opt/maker/libone.so"].rfind("a maker's library: no such file  [failed: ", 0), 0u)
        << run.out;
    // A maker's library reports no memory size: none is shown.
    EXPECT_EQ(said["lib:" + standin], "a maker's library  [opened]");

    const Outcome object = Merako({"--json", "list", "--probe"});
    ASSERT_EQ(object.status, 0) << object.err;
    const json parsed = json::parse(object.out);
    std::map<std::string, json> probes;
    for (const json& adapter : parsed["adapters"])
        probes[adapter["adapter"].get<std::string>()] = adapter["probe"];
    EXPECT_EQ(probes["sim"],
              json({{"ok", true}, {"status", "ok"}, {"answer", "simulated mem=33554432"}}));
    EXPECT_EQ(probes["serial:" + sim.Where()],
              json({{"ok", true}, {"status", "ok"}, {"answer", "MERAKO/2 mem=33554432"}}));
    EXPECT_EQ(probes["serial:" + silent.Path()],
              json({{"ok", false},
                    {"status", "not found"},
                    {"error", "no answer to the hello (timed out)"}}));
    EXPECT_EQ(probes["lib:" + standin],
              json({{"ok", true}, {"status", "ok"}, {"answer", "opened"}}));
    EXPECT_EQ(probes["lib:/opt/maker/libtwo.so"]["ok"], false);
    EXPECT_FALSE(probes["lib:/opt/maker/libtwo.so"]["error"].get<std::string>().empty());
}

} // namespace
