/*
 * Runs each adapter call through the same steps: a CCall starts the trace, the device checks state
 * and arguments, the backend does the work, and Finish records the cause and passes the status
 * back. Open must succeed before the other calls reach a backend; until then they end with
 * NotOpen. The cause is kept even when tracing is off, since callers can ask for it afterwards.
 * Nothing here locks, so calls on one device must not overlap.
 */
#include "merakolib/Device.h"

#include <chrono>

#include "merakolib/NineCalls.h"

namespace merakolib {

namespace {

// Buffer calls trace their size, such as "count=16", and not the bytes themselves.
std::string CountText(uint32_t count)
{
    return "count=" + std::to_string(count);
}

} // namespace

// One call: reads MERAKO_TRACE when asked (and at the first call), keeps the cause of a
// failure and writes the trace line at the end.
class CDevice::CCall {
public:
    // Keeps the name pointer without copying it, so the text must outlive the call.
    CCall(CDevice& device, const char* name, bool rereadTrace = false)
        : m_device(device), m_name(name)
    {
        // The second test covers a call made before any Open, such as a Close on a fresh device,
        // which would otherwise run with an unconfigured trace.
        if (rereadTrace || !m_device.m_traceConfigured) {
            m_device.m_trace.Configure();
            m_device.m_traceConfigured = true;
        }
        if (m_device.m_trace.Enabled())
            m_start = std::chrono::steady_clock::now();
    }

    // Hands the status back unchanged, so that each method can end with one return through here on
    // every path.
    Status Finish(Status status, std::string_view command = {}, std::string_view answer = {})
    {
        // Null after a close or a failed open; each use below has to allow for that.
        CBackend* backend = m_device.m_backend.get();
        m_device.m_cause = status == Status::Ok ? std::string() : CauseOf(status, backend);
        // Taken even when tracing is off: the count is reset by reading it, and left alone it
        // would be charged to a later call.
        const uint64_t stale = backend ? backend->TakeStaleReplies() : 0;
        if (m_device.m_trace.Enabled()) {
            std::string reason;
            if (status != Status::Ok) {
                reason = Describe(status);
                // A refusal adds the adapter's bare reason, because m_cause would repeat the
                // refusal in other words. For a time-out or a lost connection the cause adds only
                // the device name, so nothing is appended.
                if (status == Status::Refused && backend && !backend->LastReason().empty())
                    reason += ": " + backend->LastReason();
                else if (status == Status::NoBackend || status == Status::OpenFailed ||
                         status == Status::WrongHello || status == Status::LibraryFault)
                    reason += ": " + m_device.m_cause;
            }
            // Replies of other requests that the call read past: the link is out of step
            // somewhere, which an operator looking at a trace wants to know.
            if (stale) {
                // A successful call can have stale replies too; its reason is then just "2 stale
                // replies discarded", while a failed one reads "timed out; 1 stale reply
                // discarded".
                if (!reason.empty())
                    reason += "; ";
                reason += std::to_string(stale) + (stale == 1 ? " stale reply" : " stale replies") +
                          " discarded";
            }
            m_device.m_trace.Write(m_name, command, answer, status == Status::Ok ? 1 : 0, reason,
                                   std::chrono::steady_clock::now() - m_start);
        }
        return status;
    }

    // Finish for a backend that could not be had or reached: the device goes unopened.
    Status FinishUnopened(Status status, std::string cause, std::string_view command)
    {
        m_device.m_backend.reset();
        // Must be set before Finish, where CauseOf prefers it to anything a backend could tell.
        m_unopenedCause = std::move(cause);
        return Finish(status, command);
    }

private:
    std::string CauseOf(Status status, CBackend* backend) const
    {
        const std::string& device = m_device.m_device;
        // An empty device string is shown as "sim" in the cause.
        const std::string name = device.empty() ? "sim" : device;
        if (!m_unopenedCause.empty())
            return name + ": " + m_unopenedCause;
        switch (status) {
        case Status::OpenFailed:
        case Status::WrongHello:
            // Reached when a backend that is still held reports a failed connection during a later
            // call; a failed Open has already returned its own cause above.
            if (backend && !backend->ConnectCause().empty())
                return name + ": " + backend->ConnectCause();
            return name + ": " + Describe(status);
        case Status::TimedOut:
        case Status::PeerClosed:
        case Status::ProtocolError:
            return name + ": " + Describe(status);
        case Status::LibraryFault:
            if (backend && !backend->FaultCause().empty())
                return name + ": " + backend->FaultCause();
            return name + ": " + Describe(status);
        case Status::Refused:
            if (backend && !backend->LastReason().empty())
                return "adapter answered: " + backend->LastReason();
            return Describe(status);
        // NotOpen, BadArgument and TooLarge concern the call and not the adapter, so the device
        // name is left out.
        default:
            return Describe(status);
        }
    }

