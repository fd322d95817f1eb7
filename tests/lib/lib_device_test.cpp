// MERAKO_DEVICE picks the backend at open; MERAKO_TRACE=FILE appends one line per call.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "merakolib.h"
#include "tests/lib/support/ExportedNames.h"
#include "tests/lib/support/SimProcess.h"

namespace {

// The environment belongs to the whole process, so each test's choice is undone here. A test sets
// MERAKO_DEVICE before it opens, because the variable is read at open.
class DeviceChoice : public testing::Test {
protected:
    void TearDown() override
    {
        MERAKO_CloseDevice();
        setenv("MERAKO_DEVICE", "sim", 1);
        unsetenv("MERAKO_TRACE");
    }
};

TEST_F(DeviceChoice, UnsetEmptyAndSimOpenTheInProcessAdapter)
{
    unsetenv("MERAKO_DEVICE");
    EXPECT_EQ(MERAKO_OpenDevice(), 1);
    MERAKO_CloseDevice();
    for (const char* value : {"", "sim"}) {
        setenv("MERAKO_DEVICE", value, 1);
        EXPECT_EQ(MERAKO_OpenDevice(), 1) << '"' << value << '"';
        char answer[64] = {};
        EXPECT_EQ(MERAKO_SendCommand("hello\r\n", answer, sizeof answer), 1);
        MERAKO_CloseDevice();
    }
}

TEST_F(DeviceChoice, NoneUnknownAndMalformedValuesGiveZero)
{
    // Case and spaces count, sim and none take nothing after a colon, and tcp needs both a host
    // and a port; 0 and 65536 lie just outside the port range. An IPv6 address with bare colons is
    // refused too.
    for (const char* value :
         {"none",           "None",          "SIM",          " sim",      "sim ",
          "sim:",           "none:x",        "simulator",    "usb:1",     "tcp",
          "tcp:",           "tcp:host",      "tcp:host:",    "tcp::5025", "tcp:host:0",
          "tcp:host:65536", "tcp:host:port", "tcp:::1:5025", "serial",    "serial:"}) {
        setenv("MERAKO_DEVICE", value, 1);
        EXPECT_EQ(MERAKO_OpenDevice(), 0) << '"' << value << '"';
        char answer[64] = {};
        // The failed open must leave the library closed, so the command gives 0 as well.
        EXPECT_EQ(MERAKO_SendCommand("hello\r\n", answer, sizeof answer), 0) << '"' << value << '"';
    }
}

TEST_F(DeviceChoice, AFailedOpenClosesTheDeviceOpenBefore)
{
    setenv("MERAKO_DEVICE", "sim", 1);
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    setenv("MERAKO_DEVICE", "none", 1);
    EXPECT_EQ(MERAKO_OpenDevice(), 0);
    // The voltage call serves as a probe: 1 here would mean that the simulator opened first is
    // still in use.
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_Off(), 0);
}

TEST_F(DeviceChoice, TcpAndSerialReachMerakoSim)
{
    // Both simulators run side by side, and the loop goes from one to the other through a close
    // and a new open.
    merakotest::CSimProcess tcp;
    ASSERT_TRUE(tcp.StartTcp()) << tcp.Error();
    merakotest::CSimProcess pty;
    ASSERT_TRUE(pty.StartPty()) << pty.Error();
    for (const std::string& device : {tcp.Device(), pty.Device()}) {
        setenv("MERAKO_DEVICE", device.c_str(), 1);
        ASSERT_EQ(MERAKO_OpenDevice(), 1) << device;
        char answer[64] = {};
        EXPECT_EQ(MERAKO_SendCommand("pll getfreq\r\n", answer, sizeof answer), 1) << device;
        EXPECT_STREQ(answer, "OK,100000000\r\n");
        MERAKO_CloseDevice();
    }
    // localhost resolves too.
    const std::string port = tcp.Where().substr(tcp.Where().rfind(':') + 1);
    // The port is what follows the last colon of Where(), so an address ending in ":5025" gives
    // "tcp:localhost:5025".
    setenv("MERAKO_DEVICE", ("tcp:localhost:" + port).c_str(), 1);
    EXPECT_EQ(MERAKO_OpenDevice(), 1);
    // The library still holds its TCP connection here; the simulator must exit with 0 all the
    // same. TearDown closes the library's side.
    EXPECT_EQ(tcp.Stop(), 0);
    EXPECT_EQ(pty.Stop(), 0);
}

