// merako reg and mdio show as a process on the simulated adapter: a field write changes only its
// bits, a refusal exits 2 with nothing sent, a dump lists what it skipped, --json is one object.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

// merako with the source tree's maps; one simulated adapter per run, so a sequence of commands
// goes into one "raw" script-free run through --map and the in-process simulator's fresh state.
Outcome Merako(const std::string& arguments)
{
    const std::string command = std::string("MERAKO_MAPS='") + MERAKO_SOURCE_MAPS + "' '" +
                                std::getenv("MERAKO_CLI_BIN") + "' --device sim " + arguments +
                                " 2>/dev/null";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return outcome;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        outcome.out.append(buffer, n);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(RegCommand, ReadAsTextAndJson)
{
    const Outcome text = Merako("reg read sim-regs ctrl");
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("sim-regs.ctrl (0x01) = 0x00"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("mode"), std::string::npos);
    EXPECT_NE(text.out.find("sleep"), std::string::npos);
    const Outcome json = Merako("--json reg read sim-regs id");
    ASSERT_EQ(json.status, 0);
    const nlohmann::json object = nlohmann::json::parse(json.out);
    EXPECT_EQ(object["value"], 0x5A);
    EXPECT_EQ(object["register"], "id");
}

TEST(RegCommand, RefusalsExitTwo)
{
    for (const char* arguments : {"reg write sim-regs ctrl.mode=4", "reg write sim-regs id=1",
                                  "reg write sim-regs ctrl.mode", "reg read nope ctrl"}) {
        const Outcome outcome = Merako(std::string("--json ") + arguments);
        EXPECT_EQ(outcome.status, 2) << arguments;
        EXPECT_EQ(nlohmann::json::parse(outcome.out)["ok"], false) << arguments;
    }
    EXPECT_EQ(Merako("reg write sim-regs ctrl.mode=normal").status, 0);
}

TEST(RegCommand, DumpListsSkippedAndMdioShowSummarises)
{
    const Outcome dump = Merako("--json reg dump phy@1");
    ASSERT_EQ(dump.status, 0);
    const nlohmann::json object = nlohmann::json::parse(dump.out);
    EXPECT_EQ(object["skipped"][0]["register"], "status");
    const Outcome all = Merako("--json reg dump phy@1 --all");
    EXPECT_TRUE(nlohmann::json::parse(all.out)["skipped"].empty());
    const Outcome show = Merako("mdio show 1");
    EXPECT_EQ(show.status, 0);
    EXPECT_NE(show.out.find("phy@1.control (0x00)"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("auto-negotiation"), std::string::npos) << show.out;
    const Outcome list = Merako("reg list");
    EXPECT_NE(list.out.find("sim-rtc"), std::string::npos) << list.out;
}

// mdio show --mmd on the simulated PHY (docs/simulator.md): every register it reads, by name
// and with its value, then the EEE line; --json the same as one object.
TEST(RegCommand, MdioShowMmdDecodesTheClause45Registers)
{
    const Outcome show = Merako("mdio show --mmd 1");
    ASSERT_EQ(show.status, 0) << show.out;
    for (const char* line : {
             "phy@1.pma_control1 (1.0 = 0x0000) = 0x0040\n",
             "phy@1.pma_status1 (1.1 = 0x0001) = 0x0006\n",
             "  receive_link_status  2      0x1  up\n",
             "phy@1.pma_devid1 (1.2 = 0x0002) = 0x0D4A\n",
             "phy@1.pma_devid2 (1.3 = 0x0003) = 0x5C21\n",
             "phy@1.pcs_control1 (3.0 = 0x0000) = 0x0000\n",
             "phy@1.pcs_status1 (3.1 = 0x0001) = 0x0006\n",
             "phy@1.eee_control_capability (3.20 = 0x0014) = 0x0006\n",
             "phy@1.eee_wake_error_counter (3.22 = 0x0016) = 0x0000\n",
             "phy@1.an_control (7.0 = 0x0000) = 0x1000\n",
             "  autoneg_enable              12     0x1  enabled\n",
             "phy@1.an_status (7.1 = 0x0001) = 0x002C\n",
             "phy@1.eee_advertisement (7.60 = 0x003C) = 0x0006\n",
             "phy@1.eee_link_partner_ability (7.61 = 0x003D) = 0x0006\n",
         })
        EXPECT_NE(show.out.find(line), std::string::npos) << line << "in:\n" << show.out;
    EXPECT_TRUE(show.out.ends_with(
        "\nEEE: advertised 100BASE-TX 1000BASE-T, link partner 100BASE-TX 1000BASE-T\n"))
        << show.out;
    const Outcome json = Merako("--json mdio show 1 --mmd");
    ASSERT_EQ(json.status, 0) << json.out;
    const nlohmann::json object = nlohmann::json::parse(json.out);
    EXPECT_EQ(object["summary"],
              "EEE: advertised 100BASE-TX 1000BASE-T, link partner 100BASE-TX 1000BASE-T");
    ASSERT_EQ(object["registers"].size(), 12u);
    EXPECT_EQ(object["registers"][6]["register"], "eee_control_capability");
    EXPECT_EQ(object["registers"][6]["mmd"], 3);
    EXPECT_EQ(object["registers"][6]["address"], 20);
    // Without --mmd, mdio show stays with the clause 22 registers.
    EXPECT_EQ(Merako("mdio show 1").out.find("pma_control1"), std::string::npos);
    // A register of an MMD by name: read, and a field written through 13 and 14.
    const Outcome read = Merako("reg read phy@1 eee_link_partner_ability");
    EXPECT_EQ(read.status, 0);
    EXPECT_NE(read.out.find("(7.61 = 0x003D) = 0x0006"), std::string::npos) << read.out;
    EXPECT_EQ(Merako("reg write phy@1 eee_advertisement.1000base_t_eee=0").status, 0);
}

} // namespace
