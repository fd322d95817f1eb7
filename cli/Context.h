#pragma once

// What a command group works with: where it adds its commands, the tool that reports its
// outcomes, the readers of its arguments and the failures they throw.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Text.h"
#include "cli/Tool.h"

namespace CLI {
class App;
}

namespace cli {

// Bad input found after the arguments were parsed: exit status 2 with this message.
struct UsageError {
    std::string message;
};

using Action = std::function<int()>;

// Where a command group adds its commands: each sets action once its arguments are parsed.
struct Commands {
    CLI::App& app;
    CTool& tool;
    Action& action;
    // Adds --json and --device to a command, so they may follow the verb and show in its help.
    std::function<void(CLI::App*)> addCommon;
    // The values each group's options fill, alive for the run.
    std::vector<std::shared_ptr<void>> state;

    template <class T> T& Make()
    {
        auto made = std::make_shared<T>();
        state.push_back(made);
        return *made;
    }
};

// What the adapter's memory buffer takes, as the adapter says it (merako_memory_size, which
// opens the adapter), for reading an input no larger: an adapter that says no size (a maker's
// library) is bounded by what one transfer carries. failed: the exit status when the adapter
// could not be asked (its failure reported), else 0.
struct MemoryRoom {
    uint32_t bytes = 0;
    std::string words;
    bool known = false; // the adapter said its size
    int failed = 0;
};
MemoryRoom RoomOf(CTool& tool);

void AddRawCommands(Commands& commands);
void AddMemoryCommands(Commands& commands);
void AddPinCommands(Commands& commands);
void AddI2cCommands(Commands& commands);
void AddSpiCommands(Commands& commands);
void AddMdioCommands(Commands& commands);
void AddPllCommands(Commands& commands);
void AddListCommands(Commands& commands);
void AddRegCommands(Commands& commands);

} // namespace cli
