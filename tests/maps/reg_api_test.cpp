// libmerako's register functions on the in-process simulated adapter, with the trace showing
// what went out: a field write is one read and one write and changes only its bits, a refusal
// sends nothing, a dump skips registers whose read changes the device.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "merako.h"

namespace {

namespace fs = std::filesystem;

// Drives the C interface against the adapter named sim and checks both the results and the
// commands that went out. The RegApi fixture gives each test a fresh directory with a trace file
// and an extra map, then loads the maps and opens the handle. Sent rereads the trace and returns
// what was added since its previous call, so a test calls it once to discard earlier traffic
// before the step it measures. JSON results pass through Take, which parses and frees them. The
// last test only loads a bad map file and needs no adapter.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The commands the trace holds: the third tab-separated field of each line, as the trace
// escapes them.
std::vector<std::string> Commands(const fs::path& trace)
{
    std::vector<std::string> commands;
    // A trace file that cannot be opened reads as empty text, so the result is then an empty list.
    std::istringstream lines(Slurp(trace));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        // Shorter lines carry no command, and indexing them at 2 would run past the end.
        if (fields.size() >= 3)
            commands.push_back(fields[2]);
    }
    return commands;
}

// Takes over the string: it is released with merako_free once parsed, so the caller must not use
// the pointer again.
nlohmann::json Take(char* text)
{
    nlohmann::json object = nlohmann::json::parse(text);
    merako_free(text);
    return object;
}

// Each test gets its own handle, maps and trace, so a write made through one handle is not counted
// in the next test's trace.
class RegApi : public testing::Test {
protected:
    void SetUp() override
    {
        // The test name and process id together keep the directories apart when several test
        // processes run at once.
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        m_dir = fs::temp_directory_path() / ("merako-reg-" + std::to_string(getpid()) + name);
        fs::create_directories(m_dir);
        m_trace = m_dir / "trace";
        // Set before merako_open below, so the path is in place when the adapter is opened.
        setenv("MERAKO_TRACE", m_trace.c_str(), 1);
        // The same device as the simulator's map, with a register whose read would change it.
        std::ofstream(m_dir / "extra.yaml")
            << "devices:\n"
               "  - name: fifo-dev\n    bus: 1\n    address: 0x5D\n"
               "    registers:\n"
               "      - {name: id, address: 0, access: ro}\n"
               "      - {name: fifo, address: 0x30, read-changes: true}\n"
               "      - {name: cmd, address: 0x31, access: wo, reset: 0xA0,\n"
               "         fields: [{name: go, bits: 0}]}\n";
        // The unnamed stream above is destroyed at the end of its statement, so the file is
        // flushed and closed before it is loaded. This string must outlive paths, which only
        // points into it.
        const std::string extra = (m_dir / "extra.yaml").string();
        const char* paths[] = {extra.c_str()};
        // The tests also use sim-temp, sim-regs and phy, which extra.yaml does not define: loading
        // a file adds to the maps the library already has.
        ASSERT_EQ(merako_maps_load(paths, 1, &m_maps), MERAKO_OK) << merako_last_error();
        ASSERT_EQ(merako_open("sim", &m_h), MERAKO_OK) << merako_last_error();
    }
    // The handle is closed before the directory with its trace is removed, and the variable is
    // cleared so that later tests in this process do not inherit a path that is gone.
    void TearDown() override
    {
        merako_close(m_h);
        merako_maps_free(m_maps);
        unsetenv("MERAKO_TRACE");
        fs::remove_all(m_dir);
    }
    // The commands sent since the last call.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> all = Commands(m_trace);
        // The first m_seen commands were returned earlier. After 3 seen and 5 in the trace, this
        // copies the last 2.
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen),
                                       all.end());
        m_seen = all.size();
        return fresh;
    }
    // Reads the device directly, past the register maps. The read is traced like any other, so a
    // test must collect Sent before calling this or discard the extra commands afterwards.
    uint8_t Byte(uint32_t reg)
    {
        uint8_t value = 0;
        EXPECT_EQ(merako_i2c_read(m_h, 1, 0x5D, reg, 1, &value, 1, nullptr), MERAKO_OK);
        return value;
    }

    fs::path m_dir, m_trace;
    // How many commands of the trace Sent has already handed out.
    std::size_t m_seen = 0;
    merako_maps* m_maps = nullptr;
    merako_t* m_h = nullptr;
};

