#pragma once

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

// The loaded module (program or shared library) that holds address, as the loader records it:
// its file by full path, and whether it carries our mark (marked), a note (ELF) or a resource
// (Windows) named mark. nullopt when no module holds address.
struct ModuleInfo {
    std::string path;
    bool marked = false;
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