TEST_F(DeviceChoice, ASerialRateIsSetOnTheLine)
{
    merakotest::CSimProcess pty;
    ASSERT_TRUE(pty.StartPty()) << pty.Error();
    // The line's settings belong to the terminal: any descriptor of it shows them.
    const int fd = open(pty.Where().c_str(), O_RDWR | O_NOCTTY);
    // This second descriptor stays open through all rates. O_NOCTTY keeps the terminal from
    // becoming the controlling terminal of the test process.
    ASSERT_GE(fd, 0);
    struct Case {
        std::string suffix;
        speed_t speed;
    };
    // Without a suffix the rate is 115200. Neighbouring cases differ, so a rate left over from the
    // case before would be noticed.
    for (const Case& c : {Case{"", B115200}, Case{"@921600", B921600}, Case{"@9600", B9600}}) {
        SCOPED_TRACE(c.suffix);
        setenv("MERAKO_DEVICE", (pty.Device() + c.suffix).c_str(), 1);
        ASSERT_EQ(MERAKO_OpenDevice(), 1);
        termios settings{};
        // Read while the library has the line open, so these are the settings it works with.
        ASSERT_EQ(tcgetattr(fd, &settings), 0);
        EXPECT_EQ(cfgetospeed(&settings), c.speed);
        EXPECT_EQ(cfgetispeed(&settings), c.speed);
        // 8N1, no flow control.
        EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        // PARENB clear means no parity, CSTOPB clear one stop bit, CRTSCTS clear no hardware flow
        // control; the next line does the same for XON/XOFF.
        EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
        char answer[64] = {};
        // Sent without CR LF, and still answered: the line carries data at the chosen rate too.
        EXPECT_EQ(MERAKO_SendCommand("echo rate", answer, sizeof answer), 1);
        EXPECT_STREQ(answer, "OK,rate\r\n");
        MERAKO_CloseDevice();
    }
    close(fd);
    // A rate that is no rate names no adapter.
    setenv("MERAKO_DEVICE", (pty.Device() + "@0").c_str(), 1);
    EXPECT_EQ(MERAKO_OpenDevice(), 0);
}

// Gives each test an empty folder of its own and the name of a trace file in it. The file is not
// created here, so a test can tell whether the library made it. Tests set MERAKO_TRACE themselves,
// before the open that is to read it.
class Trace : public testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char dir[] = "/tmp/merako-trace-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        m_file = m_dir + "/trace.log";
        setenv("MERAKO_DEVICE", "sim", 1);
    }
    void TearDown() override
    {
        MERAKO_CloseDevice();
        // Must come before the open below, which would otherwise pick the trace file up again. The
        // folder goes last, after the library has let go of the file.
        unsetenv("MERAKO_TRACE");
        MERAKO_OpenDevice(); // reads MERAKO_TRACE again: tracing off for the next tests
        MERAKO_CloseDevice();
        std::filesystem::remove_all(m_dir);
    }

    // Reads the file afresh on each call; a missing file gives no lines. Some tests call it with
    // the device still open, so the library must have written a line out by the time the traced
    // call returns.
    std::vector<std::string> Lines() const
    {
        std::ifstream in(m_file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Splits at tabs and keeps empty fields: "a", two tabs and "b" give three fields, the middle
    // one empty. A line without a tab comes back as one field.
    static std::vector<std::string> Fields(const std::string& line)
    {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            // For the last field tab is npos; the count is then far larger than what is left, and
            // substr stops at the end of the line.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos)
                return fields;
            start = tab + 1;
        }
    }

    std::string m_dir;
    std::string m_file;
};

TEST_F(Trace, OffByDefault)
{
    unsetenv("MERAKO_TRACE");
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    char answer[64];
    MERAKO_SendCommand("hello\r\n", answer, sizeof answer);
    MERAKO_CloseDevice();
    EXPECT_FALSE(std::filesystem::exists(m_file));
    // Catches a trace written under some other name as well.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));
}

