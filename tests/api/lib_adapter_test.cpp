// libmerako over "lib:PATH", an adapter behind a maker's device library: the stand-in maker's
// library (tests/maker/) answers every operation with values of its own, each bad library is
// refused with its cause, one handle holds the library's one adapter, a broken answer or result
// fails the call, and the calls into the library are traced and logged by the library itself.
// The same test runs on Linux and on Windows; on 32-bit Windows once per calling convention and
// naming a maker may ship, the stand-in's file named by MERAKO_MAKER_STANDIN.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

#include "merako.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const fs::path kMakerDir = MERAKO_MAKER_DIR;

// The stand-ins' file names and the causes that differ between systems.
#if defined(_WIN32)
constexpr const char* kNoSuchFile = "/nonexistent/nothing.dll";
constexpr const char* kNotALibrary = "not-a-library.dll";
constexpr const char* kNoSend = "makerstandin-nosend.dll";
// A library the loader would find along the system's path, but not in the current folder.
constexpr const char* kOnSystemPath = "kernel32.dll";
#if defined(_WIN64)
constexpr const char* kDefaultStandIn = "makerstandin.dll";
constexpr const char* kOtherArchitecture = "makerstandin32.dll";
constexpr const char* kOtherArchitectureWhy = "a 32-bit library in a 64-bit program";
#else
constexpr const char* kDefaultStandIn = "makerstandin-cdecl.dll";
constexpr const char* kOtherArchitecture = "makerstandin64.dll";
constexpr const char* kOtherArchitectureWhy = "a 64-bit library in a 32-bit program";
#endif
#else
constexpr const char* kNoSuchFile = "/nonexistent/libnothing.so";
constexpr const char* kNotALibrary = "not-a-library.so";
constexpr const char* kNoSend = "libmakerstandin-nosend.so";
constexpr const char* kOnSystemPath = "libc.so.6";
constexpr const char* kDefaultStandIn = "libmakerstandin.so";
constexpr const char* kOtherArchitecture = "libmakerstandin32.so";
constexpr const char* kOtherArchitectureWhy = "a 32-bit library in a 64-bit program";
#endif

std::string MakerFile(const char* name)
{
    return (kMakerDir / name).string();
}

// The stand-in's file name: the one of this run's calling convention where there are several.
std::string StandInName()
{
    const char* chosen = std::getenv("MERAKO_MAKER_STANDIN");
    return chosen && *chosen ? chosen : kDefaultStandIn;
}

std::string StandIn()
{
    return MakerFile(StandInName().c_str());
}

constexpr uint32_t kMakerMemory = 4u * 1024u * 1024u;

// Sets an environment variable for a scope, and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        Set(name, value.c_str());
    }
    ~ScopedEnv() { Set(m_name, m_old ? m_old->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Null unsets. Windows has no empty variable: there an empty value unsets it too, which the
    // stand-in and our library read the same way.
    static void Set(const char* name, const char* value)
    {
#if defined(_WIN32)
        _putenv_s(name, value ? value : "");
#else
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
#endif
    }

    const char* m_name;
    std::optional<std::string> m_old;
};

int ProcessId()
{
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

fs::path TestFile(const char* suffix)
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return fs::temp_directory_path() / ("merako-lib-" + std::to_string(ProcessId()) + "-" +
                                        info->test_suite_name() + "-" + info->name() + suffix);
}

// The stand-in's own record of the calls it took (MERAKO_MAKER_LOG), one line each.
class MakerLog {
public:
    MakerLog() : m_path(TestFile(".maker")), m_env("MERAKO_MAKER_LOG", m_path.string())
    {
        fs::remove(m_path);
    }
    ~MakerLog() { fs::remove(m_path); }

    Strings Lines() const
    {
        Strings lines;
        std::ifstream in(m_path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The lines written since the last call of Since.
    Strings Since()
    {
        const Strings lines = Lines();
        Strings fresh(lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_seen, lines.size())),
                      lines.end());
        m_seen = lines.size();
        return fresh;
    }

private:
    fs::path m_path;
    ScopedEnv m_env;
    std::size_t m_seen = 0;
};

bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string Status(merako_t* h)
{
    return merako_send(h, "status", nullptr, 0, nullptr) == MERAKO_OK ? merako_answer(h) : "";
}

// One handle on the stand-in for each test, with the library's log from the open on.
class LibAdapter : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(merako_open(("lib:" + StandIn()).c_str(), &m_h), MERAKO_OK)
            << merako_last_error();
        m_log.Since();
    }
    void TearDown() override { merako_close(m_h); }

    MakerLog m_log;
    merako_t* m_h = nullptr;
};

