// merako-app's command line: the parser's table, and the program itself answering --help,
// --version and a bad option without starting the toolkit or opening a window.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app/CommandLine.h"
#include "app/LibraryDeviceLink.h"
#include "app/LinkInfo.h"
#include "app/PageTable.h"
#include "core/TypedText.h"

using app::CommandLine;
using Action = app::CommandLine::Action;

namespace {

struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string error; // the start of the first line on standard error
};

} // namespace

TEST(CommandLine, EachLineGivesItsActionOrSaysWhatIsWrong)
{
    const Case cases[] = {
        {{}, Action::Run, ""},
        {{"--help"}, Action::Help, ""},
        {{"-h"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        // Help and version answer whatever else the line holds.
        {{"--bogus", "--help"}, Action::Help, ""},
        {{"--print-title", "--version"}, Action::Version, ""},
        {{"--print-title"}, Action::Run, ""},
        {{"--screenshots", "pictures"}, Action::Run, ""},
        {{"--bogus"}, Action::Refuse, "merako-app: unknown option '--bogus'"},
        {{"-x"}, Action::Refuse, "merako-app: unknown option '-x'"},
        {{"stray"}, Action::Refuse, "merako-app: unexpected argument 'stray'"},
        {{"--screenshots"}, Action::Refuse, "merako-app: option '--screenshots' needs a folder"},
        {{"--screenshots", ""},
         Action::Refuse,
         "merako-app: option '--screenshots' needs a folder"},
        // The start-up time is the Win32 shell's alone.
        {{"--exit-when-shown"}, Action::Refuse, "merako-app: unknown option '--exit-when-shown'"},
    };
    for (const Case& c : cases) {
        const std::string line = testing::PrintToString(c.arguments);
        const CommandLine parsed = app::ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action) << line;
        if (c.action == Action::Refuse) {
            EXPECT_EQ(parsed.error.rfind(c.error + "\n", 0), 0u) << line << ": " << parsed.error;
            EXPECT_NE(parsed.error.find("--help"), std::string::npos) << "points to the help";
        } else {
            EXPECT_EQ(parsed.error, "") << line;
        }
    }
}

TEST(CommandLine, OptionsCarryTheirValues)
{
    const CommandLine line =
        app::ParseCommandLine({"--print-title", "--screenshots", "out dir", "--exit-when-shown"},
                              app::ShellOptions{.exitWhenShown = true});
    ASSERT_EQ(line.action, Action::Run);
    EXPECT_TRUE(line.printTitle);
    EXPECT_TRUE(line.exitWhenShown);
    EXPECT_EQ(line.screenshots, std::filesystem::path("out dir"));
    EXPECT_FALSE(app::ParseCommandLine({}).printTitle);
}

TEST(CommandLine, HelpNamesEveryOptionTheShellOffers)
{
    const std::string qt = app::HelpText();
    const std::string win32 = app::HelpText(app::ShellOptions{.exitWhenShown = true});
    for (const char* option : {"--help", "--version", "--print-title", "--screenshots"}) {
        EXPECT_NE(qt.find(option), std::string::npos) << option;
        EXPECT_NE(win32.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(qt.find("--exit-when-shown"), std::string::npos);
    EXPECT_NE(win32.find("--exit-when-shown"), std::string::npos);
    EXPECT_EQ(app::VersionText().rfind("merako-app ", 0), 0u);
    EXPECT_EQ(app::VersionText().back(), '\n');
}

// The program as a bench engineer runs it.
namespace {

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs merako-app with the arguments (shell words) and environment settings. A window left open
// would be killed after 30 s: status 124.
Ran RunApp(const std::string& environment, const std::string& arguments)
{
    const std::filesystem::path errors =
        std::filesystem::temp_directory_path() / ("merako-app-stderr-" + std::to_string(getpid()));
    const std::string command = "env " + environment + " timeout 30 '" MERAKO_APP_BIN "' " +
                                arguments + " 2>'" + errors.string() + "'";
    Ran run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(errors);
    std::filesystem::remove(errors);
    return run;
}

// What the panel itself said on standard error: the toolkit may note things of its own first.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// No display and a platform that cannot start: whatever starts the toolkit fails.
constexpr const char* kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb";

} // namespace

TEST(AppProcess, HelpAndVersionAnswerWithoutADisplay)
{
    const Ran help = RunApp(kNoDisplay, "--help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out, app::HelpText());
    EXPECT_EQ(help.err, "");

    const Ran version = RunApp(kNoDisplay, "--version");
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, app::VersionText());
    EXPECT_EQ(version.err, "");
}

TEST(AppProcess, ABadOptionIsNamedAndNoWindowOpens)
{
    // Qt's own options are Qt's: -platform is taken, and overrides the platform that cannot
    // start; what is left is the panel's to refuse.
    const Ran run =
        RunApp(std::string(kNoDisplay) + " MERAKO_DEVICE=sim", "-platform offscreen --bogus");
    EXPECT_EQ(run.status, app::kExitUsage) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(
        EndsWith(run.err, "merako-app: unknown option '--bogus'\nTry 'merako-app --help'.\n"))
        << run.err;
}

TEST(AppProcess, PrintTitleAndScreenshotsTogether)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("merako-app-options-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    const Ran run = RunApp("QT_QPA_PLATFORM=offscreen MERAKO_DEVICE=sim",
                           "--print-title --screenshots '" + folder.string() + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    // The title the window shows on the simulated adapter, first, before anything pictures print.
    const std::u16string title =
        app::MainWindowTitle(app::DescribeLibrary("sim", app::CLibraryDeviceLink::Entry()));
    EXPECT_EQ(run.out.rfind(core::ToUtf8(title) + "\n", 0), 0u) << run.out;
    std::size_t pictures = 0;
    if (std::filesystem::is_directory(folder))
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++pictures;
    std::filesystem::remove_all(folder);
    EXPECT_EQ(pictures, app::PageTable().size()) << "the pictures were still taken";
}