TEST_F(RegApi, ReadDecodesTheRegister)
{
    char* json = nullptr;
    ASSERT_EQ(merako_reg_read_json(m_h, m_maps, "sim-temp", "temperature", &json), MERAKO_OK)
        << merako_error(m_h);
    const nlohmann::json reg = Take(json);
    EXPECT_EQ(reg["device"], "sim-temp");
    EXPECT_EQ(reg["register"], "temperature");
    EXPECT_EQ(reg["address"], 0);
    // The high byte 0x19 is 25, the degrees checked below; the low byte 0x80 falls outside 15:8.
    EXPECT_EQ(reg["value"], 0x1980);
    ASSERT_EQ(reg["fields"].size(), 2u);
    EXPECT_EQ(reg["fields"][0],
              (nlohmann::json{
                  {"name", "degrees"}, {"bits", "15:8"}, {"value", 25}, {"meaning", nullptr}}));
    ASSERT_EQ(merako_reg_read_json(m_h, m_maps, "sim-regs", "id", &json), MERAKO_OK);
    EXPECT_EQ(Take(json)["value"], 0x5A);
}

TEST_F(RegApi, FieldWriteIsOneReadAndOneWriteOfOnlyItsBits)
{
    // Starts from 0001 1111, with mode 0 and the bits below it set, so a write that disturbed its
    // neighbours would show.
    ASSERT_EQ(merako_i2c_write(m_h, 1, 0x5D, 0x01, 1, std::vector<uint8_t>{0x1F}.data(), 1),
              MERAKO_OK);
    Sent();
    ASSERT_EQ(merako_reg_write(m_h, m_maps, "sim-regs", "ctrl.mode", "normal"), MERAKO_OK)
        << merako_error(m_h);
    const std::vector<std::string> sent = Sent();
    // Reading takes two commands, one to send the register address and one to fetch the byte. The
    // raw strings hold the backslashes literally, because the trace writes line ends in escaped
    // form.
    EXPECT_EQ(sent,
              (std::vector<std::string>{R"(i2c write 1,0x5d,0x1\r\n)", R"(i2c read 1,0x5d,1\r\n)",
                                        R"(i2c write 1,0x5d,0x1,0xdf\r\n)"}))
        << testing::PrintToString(sent);
    EXPECT_EQ(Byte(0x01), 0xDF); // mode 3 in 7:6, bits 5:0 as they were
    // Bits 3:1 of 0xDF are cleared, giving 0xD1, and 2 shifted left by one adds 4, which makes
    // 0xD5.
    ASSERT_EQ(merako_reg_write(m_h, m_maps, "sim-regs", "ctrl.rate", "2"), MERAKO_OK);
    EXPECT_EQ(Byte(0x01), 0xD5); // only 3:1 changed
    // A write-only register: its reset value stands in for the read, and nothing is read.
    Sent();
    // The map gives cmd the reset value 0xA0, and setting bit 0 makes it 0xA1.
    ASSERT_EQ(merako_reg_write(m_h, m_maps, "fifo-dev", "cmd.go", "1"), MERAKO_OK);
    EXPECT_EQ(Sent(), (std::vector<std::string>{R"(i2c write 1,0x5d,0x31,0xa1\r\n)"}));
}

