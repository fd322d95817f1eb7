#include "platform/Environment.h"

#include <cstdlib>
#include <string_view>
#include <windows.h>

namespace platform {

namespace {

std::string Utf8(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                            size, nullptr, nullptr);
    return text;
}

} // namespace

std::vector<std::string> PathListFromEnvironment(const char* name)
{
    std::vector<std::string> paths;
    // The wide environment: a narrow one is in the legacy code page, where a folder's name
    // may not survive.
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wideName.c_str());
    if (!value)
        return paths;
    std::wstring_view rest = value;
    while (true) {
        const std::size_t semicolon = rest.find(L';');
        // Entries are often written in double quotes, as in PATH; the quotes are no part of the
        // name.
        std::wstring_view path = rest.substr(0, semicolon);
        if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
            path = path.substr(1, path.size() - 2);
        if (!path.empty())
            paths.push_back(Utf8(path));
        if (semicolon == std::wstring_view::npos)
            break;
        rest.remove_prefix(semicolon + 1);
    }
    return paths;
}

} // namespace platform
