#pragma once

#include <string>
#include <vector>

namespace platform {

// main's arguments in UTF-8 on every system. Windows hands a program its narrow arguments in
// the legacy code page, where a name like "josé.bin" may not survive: there the UTF-16 command
// line is taken and converted. Constructed at the top of main, it points argc and argv at its
// own copy, which lives as long as it does.
class Utf8Arguments {
public:
    Utf8Arguments(int& argc, char**& argv);
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

private:
    std::vector<std::string> m_arguments;
    std::vector<char*> m_pointers;
};

} // namespace platform
