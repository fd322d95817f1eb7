/*
 * Loads a device library and resolves its functions by name, handing out an object only when all
 * are found.
 */
#include "merakolib/ForeignLibrary.h"

namespace merakolib {

std::unique_ptr<CForeignLibrary> CForeignLibrary::Load(const std::string& path, std::string* cause)
{
    auto library = platform::CSharedLibrary::Load(path, cause);
    if (!library)
        return nullptr;
    std::unique_ptr<CForeignLibrary> foreign(new CForeignLibrary);
    for (std::size_t i = 0; i < kCallCount; ++i) {
        foreign->m_functions[i] =
            library->Function(kCallNames[i].name, kCallNames[i].argumentBytes);
        if (!foreign->m_functions[i]) {
            *cause = std::string("no function ") + kCallNames[i].name + " in the library";
            return nullptr;
        }
    }
    // Held beside the pointers, because they are valid only while the library stays loaded.
    foreign->m_library = std::move(library);
    return foreign;
}

} // namespace merakolib