    CDevice& m_device;
    const char* m_name;
    std::string m_unopenedCause;
    std::chrono::steady_clock::time_point m_start;
};

CDevice::CDevice() = default;
CDevice::~CDevice() = default;

Status CDevice::Open(std::string_view device)
{
    CCall call(*this, NameOf(kOpenDevice), true);
    const std::string command = "MERAKO_DEVICE=" + std::string(device);
    // Opening again starts over with the device named now.
    m_backend.reset();
    // Stored before the attempt, because the cause of a failure begins with it; it stays after a
    // failed open.
    m_device = device;
    m_unparsable = false;
    auto backend = CreateBackend(device, m_rules);
    if (!backend)
        return call.FinishUnopened(Status::NoBackend, NoBackendCause(device, &m_unparsable),
                                   command);
    // The backend stays in a local until it has opened, so IsOpen is never true for one that
    // failed.
    const Status status = backend->Open();
    if (status != Status::Ok) {
        std::string cause = backend->ConnectCause();
        return call.FinishUnopened(status, cause.empty() ? Describe(status) : std::move(cause),
                                   command);
    }
    m_backend = std::move(backend);
    return call.Finish(Status::Ok, command, "mem=" + std::to_string(m_backend->MemorySize()));
}

Status CDevice::Close()
{
    CCall call(*this, NameOf(kCloseDevice));
    if (!m_backend)
        return call.Finish(Status::NotOpen);
    // Destroying the backend does the closing; a second Close then finds none and returns NotOpen.
    m_backend.reset();
    return call.Finish(Status::Ok);
}

Status CDevice::SendCommand(const char* command, char* answer, int32_t size, std::size_t* length)
{
    CCall call(*this, NameOf(kSendCommand));
    // State is checked before arguments: a null command on a closed device gives NotOpen. These
    // early returns leave *length untouched.
    if (!m_backend)
        return call.Finish(Status::NotOpen, command ? command : "");
    if (!command || !answer || size <= 0)
        return call.Finish(Status::BadArgument, command ? command : "");
    const std::string_view text(command);
    // The protocol's limit, kept by every backend alike.
    if (text.size() > wire::kMaxCommand)
        return call.Finish(Status::TooLarge, text);
    std::size_t got = 0;
    const Status status =
        m_backend->SendCommand(text, answer, static_cast<std::size_t>(size), &got);
    if (length)
        *length = status == Status::Ok ? got : 0;
    // The answer buffer is traced only after a success, since a failed call may not have filled
    // it.
    return call.Finish(status, text,
                       status == Status::Ok ? std::string_view(answer, got) : std::string_view());
}

Status CDevice::GetBuffer(uint8_t* buffer, uint32_t count)
{
    CCall call(*this, NameOf(kGetBuffer));
    if (!m_backend)
        return call.Finish(Status::NotOpen, CountText(count));
    // A null buffer is accepted with a count of 0 and goes on to the backend as it is.
    if (!buffer && count)
        return call.Finish(Status::BadArgument, CountText(count));
    // No upper limit is checked here; the backend judges the count against its memory.
    return call.Finish(m_backend->ReadMemory(buffer, count), CountText(count));
}

Status CDevice::PutBuffer(const uint8_t* buffer, uint32_t count)
{
    CCall call(*this, NameOf(kPutBuffer));
    if (!m_backend)
        return call.Finish(Status::NotOpen, CountText(count));
    if (!buffer && count)
        return call.Finish(Status::BadArgument, CountText(count));
    return call.Finish(m_backend->WriteMemory(buffer, count), CountText(count));
}

Status CDevice::SetVoltage(wire::Voltage voltage)
{
    std::string_view text = "off";
    switch (voltage) {
    case wire::Voltage::Off:
        break;
    case wire::Voltage::V3_3:
        text = "3.3 V";
        break;
    case wire::Voltage::V2_5:
        text = "2.5 V";
        break;
    case wire::Voltage::V1_8:
        text = "1.8 V";
        break;
    }
    // Each voltage is a call of its own among the nine, so the traced name depends on the
    // argument.
    CCall call(*this, NameOf(VoltageCall(voltage)));
    if (!m_backend)
        return call.Finish(Status::NotOpen, text);
    return call.Finish(m_backend->SetVoltage(voltage), text);
}

uint32_t CDevice::MemorySize() const
{
    // 0 can mean closed or an adapter that reports no size; IsOpen tells which.
    return m_backend ? m_backend->MemorySize() : 0;
}

} // namespace merakolib