TEST_F(LibAdapter, RawCommandsReachTheMakersAdapter)
{
    std::vector<char> answer(MERAKO_ANSWER_SIZE);
    size_t length = 0;
    ASSERT_EQ(merako_send(m_h, "hello", answer.data(), answer.size(), &length), MERAKO_OK)
        << merako_error(m_h);
    EXPECT_STREQ(answer.data(), "OK,MERAKO stand-in adapter of the maker's library\r\n");
    EXPECT_EQ(length, std::strlen(answer.data()));
    EXPECT_EQ(merako_send(m_h, "no such thing", nullptr, 0, nullptr), MERAKO_REFUSED);
    EXPECT_STREQ(merako_answer(m_h), "ERR,unknown command\r\n");
    EXPECT_EQ(m_log.Since(), (Strings{"SendCommand hello", "SendCommand no such thing"}));
}

TEST_F(LibAdapter, PllAndPhyAreTheMakersOwn)
{
    uint32_t hertz = 0;
    ASSERT_EQ(merako_pll_get(m_h, &hertz), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(hertz, 25000000u);
    // This PLL makes any frequency of its range exactly, where the simulator's rounds.
    EXPECT_EQ(merako_pll_set(m_h, 12345678), MERAKO_OK);
    ASSERT_EQ(merako_pll_get(m_h, &hertz), MERAKO_OK);
    EXPECT_EQ(hertz, 12345678u);
    EXPECT_EQ(merako_pll_set(m_h, 0x7FFFFFFF), MERAKO_REFUSED);
    EXPECT_STREQ(merako_answer(m_h), "ERR,frequency out of range\r\n");
    EXPECT_EQ(merako_pll_set(m_h, 25000000), MERAKO_OK);

    // Its one PHY answers at address 3; nothing at the simulator's address 1.
    const struct {
        int phy, reg;
        uint16_t value;
    } reads[] = {{3, 2, 0x6B10}, {3, 3, 0x4C71}, {1, 2, 0xFFFF}};
    for (const auto& r : reads) {
        uint16_t value = 0;
        EXPECT_EQ(merako_mdio_read(m_h, r.phy, r.reg, &value), MERAKO_OK);
        EXPECT_EQ(value, r.value) << "PHY " << r.phy << " register " << r.reg;
    }
    EXPECT_EQ(merako_mdio_write(m_h, 3, 4, 0xBEEF), MERAKO_OK);
    uint16_t value = 0;
    EXPECT_EQ(merako_mdio_read(m_h, 3, 4, &value), MERAKO_OK);
    EXPECT_EQ(value, 0xBEEF);
    const Strings sent = m_log.Since();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "SendCommand pll getfreq");
    EXPECT_EQ(sent[1], "SendCommand pll setfreq 12345678");
    EXPECT_EQ(sent.back(), "SendCommand mdio read 3,4");
}

