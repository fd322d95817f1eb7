// A handle opened lazily (merako_open_lazy): the adapter string is read at once, the adapter is
// opened at the first call that needs it and after that call's own checks, and an open that
// fails is that call's failure, tried again at the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "merako.h"

namespace fs = std::filesystem;

namespace {

struct Closer {
    void operator()(merako_t* h) const { merako_close(h); }
};
using Handle = std::unique_ptr<merako_t, Closer>;

Handle OpenLazy(const char* adapter)
{
    merako_t* h = nullptr;
    EXPECT_EQ(merako_open_lazy(adapter, &h), MERAKO_OK) << adapter << ": " << merako_last_error();
    return Handle(h);
}

} // namespace

TEST(LazyOpen, AStringThatNamesNothingIsRefusedAtOnceAsMerakoOpenRefusesIt)
{
    for (const char* adapter : {"bogus", "tcp:nohost", "serial:", "sim:1"}) {
        merako_t* eager = nullptr;
        const merako_status eagerStatus = merako_open(adapter, &eager);
        const std::string eagerCause = merako_last_error();

        static int sentinel = 0;
        merako_t* lazy = reinterpret_cast<merako_t*>(&sentinel); // must be overwritten
        EXPECT_EQ(merako_open_lazy(adapter, &lazy), MERAKO_BAD_ARGUMENT) << adapter;
        EXPECT_EQ(lazy, nullptr) << adapter;
        EXPECT_EQ(eagerStatus, MERAKO_BAD_ARGUMENT) << adapter;
        EXPECT_EQ(merako_last_error(), eagerCause) << adapter;
        EXPECT_NE(eagerCause.find("not an adapter"), std::string::npos) << eagerCause;
        merako_close(eager);
    }
    EXPECT_EQ(merako_open_lazy("sim", nullptr), MERAKO_BAD_ARGUMENT);
}

// Where no adapter is, a value beyond its field is still a bad argument, and only a call whose
// arguments pass tries the open: not found, with merako_open's cause, at every call.
TEST(LazyOpen, ChecksComeBeforeTheOpenAndEveryCallReportsItsOwnFailedOpen)
{
    merako_t* eager = nullptr;
    ASSERT_EQ(merako_open("none", &eager), MERAKO_NOT_FOUND);
    const std::string cause = merako_last_error();

    const Handle h = OpenLazy("none");
    ASSERT_TRUE(h);
    EXPECT_STREQ(merako_adapter(h.get()), "none");
    uint8_t byte = 0;
    uint16_t word = 0;
    uint32_t hertz = 0;
    const struct {
        const char* what;
        merako_status status;
        merako_status expected;
    } calls[] = {
        {"i2c read on bus 3", merako_i2c_read(h.get(), 3, 0x50, 0, 1, &byte, 1, nullptr),
         MERAKO_BAD_ARGUMENT},
        {"mdio read of PHY 32", merako_mdio_read(h.get(), 32, 0, &word), MERAKO_BAD_ARGUMENT},
        {"pll set beyond 31 bits", merako_pll_set(h.get(), 0x80000000u), MERAKO_BAD_ARGUMENT},
        {"i2c read", merako_i2c_read(h.get(), 1, 0x50, 0, 1, &byte, 1, nullptr), MERAKO_NOT_FOUND},
        {"pll get", merako_pll_get(h.get(), &hertz), MERAKO_NOT_FOUND},
        {"send", merako_send(h.get(), "hello", nullptr, 0, nullptr), MERAKO_NOT_FOUND},
        {"mem read", merako_mem_read(h.get(), 0, &byte, 1), MERAKO_NOT_FOUND},
        {"voltage", merako_voltage(h.get(), MERAKO_VOLTAGE_OFF), MERAKO_NOT_FOUND},
        {"memory size", merako_memory_size(h.get(), &hertz), MERAKO_NOT_FOUND},
    };
    for (const auto& call : calls)
        EXPECT_EQ(call.status, call.expected) << call.what;
    // The cause of a failed open is merako_open's, word for word, behind the call's name; the
    // calls that fail at their memory check name themselves too.
    EXPECT_EQ(merako_error(h.get()), "memory size: " + cause);
    EXPECT_EQ(merako_mem_write(h.get(), 0, &byte, 1), MERAKO_NOT_FOUND);
    EXPECT_EQ(merako_error(h.get()), "mem write: " + cause);
    EXPECT_EQ(merako_flash_start(h.get(), 1), MERAKO_NOT_FOUND);
    EXPECT_EQ(merako_error(h.get()), "flash start: " + cause);
    EXPECT_EQ(merako_pll_get(h.get(), &hertz), MERAKO_NOT_FOUND);
    EXPECT_EQ(merako_error(h.get()), "pll get: " + cause);
}

// A lazy handle on the in-process simulated adapter works as an open one: the memory bound
// comes from the adapter, which the check opens to learn.
TEST(LazyOpen, TheSimulatedAdapterAnswersAndItsMemoryBoundsTheCalls)
{
    const Handle h = OpenLazy("sim");
    uint32_t size = 0;
    ASSERT_EQ(merako_memory_size(h.get(), &size), MERAKO_OK) << merako_error(h.get());
    EXPECT_GT(size, 0u);
    std::vector<uint8_t> bytes(16, 0xA5);
    EXPECT_EQ(merako_mem_write(h.get(), size - 16, bytes.data(), 16), MERAKO_OK);
    EXPECT_EQ(merako_mem_write(h.get(), size - 15, bytes.data(), 16), MERAKO_BAD_ARGUMENT);
    EXPECT_NE(std::string(merako_error(h.get())).find(std::to_string(size)), std::string::npos)
        << merako_error(h.get());

    const Handle first = OpenLazy("sim");
    uint32_t hertz = 0;
    EXPECT_EQ(merako_pll_get(first.get(), &hertz), MERAKO_OK) << merako_error(first.get());
    EXPECT_EQ(hertz, 100000000u);
}

// An adapter that is not there at the first call but is at the second: the second call opens
// it. A maker's library copied into place after the first call stands in for an adapter
// plugged in between two lines of a console.
TEST(LazyOpen, AFailedOpenIsTriedAgainAtTheNextCall)
{
    const fs::path dir = fs::temp_directory_path() / ("merako-lazy-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path library = dir / "libmaker.so";
    const std::string adapter = "lib:" + library.string();
    {
        const Handle h = OpenLazy(adapter.c_str());
        uint32_t hertz = 0;
        EXPECT_EQ(merako_pll_get(h.get(), &hertz), MERAKO_NOT_FOUND);
        EXPECT_NE(std::string(merako_error(h.get())).find(library.string()), std::string::npos)
            << merako_error(h.get());
        EXPECT_EQ(merako_pll_get(h.get(), &hertz), MERAKO_NOT_FOUND) << "tried again, not there";

        fs::copy_file(fs::path(MERAKO_MAKER_DIR) / "libmakerstandin.so", library);
        EXPECT_EQ(merako_pll_get(h.get(), &hertz), MERAKO_OK) << merako_error(h.get());
        EXPECT_EQ(hertz, 25000000u);
        EXPECT_STREQ(merako_error(h.get()), "");
    }
    fs::remove_all(dir);
}
