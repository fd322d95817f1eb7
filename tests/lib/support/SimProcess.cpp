/*
 * Runs merako-sim as a child whose stdout is a pipe, and takes its first line as the sign that it
 * is ready. StartTcp and StartPty add their options, go through Start, then turn that line into a
 * device string. m_pid is the shared state: above 0 it names a child not yet reaped, and Kill,
 * Stop and a failed Start set it back to -1. A new Start kills the previous child first but keeps
 * the file limit.
 */
#include "tests/lib/support/SimProcess.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace merakotest {

namespace {

// merako-sim prints its first line as soon as it listens, and ends at once on SIGTERM: these
// are only safety nets, wide enough for a loaded machine and a sanitizer build (whose exit
// checks for leaks) so that a slow start or stop is never taken for a failed one.
constexpr auto kStartTimeout = std::chrono::seconds(30);
constexpr auto kStopTimeout = std::chrono::seconds(30);

// Waits for the child to end, up to timeout; true when it did.
bool WaitFor(pid_t pid, std::chrono::milliseconds timeout, int* status)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const pid_t done = waitpid(pid, status, WNOHANG);
        // An error other than EINTR means there is no child left to wait for, so it counts as
        // ended.
        if (done == pid || (done < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

std::string SimBinary()
{
    if (const char* bin = std::getenv("MERAKO_SIM_BIN"); bin && *bin)
        return bin;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "merako-sim";
    // readlink writes no terminating zero, so the length has to come from n.
    std::string path(self, static_cast<std::size_t>(n));
    path.erase(path.rfind('/'));
    return path + "/merako-sim"; // every executable lands in build/bin/
}

CSimProcess::~CSimProcess()
{
    Kill();
}

bool CSimProcess::Start(const std::vector<std::string>& args)
{
    Kill();
    m_where.clear();
    m_device.clear();
    m_error.clear();
    m_earlyExit = -1;
    const std::string binary = SimBinary();
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    // argv points into the strings of all, which must therefore stay unchanged until execv.
    std::vector<char*> argv;
    for (std::string& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        m_error = "pipe failed";
        return false;
    }
    // Read before the fork: if the test dies before prctl takes effect, no death signal comes, but
    // getppid in the child then differs from this value.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        m_error = "fork failed";
        return false;
    }
    if (pid == 0) {
        // Never outlive the test, whatever happens to it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        // Set between fork and exec, so the test's own limit stays as it was.
        if (m_fileLimit) {
            const rlimit limit{m_fileLimit, m_fileLimit};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                _exit(126);
        }
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held a write end, read could not report the end of the stream when the
    // child dies.
    close(out[1]);
    m_pid = pid;

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            m_error = "merako-sim printed nothing in time";
            break;
        }
        char chunk[256];
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n <= 0) {
            m_error = "merako-sim ended before it was ready (" + binary + ")";
            int status = 0;
            if (WaitFor(m_pid, kStopTimeout, &status)) {
                // 127 also stands for a failed execv and 126 for a refused file limit; death by a
                // signal gives -1.
                m_earlyExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                m_pid = -1;
            }
            break;
        }
        line.append(chunk, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // After a time-out the child may still run and is killed here; one already reaped has m_pid
    // -1, which makes Kill do nothing.
    if (!m_error.empty()) {
        Kill();
        return false;
    }
    m_where = line.substr(0, line.find('\n'));
    return true;
}

bool CSimProcess::StartTcp(std::vector<std::string> extra, const std::string& listen)
{
    extra.insert(extra.begin(), {"--listen", listen});
    if (!Start(extra))
        return false;
    m_device = "tcp:" + m_where;
    return true;
}

bool CSimProcess::StartPty(std::vector<std::string> extra, const std::string& link)
{
    extra.insert(extra.begin(), "--pty");
    if (!link.empty())
        extra.insert(extra.end(), {"--pty-link", link});
    if (!Start(extra))
        return false;
    // A given link takes the place of the printed path, so the device string stays the same across
    // restarts.
    m_device = "serial:" + (link.empty() ? m_where : link);
    return true;
}

void CSimProcess::Kill()
{
    // The guard must come first: kill with a pid of -1 would signal every process the user may
    // signal.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    int status = 0;
    WaitFor(m_pid, kStopTimeout, &status);
    m_pid = -1;
}

int CSimProcess::Stop(int signal)
{
    if (m_pid <= 0)
        return -1;
    kill(m_pid, signal);
    int status = 0;
    if (!WaitFor(m_pid, kStopTimeout, &status)) {
        Kill();
        return -1;
    }
    m_pid = -1;
    // Only a normal exit has a status; a server that the signal itself ended gives -1, as a forced
    // kill does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    // Releases the port, so the number returned is a snapshot and not a reservation.
    close(fd);
    return port;
}

} // namespace merakotest