TEST_F(Trace, OneLinePerCallWithTimeCallCommandAnswerResultAndDuration)
{
    setenv("MERAKO_TRACE", m_file.c_str(), 1);
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    char answer[1024];
    ASSERT_EQ(MERAKO_SendCommand("pll getfreq\r\n", answer, sizeof answer), 1);
    std::vector<unsigned char> memory(16 + 128, 0);
    ASSERT_EQ(MERAKO_PutBuffer(memory.data(), 16), 1);
    ASSERT_EQ(MERAKO_GetBuffer(memory.data(), 16), 1);
    // Refused for its count, but it still gets a line of its own, checked below as lines[4].
    EXPECT_EQ(MERAKO_GetBuffer(memory.data(), 0xFFFFFFFFu), 0);
    ASSERT_EQ(MERAKO_SetExternalPowerLevel_2V5(), 1);
    MERAKO_CloseDevice();
    // Made after the close on purpose: tracing outlasts the device, so this failed call is the
    // eighth line.
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_Off(), 0);

    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 8u);
    const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)");
    const std::regex duration(R"(\d+us)");
    // In the order of the calls above, the two that fail included.
    const std::vector<std::string> calls{"MERAKO_OpenDevice",  "MERAKO_SendCommand",
                                         "MERAKO_PutBuffer",   "MERAKO_GetBuffer",
                                         "MERAKO_GetBuffer",   "MERAKO_SetExternalPowerLevel_2V5",
                                         "MERAKO_CloseDevice", "MERAKO_SetExternalPowerLevel_Off"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto fields = Fields(lines[i]);
        // Time, call, argument, answer, result and duration. The count holds for calls without an
        // answer too, so the field numbers below are fixed.
        ASSERT_EQ(fields.size(), 6u) << lines[i];
        EXPECT_TRUE(std::regex_match(fields[0], time)) << fields[0];
        EXPECT_EQ(fields[1], calls[i]);
        EXPECT_TRUE(std::regex_match(fields[5], duration)) << fields[5];
    }
    EXPECT_EQ(Fields(lines[0])[2], "MERAKO_DEVICE=sim");
    EXPECT_EQ(Fields(lines[0])[3], "mem=33554432");
    EXPECT_EQ(Fields(lines[0])[4], "1");
    // Command and answer with their CR LF written visibly, so that a line stays one line.
    EXPECT_EQ(Fields(lines[1])[2], "pll getfreq\\r\\n");
    EXPECT_EQ(Fields(lines[1])[3], "OK,100000000\\r\\n");
    EXPECT_EQ(Fields(lines[1])[4], "1");
    EXPECT_EQ(Fields(lines[3])[2], "count=16");
    // The count is written as an unsigned number: 0xFFFFFFFF appears as 4294967295, not as -1.
    EXPECT_EQ(Fields(lines[4])[2], "count=4294967295");
    EXPECT_EQ(Fields(lines[4])[4], "0 (over the limit, nothing sent)");
    EXPECT_EQ(Fields(lines[5])[2], "2.5 V");
    EXPECT_EQ(Fields(lines[7])[4], "0 (device not open)");
}

TEST_F(Trace, AppendsAndEscapesOddBytes)
{
    {
        // The temporary stream is destroyed at the end of the statement, which puts the line on
        // disk before the library opens the file.
        std::ofstream(m_file) << "an earlier line\n";
    }
    setenv("MERAKO_TRACE", m_file.c_str(), 1);
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    char answer[1024];
    // A tab would split the field and a line feed would split the line; 0x01 and 0xe9 are not
    // printable ASCII.
    MERAKO_SendCommand("a\tb\\c\x01\xe9\r\n", answer, sizeof answer);
    const auto lines = Lines();
    // The earlier line, the open and the command. The device is still open, so there is no line
    // for a close.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "an earlier line");
    // The backslash is doubled, so a real tab and the two characters \t stay distinct in the
    // trace.
    EXPECT_EQ(Fields(lines[2])[2], "a\\tb\\\\c\\x01\\xe9\\r\\n");
}

TEST_F(Trace, ReadAgainAtOpen)
{
    setenv("MERAKO_TRACE", m_file.c_str(), 1);
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    MERAKO_CloseDevice();
    unsetenv("MERAKO_TRACE");
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    MERAKO_SetExternalPowerLevel_Off();
    MERAKO_CloseDevice();
    EXPECT_EQ(Lines().size(), 2u); // open and close, then nothing
}

TEST_F(Trace, FailuresCarryTheirReason)
{
    merakotest::CSimProcess sim;
    // With this option the open succeeds, the voltage call after it meets a damaged reply and
    // gives 0, and the command after that works again. One bad reply must not make the open device
    // useless.
    ASSERT_TRUE(sim.StartTcp({"--garble-after", "1"})) << sim.Error();
    setenv("MERAKO_DEVICE", sim.Device().c_str(), 1);
    setenv("MERAKO_TRACE", m_file.c_str(), 1);
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    char answer[64];
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_1V8(), 0);
    EXPECT_EQ(MERAKO_SendCommand("hello\r\n", answer, sizeof answer), 1);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // The open line repeats the variable as it was set, so a trace shows which backend it came
    // from.
    EXPECT_EQ(Fields(lines[0])[2], "MERAKO_DEVICE=" + sim.Device());
    EXPECT_EQ(Fields(lines[1])[4], "0 (protocol error)");
    EXPECT_EQ(Fields(lines[2])[4], "1");
}