TEST_F(RegApi, RefusalsSendNothing)
{
    Sent();
    // Each row is device, target and value, and each trips a different check: value range, value
    // name, access, device, register and the missing PHY address.
    const std::vector<std::pair<std::vector<const char*>, const char*>> refused = {
        {{"sim-regs", "ctrl.mode", "4"}, "beyond its 2 bits"},
        {{"sim-regs", "ctrl.mode", "fast"}, "nor one of sleep, forced, normal"},
        {{"sim-regs", "id", "1"}, "sim-regs.id is read-only"},
        {{"nope", "ctrl", "1"}, "no map describes a device 'nope'"},
        {{"sim-regs", "nope.mode", "1"}, "has no register 'nope'"},
        {{"phy", "control.reset", "1"}, "named with its PHY address"},
    };
    for (const auto& [args, expected] : refused) {
        EXPECT_EQ(merako_reg_write(m_h, m_maps, args[0], args[1], args[2]), MERAKO_BAD_ARGUMENT);
        EXPECT_NE(std::string(merako_error(m_h)).find(expected), std::string::npos)
            << merako_error(m_h);
    }
    char* json = nullptr;
    // Reading is refused too, since cmd is write-only, and the output pointer stays null.
    EXPECT_EQ(merako_reg_read_json(m_h, m_maps, "fifo-dev", "cmd", &json), MERAKO_BAD_ARGUMENT);
    EXPECT_EQ(json, nullptr);
    // One check covers all the refusals above, as Sent has not been called since the start.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(RegApi, DumpSkipsReadsThatChangeTheDeviceUnlessAll)
{
    char* json = nullptr;
    ASSERT_EQ(merako_reg_dump_json(m_h, m_maps, "fifo-dev", 0, &json), MERAKO_OK);
    const nlohmann::json dump = Take(json);
    ASSERT_EQ(dump["registers"].size(), 1u);
    EXPECT_EQ(dump["registers"][0]["register"], "id");
    // The two are skipped for different reasons: fifo because reading changes it, cmd because it
    // cannot be read.
    ASSERT_EQ(dump["skipped"].size(), 2u);
    EXPECT_EQ(dump["skipped"][0]["register"], "fifo");
    EXPECT_EQ(dump["skipped"][1]["register"], "cmd");
    // 0x30 is the address of fifo, so it may not appear in any command.
    for (const std::string& command : Sent())
        EXPECT_EQ(command.find("0x30"), std::string::npos) << command;
    // With the flag set fifo is read as well, but cmd stays skipped: the flag does not lift the
    // write-only rule.
    ASSERT_EQ(merako_reg_dump_json(m_h, m_maps, "fifo-dev", 1, &json), MERAKO_OK);
    const nlohmann::json all = Take(json);
    EXPECT_EQ(all["registers"].size(), 2u);
    EXPECT_EQ(all["skipped"].size(), 1u);
}

TEST_F(RegApi, PhyStatusOverTheSimulatedPhy)
{
    char* json = nullptr;
    ASSERT_EQ(merako_phy_status_json(m_h, m_maps, 1, &json), MERAKO_OK) << merako_error(m_h);
    const nlohmann::json status = Take(json);
    EXPECT_EQ(status["phy"], 1);
    ASSERT_GE(status["registers"].size(), 7u);
    EXPECT_EQ(status["registers"][0]["register"], "control");
    EXPECT_EQ(status["registers"][1]["register"], "status");
    uint16_t bmsr = 0;
    // The expected link state is read from the PHY itself, where bit 2 of register 1 is link
    // status, so the test holds with the link up or down.
    ASSERT_EQ(merako_mdio_read(m_h, 1, 1, &bmsr), MERAKO_OK);
    const std::string summary = status["summary"];
    EXPECT_EQ(summary.rfind(bmsr & 4 ? "link up, " : "link down, ", 0), 0u) << summary;
    // PHY addresses run from 0 to 31, so 32 is refused as an argument.
    EXPECT_EQ(merako_phy_status_json(m_h, m_maps, 32, &json), MERAKO_BAD_ARGUMENT);
}

// An address where no PHY answers reads 0xFFFF everywhere: neither view may decode that into a
// link, and both fail saying why.
TEST_F(RegApi, NoPhyAtTheAddressIsAFailureNotALink)
{
    char* json = nullptr;
    // Address 5 is a legal one, so this is a refusal and not a bad argument. Decoded as it stands,
    // 0xFFFF would have the link status bit set and pass for a link.
    EXPECT_EQ(merako_phy_status_json(m_h, m_maps, 5, &json), MERAKO_REFUSED);
    EXPECT_EQ(json, nullptr);
    EXPECT_NE(std::string(merako_error(m_h)).find("mdio show phy 5: no PHY answers"),
              std::string::npos)
        << merako_error(m_h);
    EXPECT_EQ(merako_phy_mmd_status_json(m_h, m_maps, 5, &json), MERAKO_REFUSED);
    EXPECT_EQ(json, nullptr);
}

// An MMD register by name goes through registers 13 and 14: a field write reads the register
// there and writes it back with only its bit changed, and mdio show --mmd's function decodes it.
TEST_F(RegApi, MmdRegistersByNameThroughRegisters13And14)
{
    char* json = nullptr;
    // The part after the @ is the PHY address, which the map itself does not fix.
    ASSERT_EQ(merako_reg_read_json(m_h, m_maps, "phy@1", "eee_advertisement", &json), MERAKO_OK)
        << merako_error(m_h);
    nlohmann::json reg = Take(json);
    EXPECT_EQ(reg["mmd"], 7);
    EXPECT_EQ(reg["address"], 60);
    EXPECT_EQ(reg["value"], 0x0006);
    // Clears bit 1 of 0x0006 and must leave bit 2, so 0x0004 is expected below.
    ASSERT_EQ(merako_reg_write(m_h, m_maps, "phy@1", "eee_advertisement.100base_tx_eee", "0"),
              MERAKO_OK)
        << merako_error(m_h);
    uint16_t value = 0;
    ASSERT_EQ(merako_mdio_mmd_read(m_h, 1, 7, 60, &value), MERAKO_OK);
    EXPECT_EQ(value, 0x0004);
    uint16_t access = 0;
    ASSERT_EQ(merako_mdio_read(m_h, 1, 13, &access), MERAKO_OK);
    // The top two bits, 01, select data access and the low five bits hold MMD 7.
    EXPECT_EQ(access, 0x4007); // the last access left the data function on the AN MMD

    ASSERT_EQ(merako_phy_mmd_status_json(m_h, m_maps, 1, &json), MERAKO_OK) << merako_error(m_h);
    const nlohmann::json status = Take(json);
    ASSERT_EQ(status["registers"].size(), 12u);
    EXPECT_EQ(status["registers"][0]["register"], "pma_control1");
    EXPECT_EQ(status["registers"][2]["value"], 0x0D4A); // PMA/PMD identifier, as register 2
    // Depends on the write above: 100BASE-TX is gone from the advertisement, while the partner
    // still offers both.
    EXPECT_EQ(status["summary"], "EEE: advertised 1000BASE-T, link partner 100BASE-TX 1000BASE-T");
    EXPECT_EQ(merako_phy_mmd_status_json(m_h, m_maps, 32, &json), MERAKO_BAD_ARGUMENT);
}

TEST(RegMaps, BadFileFailsWithFileAndLine)
{
    const fs::path file =
        fs::temp_directory_path() / ("merako-bad-" + std::to_string(getpid()) + ".yaml");
    std::ofstream(file) << "devices:\n  - name: d\n    bus: 3\n    address: 1\n    registers: []\n";
    const std::string path = file.string();
    const char* paths[] = {path.c_str()};
    // A non-null start value that is never dereferenced, so the check below proves that a failed
    // load sets the pointer to null.
    merako_maps* maps = reinterpret_cast<merako_maps*>(1);
    EXPECT_EQ(merako_maps_load(paths, 1, &maps), MERAKO_BAD_ARGUMENT);
    EXPECT_EQ(maps, nullptr);
    // There is no handle to ask, so the text comes from merako_last_error. The bus key is on the
    // third line of the file, hence the 3.
    EXPECT_EQ(std::string(merako_last_error()), path + ":3: bus 3 is neither 1 nor 2");
    fs::remove(file);
}

} // namespace
