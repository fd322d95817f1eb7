/*
 * Plays one adapter on a background thread. The constructor binds and listens before it starts
 * that thread, so Device() names a reachable port as soon as the object exists. The script borrows
 * the descriptor, which the thread closes afterwards. The destructor joins, so a script has to
 * return by itself, for instance once ReadFrame says the host has gone.
 */
#include "tests/lib/support/ScriptedPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "wire/Frame.h"

namespace merakotest {

CScriptedPeer::CScriptedPeer(std::function<void(int fd)> script, bool answerHello, uint32_t memory)
    : m_script(std::move(script))
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0 here, so the kernel picks a free port and getsockname reads it back.
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 1);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this, answerHello, memory] {
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        if (ReadFrame(fd)) {
            if (answerHello)
                Send(fd, wire::EncodeFrame(wire::FrameType::Hello, wire::FormatHelloReply(memory)));
            m_script(fd);
        }
        close(fd);
    });
}

CScriptedPeer::~CScriptedPeer()
{
    // Wakes an accept that still waits; without it the join would hang when no host ever
    // connected.
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    m_thread.join();
}

std::string CScriptedPeer::Device() const
{
    return "tcp:127.0.0.1:" + std::to_string(m_port);
}

bool CScriptedPeer::ReadFrame(int fd)
{
    uint8_t header[wire::kHeaderSize];
    if (!ReadExactly(fd, header, sizeof header))
        return false;
    // The length follows the one-byte type; a length of 0 reads nothing and succeeds.
    std::vector<uint8_t> payload(wire::GetU32(header + 1));
    return ReadExactly(fd, payload.data(), payload.size());
}

void CScriptedPeer::Send(int fd, const std::vector<uint8_t>& bytes)
{
    // No SIGPIPE for the test process when the host has gone.
    (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

bool CScriptedPeer::ReadExactly(int fd, uint8_t* out, std::size_t n)
{
    while (n) {
        const ssize_t got = read(fd, out, n);
        if (got <= 0)
            return false;
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace merakotest
