// The simulated adapter answers anything a peer sends: any bytes, any length, in any order.
// Each input is split at line ends into a script of commands run on one adapter, so that
// sequences (a write, then a writebuffer) are explored too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/SimulatedAdapter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One adapter for the whole run: its 32 MiB memory is made once.
    static sim::CSimulatedAdapter adapter;
    std::string_view script(reinterpret_cast<const char*>(data), size);
    while (true) {
        const std::size_t end = script.find('\n');
        const std::string_view command = script.substr(0, end);
        const std::string answer = adapter.Execute(command);
        if (answer.size() > sim::CSimulatedAdapter::kMaxAnswer || answer.size() < 3 ||
            answer.back() != '\n')
            __builtin_trap();
        if (answer.rfind("OK", 0) != 0 && answer.rfind("ERR,", 0) != 0)
            __builtin_trap();
        if (end == std::string_view::npos)
            break;
        script.remove_prefix(end + 1);
    }
    return 0;
}
