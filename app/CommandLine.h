#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// What merako-app was asked to do by its command line, once the toolkit has taken its own
// options out (on Qt: -platform, -style and the rest).
struct CommandLine {
    enum class Action {
        Run,     // open the window
        Help,    // print HelpText() on standard output, exit 0
        Version, // print VersionText() on standard output, exit 0
        Refuse,  // print error on standard error, exit kExitUsage, open no window
    };
    Action action = Action::Run;
    std::string error;
    // --screenshots DIR: picture every page into DIR once the window is shown, then close.
    std::filesystem::path screenshots;
    // --print-title: print the main window's title on a line of its own once it is shown.
    bool printTitle = false;
    // --exit-when-shown: print the milliseconds from process start to the window shown, close.
    bool exitWhenShown = false;
};

// The exit status of a command line the panel does not understand.
inline constexpr int kExitUsage = 2;

// Which options a shell offers beyond --help and --version: --exit-when-shown measures the time
// from the process's creation, which only the Win32 shell can tell.
struct ShellOptions {
    bool exitWhenShown = false;
};

// Reads the arguments after the program's name. The first of --help (or -h) and --version that
// appears wins over everything else; an option the shell does not know, an argument that is
// no option, or an option missing its value refuses the whole line.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, ShellOptions shell = {});

// The usage text for --help, each option on a line of its own, ending in a line break.
std::string HelpText(ShellOptions shell = {});
// "merako-app VERSION" and a line break.
std::string VersionText();

} // namespace app
