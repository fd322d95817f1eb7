#pragma once
// A merako-sim child process for library tests: started with chosen options, its first
// line of output read (the address or the pty path), killed or stopped at will.
#include <csignal>
#include <string>
#include <sys/types.h>
#include <vector>

namespace merakotest {

// The merako-sim executable: $MERAKO_SIM_BIN, else merako-sim beside the test binary.
std::string SimBinary();

class CSimProcess {
public:
    CSimProcess() = default;
    ~CSimProcess();
    CSimProcess(const CSimProcess&) = delete;
    CSimProcess& operator=(const CSimProcess&) = delete;

    // Starts merako-sim with args and waits (at most a few seconds) for its first line.
    // False, with the reason in Error(), when it does not come.
    bool Start(const std::vector<std::string>& args);
    // TCP on a free loopback port, or a pseudo-terminal (with a stable link if given).
    bool StartTcp(std::vector<std::string> extra = {}, const std::string& listen = "127.0.0.1:0");
    bool StartPty(std::vector<std::string> extra = {}, const std::string& link = {});

    // What the server printed first: HOST:PORT or the pty's path.
    const std::string& Where() const { return m_where; }
    // The MERAKO_DEVICE value that reaches it.
    const std::string& Device() const { return m_device; }
    const std::string& Error() const { return m_error; }
    bool Running() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // The descriptor limit (RLIMIT_NOFILE) the next Start gives the server; 0: inherited.
    void SetFileLimit(unsigned limit) { m_fileLimit = limit; }
    // The exit status of a server that ended by itself before it was ready (a bad command
    // line), else -1.
    int EarlyExit() const { return m_earlyExit; }

    // SIGKILL: the peer vanishes mid-sentence. Waits for the process to be gone.
    void Kill();
    // SIGTERM (or another signal) and wait: the exit status, or -1 when it had to be killed.
    int Stop(int signal = SIGTERM);

private:
    pid_t m_pid = -1;
    unsigned m_fileLimit = 0;
    int m_earlyExit = -1;
    std::string m_where;
    std::string m_device;
    std::string m_error;
};

// A free TCP port on 127.0.0.1 (bound, then released): nothing listens there.
int FreeLoopbackPort();

} // namespace merakotest
