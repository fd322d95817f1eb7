/*
 * Turns an argument list into one exit status. Parsing fills the fields of a shared CTool and lets
 * the chosen command store its work in an Action; that work runs only after parsing has ended and
 * empty values have been refused. Errors found on the way become a usage status or a failure
 * status. Every way out passes through CTool::Finish, so help and version texts too are flushed
 * and checked for a failed write.
 */
#include "cli/Run.h"

#include <CLI/CLI.hpp>
#include <string_view>

#include "cli/Context.h"
#include "cli/Files.h"

#ifndef MERAKO_VERSION
#error "MERAKO_VERSION comes from the project's version in CMake"
#endif

namespace cli {

namespace {

// The first option given an empty value, in the chosen commands: an empty value is never what
// was meant ("-o ''" would write to standard output, "pins list ''" list every pin), so it is
// bad input wherever it is given. Flags take no value.
const CLI::Option* EmptyValue(const CLI::App& app)
{
    for (const CLI::Option* option : app.get_options()) {
        if (option->get_expected_max() == 0)
            continue;
        for (const std::string& value : option->results()) {
            if (value.empty())
                return option;
        }
    }
    // Called without a filter, get_subcommands() gives the commands that were parsed, so the
    // recursion follows for example spi and then read and leaves the unused commands alone.
    for (const CLI::App* command : app.get_subcommands()) {
        if (const CLI::Option* option = EmptyValue(*command))
            return option;
    }
    return nullptr;
}

} // namespace

int Run(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    // Declared before the CLI11 app because the options and callbacks registered below refer to
    // it; it must outlive them.
    CTool tool(out, err);
    // Known before parsing, so that bad usage too is reported as one JSON object.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // After "--" the words are positional, so a later "--json" is data and must not switch the
        // output format.
        if (arg == "--")
            break;
        if (arg == "--json")
            tool.asJson = true;
    }

    CLI::App app{"merako: the MERAKO adapter from the command line.\n"
                 "Numbers are read as in the panel (0x hexadecimal, a leading 0 octal, else "
                 "decimal), but text that is not a number, a negative number or a value beyond "
                 "its field is an error.\n"
                 "Exit status: 0 every command accepted; 1 the adapter failed or refused (an "
                 "answer without \"OK\"), or the output could not be written; 2 usage or bad "
                 "input, nothing sent.\n"
                 "Without MERAKO_DEVICE or --device, a simulated adapter that starts afresh on "
                 "every run answers.",
                 "merako"};
    app.require_subcommand(1);
    app.set_version_flag("--version", "merako " MERAKO_VERSION, "print merako's version and exit");
    // Added to the app and again to the commands, so "--device" and "--json" may stand before or
    // after the command's name; both places write the same CTool fields.
    auto addCommon = [&tool](CLI::App* command) {
        command->add_option(
            "--device", tool.deviceChoice,
            "the adapter: sim, tcp:HOST:PORT, serial:PATH[@BAUD], lib:PATH (a maker's "
            "device library) or none "
            "(overrides MERAKO_DEVICE)");
        command->add_flag("--json", tool.asJson,
                          "print one JSON object: the values read, or the error");
    };
    addCommon(&app);

    // Stays empty until the chosen command's callback assigns it during parsing.
    Action action;
    Commands commands{app, tool, action, addCommon, {}};
    AddRawCommands(commands);
    AddMemoryCommands(commands);
    AddPinCommands(commands);
    AddI2cCommands(commands);
    AddSpiCommands(commands);
    AddMdioCommands(commands);
    AddPllCommands(commands);
    AddListCommands(commands);
    AddRegCommands(commands);

    // CLI11 derives its help and version requests from ParseError, so their handlers must come
    // before the general one; otherwise asking for help would end as a usage error with status 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        const std::string help = app.help();
        return tool.Finish(tool.Done({{"help", SafeUtf8(help)}}, help));
    } catch (const CLI::CallForAllHelp&) {
        const std::string help = app.help("", CLI::AppFormatMode::All);
        return tool.Finish(tool.Done({{"help", SafeUtf8(help)}}, help));
    } catch (const CLI::CallForVersion& e) {
        return tool.Finish(tool.Done({{"version", MERAKO_VERSION}}, std::string(e.what()) + "\n"));
    } catch (const CLI::ParseError& e) {
        const int status = tool.Usage(e.what());
        if (!tool.asJson)
            std::fputs("Run with --help for more information.\n", err);
        return tool.Finish(status);
    }
    if (!action)
        return tool.Finish(tool.Usage("no command given"));
    // Checked before the action runs, so an empty value is refused before any adapter is used.
    if (const CLI::Option* empty = EmptyValue(app))
        return tool.Finish(
            tool.Usage(empty->get_name(false, true) + ": an empty value is not accepted"));

    int status = 0;
    // An action may leave by exception: CTool::Handle, for one, throws UsageError when the library
    // rejects the device text, which ends here as status 2. RunFailure ends as status 1.
    try {
        status = action();
    } catch (const UsageError& e) {
        status = tool.Usage(e.message);
    } catch (const RunFailure& e) {
        status = tool.Failed(e.message);
    }
    return tool.Finish(status);
}

} // namespace cli
