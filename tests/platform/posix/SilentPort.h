#pragma once
// A pseudo-terminal whose other end nobody serves: what is written to the port waits unread at
// the master, and no answer ever comes.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace merakotest {

class CSilentPort {
public:
    CSilentPort()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master >= 0 && (grantpt(m_master) != 0 || unlockpt(m_master) != 0)) {
            close(m_master);
            m_master = -1;
        }
        if (m_master >= 0)
            m_path = ptsname(m_master);
    }
    ~CSilentPort()
    {
        if (m_master >= 0)
            close(m_master);
    }
    CSilentPort(const CSilentPort&) = delete;
    CSilentPort& operator=(const CSilentPort&) = delete;

    // "/dev/pts/N"; "" when no pseudo-terminal could be made.
    const std::string& Path() const { return m_path; }
    // Whether anything was written to the port.
    bool Written() const
    {
        pollfd wait{m_master, POLLIN, 0};
        return poll(&wait, 1, 0) == 1 && (wait.revents & POLLIN);
    }

private:
    int m_master = -1;
    std::string m_path;
};

} // namespace merakotest
