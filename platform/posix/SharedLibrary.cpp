#include "platform/SharedLibrary.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The start of an ELF file: enough for its class, type and machine.
struct ElfHead {
    unsigned char ident[EI_NIDENT];
    uint16_t type;
    uint16_t machine;
};

bool ReadHead(const char* path, ElfHead* head, std::string* cause)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *cause = errno == ENOENT ? "no such file"
                                 : std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *cause = S_ISDIR(info.st_mode) ? "a folder, not a shared library" : "not a shared library";
        return false;
    }
    const ssize_t got = ::read(fd, head, sizeof *head);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof *head) ||
        std::memcmp(head->ident, ELFMAG, SELFMAG) != 0) {
        *cause = "not a shared library";
        return false;
    }
    return true;
}

// The class and machine of this program, from its own header: a library must match both.
const ElfHead& OwnHead()
{
    static const ElfHead head = [] {
        ElfHead own{};
        std::string ignored;
        if (!ReadHead("/proc/self/exe", &own, &ignored)) {
            own.ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
            own.ident[EI_DATA] = ELFDATA2LSB;
            own.machine = 0;
        }
        return own;
    }();
    return head;
}

// Why the file cannot be loaded into this program, or "" when it may be.
std::string Unfit(const ElfHead& head)
{
    const ElfHead& own = OwnHead();
    const auto bits = [](unsigned char elfClass) {
        return elfClass == ELFCLASS32 ? "32-bit" : elfClass == ELFCLASS64 ? "64-bit" : "unknown";
    };
    if (head.ident[EI_CLASS] != own.ident[EI_CLASS])
        return std::string("a ") + bits(head.ident[EI_CLASS]) + " library in a " +
               bits(own.ident[EI_CLASS]) + " program";
    if (head.ident[EI_DATA] != own.ident[EI_DATA])
        return "a library for another processor";
    // The header is in the file's own byte order, which is now known to be ours.
    if (head.type != ET_DYN)
        return "not a shared library";
    if (own.machine != 0 && head.machine != own.machine)
        return "a library for another processor";
    return {};
}

// The loaded object whose segments hold an address, whether one of its notes is named mark,
// and the word that note leads to.
struct NoteSearch {
    const void* address = nullptr;
    std::string_view mark;
    bool found = false;
    bool marked = false;
    const volatile int32_t* word = nullptr;
};

// How many bytes of the object's loaded segments lie from at on; 0 when at is outside them.
std::size_t LoadedFrom(const dl_phdr_info* info, ElfW(Addr) at)
{
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && at >= start && at < start + segment.p_memsz)
            return static_cast<std::size_t>(start + segment.p_memsz - at);
    }
    return 0;
}

// The mark's description: 1, then (when there is more) the place of the word's text as an
// offset from that second field itself, which a link resolves with no relocation at load.
void ReadMark(const dl_phdr_info* info, const unsigned char* description, std::size_t size,
              NoteSearch* search)
{
    search->marked = true;
    if (size < 2 * sizeof(int32_t))
        return;
    int32_t offset = 0;
    std::memcpy(&offset, description + sizeof(int32_t), sizeof offset);
    const ElfW(Addr) at = reinterpret_cast<ElfW(Addr)>(description + sizeof(int32_t)) +
                          static_cast<ElfW(Addr)>(static_cast<ElfW(Sxword)>(offset));
    // Only what the object itself holds: an offset that leads out of it is no word.
    const std::size_t left = LoadedFrom(info, at);
    if (const auto* word =
            MarkWordAt(reinterpret_cast<const unsigned char*>(at), left, search->mark))
        search->word = word;
}

void FindMark(const dl_phdr_info* info, const ElfW(Phdr) & segment, NoteSearch* search)
{
    const std::string_view mark = search->mark;
    const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr);
    std::size_t left = segment.p_memsz;
    while (left >= sizeof(ElfW(Nhdr))) {
        ElfW(Nhdr) note;
        std::memcpy(&note, at, sizeof note);
        const std::size_t nameSize = (note.n_namesz + 3u) & ~std::size_t{3};
        const std::size_t descSize = (note.n_descsz + 3u) & ~std::size_t{3};
        const std::size_t whole = sizeof note + nameSize + descSize;
        if (whole > left)
            break;
        const char* name = reinterpret_cast<const char*>(at + sizeof note);
        // n_namesz counts the name's zero.
        if (note.n_namesz == mark.size() + 1 && std::memcmp(name, mark.data(), mark.size()) == 0 &&
            name[mark.size()] == '\0') {
            ReadMark(info, at + sizeof note + nameSize, note.n_descsz, search);
            return;
        }
        at += whole;
        left -= whole;
    }
}

int VisitObject(dl_phdr_info* info, std::size_t, void* data)
{
    auto* search = static_cast<NoteSearch*>(data);
    const auto address = reinterpret_cast<ElfW(Addr)>(search->address);
    if (LoadedFrom(info, address) == 0)
        return 0;
    search->found = true;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum && !search->marked; ++i)
        if (info->dlpi_phdr[i].p_type == PT_NOTE)
            FindMark(info, info->dlpi_phdr[i], search);
    return 1;
}

} // namespace

std::unique_ptr<CSharedLibrary> CSharedLibrary::Load(const std::string& path, std::string* cause)
{
    if (path.empty()) {
        *cause = "no file named";
        return nullptr;
    }
    // A name without a slash would be looked for along the loader's path, not here.
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    if (error) {
        *cause = "cannot be read: " + error.message();
        return nullptr;
    }
    full = full.lexically_normal();
    ElfHead head{};
    if (!ReadHead(full.c_str(), &head, cause))
        return nullptr;
    if (std::string unfit = Unfit(head); !unfit.empty()) {
        *cause = std::move(unfit);
        return nullptr;
    }
    // Bound now, so that a library missing what it needs fails here and not at a call; local,
    // so that its names never stand in for another library's.
    void* handle = ::dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = ::dlerror();
        *cause = std::string("cannot be loaded: ") + (text ? text : "unknown reason");
        return nullptr;
    }
    std::unique_ptr<CSharedLibrary> library(new CSharedLibrary);
    library->m_handle = handle;
    library->m_path = full.string();
    return library;
}

CSharedLibrary::~CSharedLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

void* CSharedLibrary::Function(const char* name, unsigned) const
{
    // One convention and one spelling of a name on this system.
    return ::dlsym(m_handle, name);
}

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : program.parent_path().string();
}

std::optional<ModuleInfo> ModuleAt(const void* address, std::string_view mark)
{
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname)
        return std::nullopt;
    ModuleInfo module;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(info.dli_fname, error);
    module.path = error ? std::string(info.dli_fname) : full.lexically_normal().string();
    NoteSearch search;
    search.address = address;
    search.mark = mark;
    ::dl_iterate_phdr(VisitObject, &search);
    module.marked = search.marked;
    module.word = search.word;
    return module;
}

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

} // namespace platform
