#pragma once
// The names a shared library exports, for the tests that a library offers only its C API.
#include <dlfcn.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace merakotest {

// The names defined in the dynamic symbol table (nm -D) of the shared library that holds
// function; nothing when the library cannot be found or nm cannot read it.
inline std::optional<std::set<std::string>> ExportedNames(void* function)
{
    Dl_info info{};
    if (dladdr(function, &info) == 0 || info.dli_fname == nullptr)
        return std::nullopt;
    const std::string command = std::string("nm -D --defined-only '") + info.dli_fname + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::set<std::string> names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const std::size_t space = text.rfind(' ');
        // "address type name"; absolute symbols such as the version node carry no code.
        if (space == std::string::npos || text.size() < 3 || text[space - 1] == 'A')
            continue;
        names.insert(text.substr(space + 1));
    }
    if (pclose(pipe) != 0)
        return std::nullopt;
    return names;
}

} // namespace merakotest
