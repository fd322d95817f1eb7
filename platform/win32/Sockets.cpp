#include "platform/Sockets.h"

// Winsock before windows.h, which would otherwise bring in the old Winsock's declarations.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

namespace platform {

namespace {

SOCKET Socket(NativeSocket socket)
{
    return static_cast<SOCKET>(socket);
}

HANDLE Handle(NativeHandle line)
{
    return reinterpret_cast<HANDLE>(line);
}

} // namespace

StreamLook LookAtSocket(NativeSocket socket)
{
    // A socket tells how much is waiting.
    u_long waiting = 0;
    if (ioctlsocket(Socket(socket), FIONREAD, &waiting) != 0)
        return StreamLook::Closed;
    return waiting ? StreamLook::Pending : StreamLook::Quiet;
}

StreamLook LookAtSerialLine(NativeHandle line)
{
    // A serial port tells how much is in its input queue.
    COMSTAT queues{};
    DWORD errors = 0;
    if (!ClearCommError(Handle(line), &errors, &queues))
        return StreamLook::Closed; // the port is gone (a USB adapter unplugged)
    return queues.cbInQue ? StreamLook::Pending : StreamLook::Quiet;
}

bool PeerGone(NativeSocket socket)
{
    u_long waiting = 0;
    return ioctlsocket(Socket(socket), FIONREAD, &waiting) != 0;
}

void IgnoreBrokenPipes()
{
    // Windows raises no signal for a send to a peer that has gone: the send fails.
}

bool CountsUnacknowledged()
{
    return false;
}

bool Unacknowledged(NativeSocket)
{
    return false;
}

bool MakeRawAndFlush(NativeHandle line)
{
    // Asio opens a Windows serial port in binary mode and its options set 8N1, no flow
    // control: only the flush is left.
    return PurgeComm(Handle(line), PURGE_RXCLEAR | PURGE_TXCLEAR) != 0;
}

std::uint32_t LineRate(NativeHandle line)
{
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!GetCommState(Handle(line), &settings))
        return 0;
    return settings.BaudRate;
}

// Ctrl+C is handled on a thread of its own here and could not cut a wait in this thread short:
// a server that received by itself would not stop when told. It waits through its loop instead,
// and its sockets stay non-blocking.
const int kSendNoWait = 0;

CBlockingReceiver::CBlockingReceiver(NativeSocket socket, std::chrono::milliseconds limit)
    : m_socket(socket), m_limit(limit)
{
}

CBlockingReceiver::Got CBlockingReceiver::Receive(std::span<std::uint8_t>, std::size_t*)
{
    return Got::Not;
}

void CBlockingReceiver::Leave()
{
}

LookupOutcome LookupOutcomeOf(int code)
{
    switch (code) {
    case 0:
        return LookupOutcome::Found;
    case WSATRY_AGAIN:
        return LookupOutcome::Temporary;
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA:
        return LookupOutcome::NotFound;
    default:
        return LookupOutcome::Failed;
    }
}

HostAddresses LookUpHost(const std::string& host)
{
    // The look-up needs Winsock started; a start more than the program's own is harmless.
    WSADATA data;
    const bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    HostAddresses result;
    result.outcome = LookupOutcomeOf(code);
    if (code != 0) {
        result.words = "error " + std::to_string(code);
    } else {
        for (const addrinfo* a = found; a; a = a->ai_next) {
            char text[NI_MAXHOST];
            if (getnameinfo(a->ai_addr, static_cast<socklen_t>(a->ai_addrlen), text, sizeof text,
                            nullptr, 0, NI_NUMERICHOST) == 0)
                result.addresses.emplace_back(text);
        }
        freeaddrinfo(found);
        if (result.addresses.empty())
            result.outcome = LookupOutcome::NotFound;
    }
    if (started)
        WSACleanup();
    return result;
}

} // namespace platform
