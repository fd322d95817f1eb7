// "lib:PATH": an adapter behind its maker's device library. The library holds one adapter for
// the whole process and was never promised to more than one caller at a time, so a library is
// opened once per process and every call into it is serialised. What it writes is not trusted:
// an answer is never read past the buffer it was given, and a result other than 1 is a failure.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "merakolib/Backend.h"
#include "merakolib/ForeignLibrary.h"
#include "wire/Address.h"

namespace merakolib {

namespace {

class CLibraryBackend;

// The libraries open in this process. Never destroyed: a backend may close after the
// program's other statics are gone, and the closing at exit needs it to the last.
class COpenLibraries {
public:
    static COpenLibraries& Get()
    {
        static COpenLibraries* open = new COpenLibraries;
        return *open;
    }

    // False when a backend holds the library already.
    bool Claim(const void* entry, CLibraryBackend* backend)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& held : m_held)
            if (held.entry == entry)
                return false;
        m_held.push_back({entry, backend});
        return true;
    }
    void Release(const CLibraryBackend* backend)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_held, [&](const Held& held) { return held.backend == backend; });
    }
    // A script that forgot to close leaves its adapter to us: closed at exit, as a close
    // would. Registered after a library's first open, so that it runs before the destructors
    // of that library's own statics, which its open made.
    static void CloseAllAtExit();
    void CloseAtExit(const void* entry)
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_closedAtExit.begin(), m_closedAtExit.end(), entry) != m_closedAtExit.end())
            return;
        m_closedAtExit.push_back(entry);
        std::atexit(CloseAllAtExit);
    }

private:
    struct Held {
        const void* entry;
        CLibraryBackend* backend;
    };
    std::mutex m_mutex;
    std::vector<Held> m_held;
    std::vector<const void*> m_closedAtExit;
};

class CLibraryBackend final : public CBackend {
public:
    CLibraryBackend(std::string path, bool refuseOwn)
        : m_path(std::move(path)), m_refuseOwn(refuseOwn)
    {
    }
    ~CLibraryBackend() override { Close(); }

    Status Open() override
    {
        std::string cause;
        auto library = CForeignLibrary::Load(m_path, &cause);
        if (!library) {
            m_connectCause = std::move(cause);
            return Status::OpenFailed;
        }
        if (m_refuseOwn) {
            const auto module = platform::ModuleAt(library->Entry(), wire::kOwnLibraryMark);
            if (module && module->marked) {
                m_connectCause =
                    "this is our own device library, not a maker's: it would call itself";
                return Status::OpenFailed;
            }
        }
        if (!COpenLibraries::Get().Claim(library->Entry(), this)) {
            m_connectCause = "the library is open already in this process (it holds one adapter)";
            return Status::OpenFailed;
        }
        std::lock_guard lock(m_mutex);
        m_library = std::move(library);
        if (m_library->OpenDevice() != 1) {
            m_library.reset();
            COpenLibraries::Get().Release(this);
            m_connectCause = "the library found no adapter";
            return Status::OpenFailed;
        }
        COpenLibraries::Get().CloseAtExit(m_library->Entry());
        return Status::Ok;
    }

    void Close()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_library) {
                m_library->CloseDevice();
                m_library.reset();
            }
        }
        COpenLibraries::Get().Release(this);
    }

    Status SendCommand(std::string_view command, char* answer, std::size_t size,
                       std::size_t* length) override
    {
        const auto room = static_cast<int32_t>(std::min<std::size_t>(size, INT32_MAX));
        std::lock_guard lock(m_mutex);
        if (!m_library)
            return Status::NotOpen;
        // The library takes a zero-terminated text and an int32_t size.
        m_command.assign(command);
        const int32_t result = m_library->SendCommand(m_command.c_str(), answer, room);
        if (result != 1)
            return Failed(CForeignLibrary::kSendCommand, result);
        const void* zero = std::memchr(answer, 0, static_cast<std::size_t>(room));
        if (!zero) {
            // Cut at the buffer, so that no caller reads past it.
            answer[room - 1] = '\0';
            m_faultCause = "the library wrote an answer with no zero byte in its " +
                           std::to_string(room) + " bytes";
            return Status::LibraryFault;
        }
        *length = static_cast<std::size_t>(static_cast<const char*>(zero) - answer);
        return Status::Ok;
    }

    Status ReadMemory(uint8_t* out, uint32_t count) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_library)
            return Status::NotOpen;
        const int32_t result = m_library->GetBuffer(out, count);
        return result == 1 ? Status::Ok : Failed(CForeignLibrary::kGetBuffer, result);
    }

    Status WriteMemory(const uint8_t* data, uint32_t count) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_library)
            return Status::NotOpen;
        // The library's call takes a pointer it may write through; the caller's data is not
        // ours to let it change.
        const int32_t result = m_library->PutBuffer(const_cast<uint8_t*>(data), count);
        return result == 1 ? Status::Ok : Failed(CForeignLibrary::kPutBuffer, result);
    }

    Status SetVoltage(wire::Voltage voltage) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_library)
            return Status::NotOpen;
        const int32_t result = m_library->SetVoltage(voltage);
        return result == 1 ? Status::Ok : Failed(VoltageCall(voltage), result);
    }

    // A maker's library reports no memory size: none is invented.
    uint32_t MemorySize() const override { return 0; }

private:
    Status Failed(CallId call, int32_t result)
    {
        m_faultCause = std::string(NameOf(call)) + " returned " + std::to_string(result);
        return Status::LibraryFault;
    }

    const std::string m_path;
    const bool m_refuseOwn;
    std::mutex m_mutex;
    std::unique_ptr<CForeignLibrary> m_library;
    std::string m_command;

    friend class COpenLibraries;
};

void COpenLibraries::CloseAllAtExit()
{
    COpenLibraries& open = Get();
    for (;;) {
        CLibraryBackend* backend = nullptr;
        {
            std::lock_guard lock(open.m_mutex);
            if (open.m_held.empty())
                return;
            backend = open.m_held.front().backend;
        }
        backend->Close();
    }
}

} // namespace

std::unique_ptr<CBackend> CreateLibraryBackend(std::string path, bool refuseOwn)
{
    return std::make_unique<CLibraryBackend>(std::move(path), refuseOwn);
}

} // namespace merakolib
