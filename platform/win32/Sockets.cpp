#include "platform/Sockets.h"

// Winsock before windows.h, which would otherwise bring in the old Winsock's declarations.
#include <winsock2.h>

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

} // namespace platform