TEST_F(Trace, OnlyARegularFileIsTracedAndTheCallsWorkWhateverTheName)
{
    using namespace std::chrono_literals;
    // A FIFO nobody reads: opening it for writing would wait for a reader. A watchdog opens
    // it for reading if the call has not come back in 30 s, so a library that waits fails
    // the test instead of hanging it; the call itself may take as long as a loaded machine
    // makes it.
    const std::string lonely = m_dir + "/lonely";
    ASSERT_EQ(mkfifo(lonely.c_str(), 0600), 0);
    // The mutex guards done. The watchdog alone writes watchdogOpened and lateReader, and this
    // thread reads them after the join.
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool watchdogOpened = false;
    int lateReader = -1;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // The predicate is tested before the first wait, so a call that returns before the
        // watchdog gets here is not missed. The wait gives false only if done is still false after
        // 30 seconds.
        if (!returned.wait_for(lock, 30s, [&] { return done; })) {
            watchdogOpened = true;
            // With O_NONBLOCK this open returns at once, and a writer waiting in its own open gets
            // the reader it needs.
            lateReader = open(lonely.c_str(), O_RDONLY | O_NONBLOCK);
        }
    });
    setenv("MERAKO_TRACE", lonely.c_str(), 1);
    EXPECT_EQ(MERAKO_OpenDevice(), 1);
    {
        // Changing done under the lock keeps the change from falling between the watchdog's test
        // and its sleep, where the notification would be lost.
        const std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_one();
    watchdog.join();
    EXPECT_FALSE(watchdogOpened) << "the trace's open waited for a reader";
    if (lateReader >= 0)
        close(lateReader);

    // A FIFO with a reader: no line reaches it.
    const std::string watched = m_dir + "/watched";
    ASSERT_EQ(mkfifo(watched.c_str(), 0600), 0);
    // O_NONBLOCK lets the open return without a writer, and lets the read below return when there
    // is nothing to read.
    const int fd = open(watched.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    setenv("MERAKO_TRACE", watched.c_str(), 1);
    char answer[64];
    EXPECT_EQ(MERAKO_OpenDevice(), 1);
    EXPECT_EQ(MERAKO_SendCommand("hello\r\n", answer, sizeof answer), 1);
    char byte;
    // 0 means that no writer has the FIFO open, -1 that one has but sent nothing. Only 1 would be
    // a byte of a trace line.
    EXPECT_LE(read(fd, &byte, 1), 0) << "trace lines went into a FIFO";
    close(fd);

    // A folder and a device: the calls go on.
    for (const std::string& path : {m_dir, std::string("/dev/null")}) {
        setenv("MERAKO_TRACE", path.c_str(), 1);
        EXPECT_EQ(MERAKO_OpenDevice(), 1) << path;
        EXPECT_EQ(MERAKO_SendCommand("hello\r\n", answer, sizeof answer), 1) << path;
    }

    // A regular file is traced, and the descriptor is not handed to child processes.
    setenv("MERAKO_TRACE", m_file.c_str(), 1);
    EXPECT_EQ(MERAKO_OpenDevice(), 1);
    EXPECT_EQ(Lines().size(), 1u);
    bool closeOnExec = false;
    // Each entry is a link named after a descriptor number and pointing to the open file, which
    // finds the library's descriptor without its help.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error_code form does not throw if an entry is gone by now; it gives an empty path,
        // which does not match.
        if (std::filesystem::read_symlink(entry.path(), error) == m_file) {
            const int flags = fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
            closeOnExec = flags >= 0 && (flags & FD_CLOEXEC);
        }
    }
    // Stays false also if no descriptor points to the file, so the test requires the library to
    // keep it open between calls.
    EXPECT_TRUE(closeOnExec);
}

// The shared library's dynamic symbol table holds its nine functions and nothing else: no
// Asio, no C++ library template code that a host program could bind to by mistake.
TEST(LibraryExports, ExactlyTheNineFunctions)
{
    const auto exported = merakotest::ExportedNames(reinterpret_cast<void*>(&MERAKO_OpenDevice));
    // Stops the test before the optional is dereferenced without a value.
    ASSERT_TRUE(exported) << "nm -D could not read the library";
    const std::set<std::string>& names = *exported;
    const std::set<std::string> nine{"MERAKO_OpenDevice",
                                     "MERAKO_CloseDevice",
                                     "MERAKO_SendCommand",
                                     "MERAKO_GetBuffer",
                                     "MERAKO_PutBuffer",
                                     "MERAKO_SetExternalPowerLevel_Off",
                                     "MERAKO_SetExternalPowerLevel_3V3",
                                     "MERAKO_SetExternalPowerLevel_2V5",
                                     "MERAKO_SetExternalPowerLevel_1V8"};
    // Comparing whole sets catches a missing function as well as an extra name.
    EXPECT_EQ(names, nine);
}

} // namespace
