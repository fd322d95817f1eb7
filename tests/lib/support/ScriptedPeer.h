#pragma once
// A scripted adapter on a loopback socket, for behaviours that merako-sim has no option for:
// it takes one connection, answers the hello as an adapter of version 1 does (unless told not
// to), then runs a script on the connection.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace merakotest {

class CScriptedPeer {
public:
    // memory: the size the hello reply announces. answerHello false hands the script the
    // connection right after the hello request, unanswered.
    explicit CScriptedPeer(std::function<void(int fd)> script, bool answerHello = true,
                           uint32_t memory = 32u * 1024u * 1024u);
    ~CScriptedPeer();
    CScriptedPeer(const CScriptedPeer&) = delete;
    CScriptedPeer& operator=(const CScriptedPeer&) = delete;

    // The MERAKO_DEVICE value that reaches this peer.
    std::string Device() const;

    // One whole frame of version 1 read and dropped; false when the host went first.
    static bool ReadFrame(int fd);
    static void Send(int fd, const std::vector<uint8_t>& bytes);
    static bool ReadExactly(int fd, uint8_t* out, std::size_t n);

private:
    std::function<void(int)> m_script;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace merakotest