TEST_F(LibAdapter, I2cOnTheMakersEeprom)
{
    uint8_t addresses[MERAKO_SCAN_SIZE];
    size_t found = 0;
    ASSERT_EQ(merako_i2c_scan(m_h, 1, addresses, sizeof addresses, &found), MERAKO_OK)
        << merako_error(m_h);
    EXPECT_EQ(std::vector<uint8_t>(addresses, addresses + found), std::vector<uint8_t>{0x57});
    // Nothing answers on bus 2.
    EXPECT_EQ(merako_i2c_scan(m_h, 2, addresses, sizeof addresses, &found), MERAKO_REFUSED);
    EXPECT_EQ(found, 0u);

    // The EEPROM carries its maker's signature in its first cells.
    uint8_t out[8] = {};
    uint32_t got = 0;
    ASSERT_EQ(merako_i2c_read(m_h, 1, 0x57, 0, 1, out, 8, &got), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(std::string(out, out + got), "STANDIN1");
    const uint8_t bytes[] = {0xDE, 0xAD};
    EXPECT_EQ(merako_i2c_write(m_h, 1, 0x57, 0x20, 1, bytes, 2), MERAKO_OK);
    ASSERT_EQ(merako_i2c_read(m_h, 1, 0x57, 0x21, 1, out, 1, &got), MERAKO_OK);
    EXPECT_EQ(got, 1u);
    EXPECT_EQ(out[0], 0xAD);
    // The simulator's EEPROM address is no device here.
    EXPECT_EQ(merako_i2c_read(m_h, 1, 0x50, 0, 1, out, 1, &got), MERAKO_NACK);
    EXPECT_STREQ(merako_error(m_h),
                 "i2c read bus 1 address 0x50 register 0x00: no device answered (ERR,nack)");
    EXPECT_EQ(merako_i2c_speed(m_h, 2, 1), MERAKO_OK);
    EXPECT_TRUE(Holds(Status(m_h), "i2c speeds 0 1")) << merako_answer(m_h);

    // The start of the memory buffer, after the register address, into the EEPROM.
    const uint8_t data[] = {1, 2, 3, 4};
    ASSERT_EQ(merako_mem_write(m_h, 0, data, 4), MERAKO_OK) << merako_error(m_h);
    m_log.Since();
    ASSERT_EQ(merako_i2c_write_buffer(m_h, 1, 0x57, 0x40, 1, 4), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(m_log.Since(),
              (Strings{"SendCommand i2c write 1,0x57,0x40", "SendCommand i2c writebuffer 1,4,1"}));
    ASSERT_EQ(merako_i2c_read(m_h, 1, 0x57, 0x40, 1, out, 4, &got), MERAKO_OK);
    EXPECT_EQ(std::vector<uint8_t>(out, out + got), std::vector<uint8_t>(data, data + 4));
}

TEST_F(LibAdapter, SpiPinsFlashAndVoltage)
{
    // The device on the maker's SPI bus counts up from 0xC3.
    const struct {
        merako_spi_settings settings;
        std::vector<uint8_t> bytes;
    } reads[] = {
        {{0, 0, 0, 0, 1000}, {0xC3, 0xC4, 0xC5}},
        {{0, 0, 0, 1, 1000}, {0xC3, 0x23, 0xA3}}, // least significant bit first
        {{1, 0, 0, 0, 1000}, {0xFF, 0xFF, 0xFF}}, // never selected: the pull-ups
    };
    for (const auto& r : reads) {
        ASSERT_EQ(merako_spi_configure(m_h, &r.settings), MERAKO_OK) << merako_error(m_h);
        uint8_t out[3] = {};
        uint32_t got = 0;
        ASSERT_EQ(merako_spi_read(m_h, out, 3, &got), MERAKO_OK) << merako_error(m_h);
        EXPECT_EQ(std::vector<uint8_t>(out, out + got), r.bytes);
    }
    // Its clock goes to 25 MHz, half the simulator's.
    const merako_spi_settings fast{0, 0, 0, 0, 30000};
    EXPECT_EQ(merako_spi_configure(m_h, &fast), MERAKO_REFUSED);
    EXPECT_STREQ(merako_answer(m_h), "ERR,clock out of range\r\n");

    EXPECT_EQ(merako_pin_set(m_h, 0, merako_pin_function(0, "gpio0_out0")), MERAKO_OK);
    EXPECT_EQ(merako_flash_start(m_h, 4096), MERAKO_OK);
    EXPECT_TRUE(Holds(Status(m_h), "spiflash running 4096 bytes")) << merako_answer(m_h);
    EXPECT_EQ(merako_flash_stop(m_h), MERAKO_OK);
    EXPECT_TRUE(Holds(Status(m_h), "spiflash stopped")) << merako_answer(m_h);
    EXPECT_EQ(merako_voltage(m_h, MERAKO_VOLTAGE_1V8), MERAKO_OK);
    const std::string status = Status(m_h);
    EXPECT_TRUE(Holds(status, "voltage 1.8v")) << status;
    EXPECT_TRUE(Holds(status, "pins 3 0 0")) << status;
    const Strings sent = m_log.Since();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "SetExternalPowerLevel_1V8"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "SendCommand gpio configure 0,3"), sent.end());
}

