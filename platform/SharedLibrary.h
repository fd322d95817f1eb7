#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Shared libraries loaded by path while the program runs, their functions found by name, and
// calls into a library that is not ours, whose calling convention we cannot know for sure.
namespace platform {

// A shared library loaded for as long as the object lives.
class CSharedLibrary {
public:
    // Loads the library at the path as typed (a UTF-8 text), relative to the current folder
    // when it is not absolute: never through the system's search path, so that "x.so" is the
    // x.so in this folder. The file's header is read first, so that a file that cannot be
    // loaded says why in words: "no such file", "not a shared library", "a 32-bit library in
    // a 64-bit program". Null on failure, with *cause set.
    static std::unique_ptr<CSharedLibrary> Load(const std::string& path, std::string* cause);
    ~CSharedLibrary();
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // The function exported as name, whose arguments take argumentBytes bytes on a 32-bit
    // stack. A 32-bit Windows library may export it under a stdcall name, as one compiler or
    // another writes it ("name@12", "_name@12"): those are found too. Null when none is there.
    void* Function(const char* name, unsigned argumentBytes) const;

    // The file the system loaded, by its full path.
    const std::string& Path() const { return m_path; }

private:
    CSharedLibrary() = default;

    void* m_handle = nullptr;
    std::string m_path;
};

// The folder of the running program's file, in UTF-8: where a program's own libraries lie.
std::string ProgramFolder();

// Beside its mark, a marked module may keep a word for the program that loaded it: 32 bits the
// module keeps current, which the program reads without calling into it. The word lies behind
// the mark's text and its zero, padded with zeros to a multiple of 4 bytes, so that a stray
// offset or another module's section of the same name is never taken for it. On ELF the mark
// note's description holds 1 and then the place of that text as an offset from itself (a
// description of 1 alone: marked, with no word); on Windows, where a resource cannot hold an
// address, a section named kMarkWordSection holds it.
inline constexpr char kMarkWordSection[] = ".mkpeer"; // at most 8 bytes: a PE section's name
inline constexpr std::size_t MarkWordPrefix(std::string_view mark)
{
    return (mark.size() + 4) & ~std::size_t{3};
}
// The word behind the text at (size bytes readable there), or null when the text is not mark's.
inline const volatile int32_t* MarkWordAt(const unsigned char* at, std::size_t size,
                                          std::string_view mark)
{
    const std::size_t prefix = MarkWordPrefix(mark);
    if (!at || size < prefix + sizeof(int32_t))
        return nullptr;
    for (std::size_t i = 0; i < prefix; ++i)
        if (at[i] != (i < mark.size() ? static_cast<unsigned char>(mark[i]) : 0u))
            return nullptr;
    return reinterpret_cast<const volatile int32_t*>(at + prefix);
}

// The loaded module (program or shared library) that holds address, as the loader records it:
// its file by full path, and whether it carries our mark (marked), a note (ELF) or a resource
// (Windows) named mark. nullopt when no module holds address.
struct ModuleInfo {
    std::string path;
    bool marked = false;
    // The marked module's word, when it keeps one; null otherwise.
    const volatile int32_t* word = nullptr;
};
std::optional<ModuleInfo> ModuleAt(const void* address, std::string_view mark);

// Calls into a function of a foreign library, of the three shapes a device library's calls
// take. Where a library may follow either of two conventions (cdecl, where the caller clears
// the arguments, or stdcall, where the callee does: 32-bit Windows), the stack pointer is
// restored after the call whatever the callee did, so both are safe.
int32_t CallForeign(void* function);
int32_t CallForeign(void* function, unsigned char* buffer, uint32_t count);
int32_t CallForeign(void* function, const char* text, char* out, int32_t size);

} // namespace platform
