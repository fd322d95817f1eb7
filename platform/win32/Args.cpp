/*
 * Rebuilds the argument list in UTF-8 from the process's wide command line and points argc and
 * argv into storage this object owns, so it must outlive their use.
 */
#include "platform/Args.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {

Utf8Arguments::Utf8Arguments(int& argc, char**& argv)
{
    int count = 0;
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) {
            const int size =
                WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string text(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
            if (size > 1)
                WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
            m_arguments.push_back(std::move(text));
        }
        LocalFree(wide);
    }
    // Pointers wait until every string is in place: a growing vector moves its strings, and short
    // ones carry their text inside.
    for (std::string& argument : m_arguments)
        m_pointers.push_back(argument.data());
    m_pointers.push_back(nullptr);
    if (!m_arguments.empty()) {
        argc = static_cast<int>(m_arguments.size());
        argv = m_pointers.data();
    }
}

} // namespace platform