TEST_F(LibAdapter, MemoryHasNoKnownSizeAndTheLibrarysOwnBounds)
{
    uint32_t size = 1;
    ASSERT_EQ(merako_memory_size(m_h, &size), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(size, 0u) << "the library reports no size";

    // From the buffer's start: the head is read and written back with the data behind it.
    ASSERT_EQ(merako_mem_write(m_h, 0, "XYZW", 4), MERAKO_OK) << merako_error(m_h);
    ASSERT_EQ(merako_mem_write(m_h, 2, "ab", 2), MERAKO_OK) << merako_error(m_h);
    char out[4] = {};
    ASSERT_EQ(merako_mem_read(m_h, 1, out, 3), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(std::string(out, 3), "Yab");
    EXPECT_EQ(m_log.Since(), (Strings{"PutBuffer 4", "GetBuffer 2", "PutBuffer 4", "GetBuffer 4"}));

    // The last byte of the maker's 4 MiB can be had; the one past it is refused by the library
    // itself, not by an argument check.
    ASSERT_EQ(merako_mem_write(m_h, kMakerMemory - 1, "z", 1), MERAKO_OK) << merako_error(m_h);
    ASSERT_EQ(merako_mem_read(m_h, kMakerMemory - 1, out, 1), MERAKO_OK) << merako_error(m_h);
    EXPECT_EQ(out[0], 'z');
    m_log.Since();
    EXPECT_EQ(merako_mem_read(m_h, kMakerMemory, out, 1), MERAKO_NOT_RESPONDING);
    const Strings asked = m_log.Since();
    EXPECT_NE(
        std::find(asked.begin(), asked.end(), "GetBuffer " + std::to_string(kMakerMemory + 1)),
        asked.end());
}

// Each library that is no adapter: not found, no handle, and the library and why.
TEST(LibAdapterOpen, EachBadLibrarySaysWhy)
{
    MakerLog log;
    const struct {
        std::string path;
        const char* fault; // MERAKO_MAKER_FAULT
        const char* why;
    } cases[] = {
        {kNoSuchFile, "", "no such file"},
        {MakerFile(kNotALibrary), "", "not a shared library"},
        {MakerFile(kNoSend), "", "no function MERAKO_SendCommand in the library"},
        {StandIn(), "noadapter", "the library found no adapter"},
    };
    for (const auto& c : cases) {
        ScopedEnv fault("MERAKO_MAKER_FAULT", c.fault);
        const std::string adapter = "lib:" + c.path;
        merako_t* h = reinterpret_cast<merako_t*>(1);
        EXPECT_EQ(merako_open(adapter.c_str(), &h), MERAKO_NOT_FOUND) << adapter;
        EXPECT_EQ(h, nullptr) << adapter;
        const std::string cause = merako_last_error();
        EXPECT_EQ(cause.rfind(adapter + ": ", 0), 0u) << cause;
        EXPECT_TRUE(Holds(cause, c.why)) << cause;
    }
    // Only the library with all nine functions was asked to open, once, and said no; afterwards
    // it opens as ever.
    const Strings asked = log.Lines();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), "OpenDevice");
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "OpenDevice"), 1);
    merako_t* h = nullptr;
    ASSERT_EQ(merako_open(("lib:" + StandIn()).c_str(), &h), MERAKO_OK) << merako_last_error();
    merako_close(h);
}

