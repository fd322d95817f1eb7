// The nine exported functions of MERAKOLIB. They keep the one open backend, check the
// arguments the same way for every backend, serialise the calls and trace them.
#include "merakolib.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "merakolib/Backend.h"
#include "merakolib/Trace.h"

using merakolib::Status;

namespace {

struct CLibraryState {
    std::mutex mutex; // the panel calls from one thread; this only keeps misuse harmless
    std::unique_ptr<merakolib::CBackend> backend;
    merakolib::CTrace trace;
    bool traceConfigured = false;
};

CLibraryState& State()
{
    static CLibraryState state;
    return state;
}

// One library call: holds the lock for its length and writes its trace line at the end.
class CCall {
public:
    // MERAKO_TRACE is read at the first call and again at every open.
    CCall(const char* name, bool rereadTrace = false)
        : m_state(State()), m_lock(m_state.mutex), m_name(name)
    {
        if (rereadTrace || !m_state.traceConfigured) {
            m_state.trace.Configure();
            m_state.traceConfigured = true;
        }
        if (m_state.trace.Enabled())
            m_start = std::chrono::steady_clock::now();
    }

    merakolib::CBackend* Backend() const { return m_state.backend.get(); }
    CLibraryState& Library() const { return m_state; }

    int32_t Finish(Status status, std::string_view command = {}, std::string_view answer = {})
    {
        const int32_t result = status == Status::Ok ? 1 : 0;
        const uint64_t stale = m_state.backend ? m_state.backend->TakeStaleReplies() : 0;
        if (m_state.trace.Enabled()) {
            std::string reason;
            if (status != Status::Ok) {
                reason = merakolib::Describe(status);
                if (status == Status::Refused && m_state.backend &&
                    !m_state.backend->LastReason().empty())
                    reason += ": " + m_state.backend->LastReason();
            }
            // Replies of other requests that the call read past: the link is out of step
            // somewhere, which an operator looking at a trace wants to know.
            if (stale) {
                if (!reason.empty())
                    reason += "; ";
                reason += std::to_string(stale) + (stale == 1 ? " stale reply" : " stale replies") +
                          " discarded";
            }
            m_state.trace.Write(m_name, command, answer, result, reason,
                                std::chrono::steady_clock::now() - m_start);
        }
        return result;
    }

private:
    CLibraryState& m_state;
    std::lock_guard<std::mutex> m_lock;
    const char* m_name;
    std::chrono::steady_clock::time_point m_start;
};

std::string CountText(uint32_t count)
{
    return "count=" + std::to_string(count);
}

int32_t SetVoltage(const char* name, wire::Voltage voltage, std::string_view text)
{
    CCall call(name);
    if (!call.Backend())
        return call.Finish(Status::NotOpen, text);
    return call.Finish(call.Backend()->SetVoltage(voltage), text);
}

} // namespace

extern "C" {

int32_t MERAKO_OpenDevice(void)
{
    CCall call("MERAKO_OpenDevice", true);
    const char* value = std::getenv("MERAKO_DEVICE");
    const std::string device = value ? value : "";
    const std::string command = "MERAKO_DEVICE=" + device;
    // Opening again starts over with the device named now.
    call.Library().backend.reset();
    auto backend = merakolib::CreateBackend(device);
    if (!backend)
        return call.Finish(Status::NoBackend, command);
    const Status status = backend->Open();
    if (status != Status::Ok)
        return call.Finish(status, command);
    call.Library().backend = std::move(backend);
    return call.Finish(Status::Ok, command, "mem=" + std::to_string(call.Backend()->MemorySize()));
}

int32_t MERAKO_CloseDevice(void)
{
    CCall call("MERAKO_CloseDevice");
    if (!call.Backend())
        return call.Finish(Status::NotOpen);
    call.Library().backend.reset();
    return call.Finish(Status::Ok);
}

int32_t MERAKO_SendCommand(const char* command, char* answer, int32_t size)
{
    CCall call("MERAKO_SendCommand");
    if (!call.Backend())
        return call.Finish(Status::NotOpen, command ? command : "");
    if (!command || !answer || size <= 0)
        return call.Finish(Status::BadArgument, command ? command : "");
    const std::string_view text(command);
    // The protocol's limit, kept by every backend alike.
    if (text.size() > wire::kMaxCommand)
        return call.Finish(Status::TooLarge, text);
    std::size_t length = 0;
    const Status status =
        call.Backend()->SendCommand(text, answer, static_cast<std::size_t>(size), &length);
    return call.Finish(
        status, text, status == Status::Ok ? std::string_view(answer, length) : std::string_view());
}

int32_t MERAKO_GetBuffer(unsigned char* buffer, uint32_t count)
{
    CCall call("MERAKO_GetBuffer");
    if (!call.Backend())
        return call.Finish(Status::NotOpen, CountText(count));
    if (!buffer && count)
        return call.Finish(Status::BadArgument, CountText(count));
    return call.Finish(call.Backend()->ReadMemory(buffer, count), CountText(count));
}

int32_t MERAKO_PutBuffer(unsigned char* buffer, uint32_t count)
{
    CCall call("MERAKO_PutBuffer");
    if (!call.Backend())
        return call.Finish(Status::NotOpen, CountText(count));
    if (!buffer && count)
        return call.Finish(Status::BadArgument, CountText(count));
    return call.Finish(call.Backend()->WriteMemory(buffer, count), CountText(count));
}

int32_t MERAKO_SetExternalPowerLevel_Off(void)
{
    return SetVoltage("MERAKO_SetExternalPowerLevel_Off", wire::Voltage::Off, "off");
}

int32_t MERAKO_SetExternalPowerLevel_3V3(void)
{
    return SetVoltage("MERAKO_SetExternalPowerLevel_3V3", wire::Voltage::V3_3, "3.3 V");
}

int32_t MERAKO_SetExternalPowerLevel_2V5(void)
{
    return SetVoltage("MERAKO_SetExternalPowerLevel_2V5", wire::Voltage::V2_5, "2.5 V");
}

int32_t MERAKO_SetExternalPowerLevel_1V8(void)
{
    return SetVoltage("MERAKO_SetExternalPowerLevel_1V8", wire::Voltage::V1_8, "1.8 V");
}

} // extern "C"
