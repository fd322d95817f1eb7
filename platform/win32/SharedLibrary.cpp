#include "platform/SharedLibrary.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace platform {

namespace {

std::string Utf8(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                          nullptr, nullptr);
    return text;
}

// The word a marked module keeps in its section named kMarkWordSection: its headers, as the
// loader mapped them, say where that section lies.
const volatile int32_t* MarkWordIn(HMODULE module, std::string_view mark)
{
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0)
        return nullptr;
    // The file header and the section table lie where they do in 32-bit and 64-bit images
    // alike; only the optional header between them differs, and it gives its own size.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE)
        return nullptr;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    const std::size_t nameSize = sizeof kMarkWordSection - 1;
    static_assert(sizeof kMarkWordSection - 1 <= IMAGE_SIZEOF_SHORT_NAME);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const char* name = reinterpret_cast<const char*>(section->Name);
        if (std::memcmp(name, kMarkWordSection, nameSize) != 0 ||
            (nameSize < IMAGE_SIZEOF_SHORT_NAME && name[nameSize] != '\0'))
            continue;
        return MarkWordAt(base + section->VirtualAddress, section->Misc.VirtualSize, mark);
    }
    return nullptr;
}

std::wstring Wide(std::string_view text)
{
    if (text.empty())
        return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

std::string SystemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"";
    if (text)
        ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : Utf8(message);
}

const char* MachineName(WORD machine)
{
    switch (machine) {
    case IMAGE_FILE_MACHINE_I386:
        return "32-bit";
    case IMAGE_FILE_MACHINE_AMD64:
        return "64-bit";
    default:
        return nullptr;
    }
}

// The machine this program was built for, from its own image in memory.
WORD OwnMachine()
{
    const auto* base = reinterpret_cast<const unsigned char*>(::GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return nt->FileHeader.Machine;
}

// Why the file cannot be loaded into this program, from its PE header; "" when it may be.
std::string Unfit(const std::filesystem::path& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return "no such file";
    if (std::filesystem::is_directory(status))
        return "a folder, not a shared library";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "cannot be read";
    IMAGE_DOS_HEADER dos{};
    if (!file.read(reinterpret_cast<char*>(&dos), sizeof dos) ||
        dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0)
        return "not a shared library";
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    file.seekg(dos.e_lfanew);
    if (!file.read(reinterpret_cast<char*>(&signature), sizeof signature) ||
        signature != IMAGE_NT_SIGNATURE ||
        !file.read(reinterpret_cast<char*>(&header), sizeof header))
        return "not a shared library";
    const WORD own = OwnMachine();
    if (header.Machine != own) {
        const char* theirs = MachineName(header.Machine);
        const char* ours = MachineName(own);
        if (theirs && ours)
            return std::string("a ") + theirs + " library in a " + ours + " program";
        return "a library for another processor";
    }
    if (!(header.Characteristics & IMAGE_FILE_DLL))
        return "not a shared library";
    return {};
}

} // namespace

std::unique_ptr<CSharedLibrary> CSharedLibrary::Load(const std::string& path, std::string* cause)
{
    if (path.empty()) {
        *cause = "no file named";
        return nullptr;
    }
    std::error_code error;
    // A bare name would be looked for along the system's search path, not in this folder.
    std::filesystem::path full =
        std::filesystem::absolute(std::filesystem::path(Wide(path)), error).lexically_normal();
    if (error) {
        *cause = "cannot be read: " + error.message();
        return nullptr;
    }
    if (std::string unfit = Unfit(full); !unfit.empty()) {
        *cause = std::move(unfit);
        return nullptr;
    }
    // No box about a missing dependency: the cause goes to the caller. The libraries it needs
    // are looked for beside it first.
    DWORD previous = 0;
    ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
    HMODULE module = ::LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD code = ::GetLastError();
    ::SetThreadErrorMode(previous, nullptr);
    if (!module) {
        *cause = "cannot be loaded: " + SystemMessage(code);
        return nullptr;
    }
    std::unique_ptr<CSharedLibrary> library(new CSharedLibrary);
    library->m_handle = module;
    library->m_path = Utf8(full.wstring());
    return library;
}