// A library for the other processor width is refused by its header, before the loader sees it.
TEST(LibAdapterOpen, TheOtherArchitectureIsRefused)
{
#if defined(MERAKO_NO_OTHER_ARCHITECTURE)
    GTEST_SKIP() << "no compiler for the other architecture made " << kOtherArchitecture;
#endif
    const std::string adapter = "lib:" + MakerFile(kOtherArchitecture);
    merako_t* h = reinterpret_cast<merako_t*>(1);
    EXPECT_EQ(merako_open(adapter.c_str(), &h), MERAKO_NOT_FOUND) << adapter;
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(std::string(merako_last_error()), adapter + ": " + kOtherArchitectureWhy);
}

// A path is taken as typed, from the current folder: never looked up on the loader's path.
TEST(LibAdapterOpen, APathIsTakenFromTheCurrentFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(kMakerDir);
    merako_t* h = nullptr;
    EXPECT_EQ(merako_open(("lib:" + StandInName()).c_str(), &h), MERAKO_OK) << merako_last_error();
    merako_close(h);
    // The system's C library is on the loader's path, but not in this folder.
    h = nullptr;
    const std::string system = std::string("lib:") + kOnSystemPath;
    EXPECT_EQ(merako_open(system.c_str(), &h), MERAKO_NOT_FOUND);
    EXPECT_EQ(h, nullptr);
    EXPECT_TRUE(Holds(merako_last_error(), system + ": no such file")) << merako_last_error();
    fs::current_path(before);
}

// The library holds one adapter: a second handle on it, by any spelling of its path, is refused
// while the first is open, and given once the first is closed.
TEST(LibAdapterOpen, OneHandlePerLibraryInAProcess)
{
    const std::string adapter = "lib:" + StandIn();
    merako_t* first = nullptr;
    ASSERT_EQ(merako_open(adapter.c_str(), &first), MERAKO_OK) << merako_last_error();
    std::vector<std::string> spellings{adapter,
                                       "lib:" + (kMakerDir / "." / StandInName()).string()};
#if defined(_WIN32)
    // Windows names files without regard to case, and either slash.
    std::string upper = StandIn(), backslashed = StandIn();
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    spellings.push_back("lib:" + upper);
    spellings.push_back("lib:" + backslashed);
#endif
    for (const std::string& again : spellings) {
        merako_t* second = reinterpret_cast<merako_t*>(1);
        EXPECT_EQ(merako_open(again.c_str(), &second), MERAKO_NOT_FOUND) << again;
        EXPECT_EQ(second, nullptr);
        EXPECT_TRUE(Holds(merako_last_error(),
                          "the library is open already in this process (it holds one adapter)"))
            << merako_last_error();
    }
    uint32_t hertz = 0;
    EXPECT_EQ(merako_pll_get(first, &hertz), MERAKO_OK) << "the first handle goes on";
    merako_close(first);
    merako_t* reopened = nullptr;
    ASSERT_EQ(merako_open(adapter.c_str(), &reopened), MERAKO_OK) << merako_last_error();
    EXPECT_EQ(merako_pll_get(reopened, &hertz), MERAKO_OK) << merako_error(reopened);
    merako_close(reopened);
}

