/*
 * Turns the argument list into one CommandLine value and supplies the texts the program prints for
 * it. Parsing makes two passes: the first looks for help or version alone, the second reads
 * options in order and returns at the first one it cannot accept. Parser and help text need the
 * same ShellOptions, so that the usage lists what is accepted.
 */
#include "app/CommandLine.h"

#ifndef MERAKO_VERSION
#error "MERAKO_VERSION comes from the project's version in CMake"
#endif

namespace app {

namespace {

CommandLine Refuse(std::string error)
{
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.error = "merako-app: " + std::move(error) + "\nTry 'merako-app --help'.\n";
    return line;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, ShellOptions shell)
{
    // Help and version answer whatever else the line holds, as most tools do.
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            CommandLine line;
            line.action = CommandLine::Action::Help;
            return line;
        }
        if (argument == "--version") {
            CommandLine line;
            line.action = CommandLine::Action::Version;
            return line;
        }
    }
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--screenshots") {
            // The bound is tested before the next element is read. Whatever follows is taken as
            // the folder, even a dash word: "--screenshots --print-title" yields a folder of that
            // name and printTitle stays false.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return Refuse("option '--screenshots' needs a folder");
            line.screenshots = arguments[++i];
        } else if (argument == "--print-title") {
            line.printTitle = true;
        } else if (argument == "--exit-when-shown" && shell.exitWhenShown) {
            // Reached only when the shell offers it; otherwise the same word falls through to the
            // unknown-option refusal.
            line.exitWhenShown = true;
        } else if (!argument.empty() && argument[0] == '-') {
            return Refuse("unknown option '" + argument + "'");
        } else {
            // An empty argument also lands here, since the dash test needs a first character.
            return Refuse("unexpected argument '" + argument + "'");
        }
    }
    return line;
}

std::string HelpText(ShellOptions shell)
{
    std::string text =
        "Usage: merako-app [OPTION]...\n"
        "The MERAKO control panel. MERAKO_DEVICE names the adapter (see merako(1)).\n"
        "\n"
        "  --screenshots DIR  picture the window with each page into DIR, then close\n"
        "  --print-title      print the window's title once it is shown\n";
    if (shell.exitWhenShown)
        text +=
            "  --exit-when-shown  print the milliseconds until the window is shown, then close\n";
    text += "  -h, --help         print this help and exit\n"
            "  --version          print the version and exit\n";
    return text;
}

std::string VersionText()
{
    return "merako-app " MERAKO_VERSION "\n";
}

} // namespace app
