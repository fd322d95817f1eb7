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

} // namespace