// A library that breaks its contract fails the call that met it, says how, and the call after
// it, with the library behaving again, works.
TEST(LibAdapterFaults, ABrokenAnswerOrResultFailsTheCall)
{
    merako_t* h = nullptr;
    ASSERT_EQ(merako_open(("lib:" + StandIn()).c_str(), &h), MERAKO_OK) << merako_last_error();
    uint8_t bytes[4] = {};
    uint32_t hertz = 0;
    const struct {
        const char* fault;
        const char* what;
        merako_status (*call)(merako_t*, uint8_t*, uint32_t*);
        const char* why;
    } cases[] = {
        {"unterminated", "pll",
         [](merako_t* h, uint8_t*, uint32_t* hz) { return merako_pll_get(h, hz); }, "no zero byte"},
        {"unterminated", "send",
         [](merako_t* h, uint8_t*, uint32_t*) {
             return merako_send(h, "hello", nullptr, 0, nullptr);
         },
         "no zero byte"},
        {"result2", "pll",
         [](merako_t* h, uint8_t*, uint32_t* hz) { return merako_pll_get(h, hz); }, "returned 2"},
        {"result2", "memory read",
         [](merako_t* h, uint8_t* b, uint32_t*) { return merako_mem_read(h, 0, b, 4); },
         "returned 2"},
        {"result2", "memory write",
         [](merako_t* h, uint8_t* b, uint32_t*) { return merako_mem_write(h, 0, b, 4); },
         "returned 2"},
    };
    for (const auto& c : cases) {
        {
            ScopedEnv fault("MERAKO_MAKER_FAULT", c.fault);
            EXPECT_EQ(c.call(h, bytes, &hertz), MERAKO_NOT_RESPONDING) << c.fault << " " << c.what;
            EXPECT_TRUE(Holds(merako_error(h), c.why)) << c.what << ": " << merako_error(h);
        }
        EXPECT_EQ(c.call(h, bytes, &hertz), MERAKO_OK) << c.what << ": " << merako_error(h);
    }
    merako_close(h);
}

TEST(LibAdapterClose, CloseCallsTheLibrarysCloseDevice)
{
    MakerLog log;
    merako_t* h = nullptr;
    ASSERT_EQ(merako_open(("lib:" + StandIn()).c_str(), &h), MERAKO_OK) << merako_last_error();
    uint32_t hertz = 0;
    EXPECT_EQ(merako_pll_get(h, &hertz), MERAKO_OK);
    EXPECT_EQ(log.Lines().back(), "SendCommand pll getfreq");
    merako_close(h);
    const Strings lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "OpenDevice");
    EXPECT_EQ(lines.back(), "CloseDevice");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CloseDevice"), 1);
}

// MERAKO_TRACE records the calls into a maker's library as it does those into ours: a line per
// call, "time<TAB>call<TAB>command<TAB>...".
TEST(LibAdapterTrace, EachCallIntoTheLibraryIsTraced)
{
    const fs::path path = TestFile(".trace");
    fs::remove(path);
    {
        ScopedEnv trace("MERAKO_TRACE", path.string());
        merako_t* h = nullptr;
        ASSERT_EQ(merako_open(("lib:" + StandIn()).c_str(), &h), MERAKO_OK) << merako_last_error();
        uint32_t hertz = 0;
        uint8_t bytes[16];
        EXPECT_EQ(merako_pll_get(h, &hertz), MERAKO_OK);
        EXPECT_EQ(merako_mem_read(h, 0, bytes, sizeof bytes), MERAKO_OK);
        EXPECT_EQ(merako_voltage(h, MERAKO_VOLTAGE_3V3), MERAKO_OK);
        merako_close(h);
    }
    Strings calls;
    {
        // Closed before the file is removed, which Windows refuses for an open file.
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            Strings fields;
            std::stringstream split(line);
            for (std::string field; std::getline(split, field, '\t');)
                fields.push_back(field);
            if (fields.size() >= 3)
                calls.push_back(fields[1] + " " + fields[2]);
        }
    }
    fs::remove(path);
    const Strings expected{"MERAKO_SendCommand pll getfreq\\r\\n", "MERAKO_GetBuffer count=16",
                           "MERAKO_SetExternalPowerLevel_3V3 "};
    // In that order, whatever else the open and close traced around them.
    auto at = calls.begin();
    for (const std::string& call : expected) {
        at = std::find_if(at, calls.end(),
                          [&](const std::string& c) { return c.rfind(call, 0) == 0; });
        ASSERT_NE(at, calls.end()) << call << " is not traced (after the calls before it)";
    }
    EXPECT_NE(
        std::find_if(calls.begin(), calls.end(),
                     [](const std::string& c) { return c.rfind("MERAKO_OpenDevice", 0) == 0; }),
        calls.end());
}

} // namespace