CSharedLibrary::~CSharedLibrary()
{
    if (m_handle)
        ::FreeLibrary(static_cast<HMODULE>(m_handle));
}

void* CSharedLibrary::Function(const char* name, unsigned argumentBytes) const
{
    const auto module = static_cast<HMODULE>(m_handle);
    // Named strings, not "_" + (name + bytes): on 32-bit x86 GCC 12 takes a prefix put in front
    // of a temporary for a 2 GiB overlapping copy and warns (-Wrestrict), wrongly.
    const std::string plain(name);
    const std::string decorated = plain + "@" + std::to_string(argumentBytes);
    // As written; as MinGW exports a stdcall function; as MSVC does; a cdecl name with the
    // underscore some tools keep.
    for (const std::string& candidate : {plain, decorated, "_" + decorated, "_" + plain}) {
        if (FARPROC found = ::GetProcAddress(module, candidate.c_str()))
            return reinterpret_cast<void*>(found);
    }
    return nullptr;
}

std::string ProgramFolder()
{
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return ".";
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    return Utf8(
        std::filesystem::path(std::wstring(name.begin(), name.end())).parent_path().wstring());
}

std::optional<ModuleInfo> ModuleAt(const void* address, std::string_view mark)
{
    HMODULE module = nullptr;
    if (!address || !::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                          static_cast<LPCWSTR>(address), &module))
        return std::nullopt;
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0)
            return std::nullopt;
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    ModuleInfo info;
    info.path = Utf8(std::wstring(name.begin(), name.end()));
    const std::wstring resource = Wide(mark);
    info.marked =
        ::FindResourceW(module, resource.c_str(), MAKEINTRESOURCEW(10) /* RCDATA */) != nullptr;
    // A maker's module may hold a section of any name: only ours is read for a word.
    if (info.marked)
        info.word = MarkWordIn(module, mark);
    return info;
}

#if defined(__i386__)

// cdecl or stdcall: the callee may or may not take its arguments off the stack. The thunk keeps
// the stack pointer in its frame and puts it back after the call, so either leaves the stack as
// it was. The arguments go on a 16-byte aligned stack, as the strictest compilers assume.
extern "C" int32_t merako_call_restoring_stack(void* function, const uint32_t* words,
                                               uint32_t count);
asm(R"(
    .text
    .globl _merako_call_restoring_stack
    .def _merako_call_restoring_stack; .scl 2; .type 32; .endef
_merako_call_restoring_stack:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 8(%ebp), %eax
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    leal 0(,%ecx,4), %edx
    subl %edx, %esp
    andl $-16, %esp
    xorl %edx, %edx
1:
    cmpl %ecx, %edx
    jae 2f
    movl (%esi,%edx,4), %ebx
    movl %ebx, (%esp,%edx,4)
    incl %edx
    jmp 1b
2:
    call *%eax
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

int32_t CallForeign(void* function)
{
    return merako_call_restoring_stack(function, nullptr, 0);
}

int32_t CallForeign(void* function, unsigned char* buffer, uint32_t count)
{
    const uint32_t words[] = {static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(buffer)),
                              count};
    return merako_call_restoring_stack(function, words, 2);
}

int32_t CallForeign(void* function, const char* text, char* out, int32_t size)
{
    const uint32_t words[] = {static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(text)),
                              static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(out)),
                              static_cast<uint32_t>(size)};
    return merako_call_restoring_stack(function, words, 3);
}

#else

// 64-bit Windows has one calling convention.
int32_t CallForeign(void* function)
{
    return reinterpret_cast<int32_t (*)()>(function)();
}

int32_t CallForeign(void* function, unsigned char* buffer, uint32_t count)
{
    return reinterpret_cast<int32_t (*)(unsigned char*, uint32_t)>(function)(buffer, count);
}

int32_t CallForeign(void* function, const char* text, char* out, int32_t size)
{
    return reinterpret_cast<int32_t (*)(const char*, char*, int32_t)>(function)(text, out, size);
}

#endif

} // namespace platform
