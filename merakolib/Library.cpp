// The nine exported functions of MERAKOLIB over the one device of the process. They serialise
// the calls; the device checks the arguments the same way for every backend and traces them.
#include "merakolib.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "merakolib/Device.h"
#include "merakolib/NineCalls.h"
#include "platform/SharedLibrary.h"
#include "wire/Address.h"

using merakolib::Status;

// What the program that loaded us may know of the open adapter without a call of its own (the
// nine calls have no room for it, and a tenth export would make us unlike the maker's library):
// a word behind our mark's text that the loader's record of us leads to (platform::ModuleAt).
// simulator: the adapter that answered the last successful open is our simulator, in this
// process or in merako-sim; 0 while nothing is open.
struct CPeerWord {
    char mark[platform::MarkWordPrefix(wire::kOwnLibraryMark)];
    int32_t simulator;
};

namespace {

constexpr CPeerWord MarkedPeerWord()
{
    CPeerWord word{};
    const std::string_view mark = wire::kOwnLibraryMark;
    for (std::size_t i = 0; i < mark.size(); ++i)
        word.mark[i] = mark[i];
    return word;
}

} // namespace

// ELF: the mark's note holds this word's place as an offset (OwnMarkElf.cpp), which the link
// resolves since the word is hidden. Windows: the word is a section of its own, whose name
// the program looks for in our headers; "used" keeps a section that nothing here reads.
extern "C" {
#if defined(_WIN32)
__attribute__((section(".mkpeer"), used)) constinit CPeerWord merako_peer_word = MarkedPeerWord();
static_assert(std::string_view(".mkpeer") == platform::kMarkWordSection);
#else
__attribute__((visibility("hidden"))) constinit CPeerWord merako_peer_word = MarkedPeerWord();
#endif
} // extern "C"

namespace {

// Set after every open and close, under the calls' lock; the program reads it after the call.
void PublishPeer(const merakolib::CDevice& device)
{
    std::atomic_ref<int32_t>(merako_peer_word.simulator)
        .store(device.IsOpen() && device.PeerIsSimulator() ? 1 : 0, std::memory_order_release);
}

struct CLibraryState {
    CLibraryState()
    {
        merakolib::BackendRules rules;
        rules.refuseOwnLibrary = true;
        device.SetRules(rules);
    }
    std::mutex mutex; // the panel calls from one thread; this only keeps misuse harmless
    merakolib::CDevice device;
};

CLibraryState& State()
{
    static CLibraryState state;
    return state;
}

int32_t Result(Status status)
{
    return status == Status::Ok ? 1 : 0;
}

// The work of each call, under the call's C++ name in the table of the nine.
struct CCalls {
    static int32_t OpenDevice()
    {
        CLibraryState& state = State();
        std::lock_guard lock(state.mutex);
        const char* value = std::getenv("MERAKO_DEVICE");
        const Status status = state.device.Open(value ? value : "");
        PublishPeer(state.device);
        return Result(status);
    }
    static int32_t CloseDevice()
    {
        CLibraryState& state = State();
        std::lock_guard lock(state.mutex);
        const Status status = state.device.Close();
        PublishPeer(state.device);
        return Result(status);
    }
    static int32_t SendCommand(const char* command, char* answer, int32_t size)
    {
        CLibraryState& state = State();
        std::lock_guard lock(state.mutex);
        return Result(state.device.SendCommand(command, answer, size, nullptr));
    }
    static int32_t GetBuffer(unsigned char* buffer, uint32_t count)
    {
        CLibraryState& state = State();
        std::lock_guard lock(state.mutex);
        return Result(state.device.GetBuffer(buffer, count));
    }
    static int32_t PutBuffer(unsigned char* buffer, uint32_t count)
    {
        CLibraryState& state = State();
        std::lock_guard lock(state.mutex);
        return Result(state.device.PutBuffer(buffer, count));
    }
    static int32_t VoltageOff() { return SetVoltage(wire::Voltage::Off); }
    static int32_t Voltage3V3() { return SetVoltage(wire::Voltage::V3_3); }
    static int32_t Voltage2V5() { return SetVoltage(wire::Voltage::V2_5); }
    static int32_t Voltage1V8() { return SetVoltage(wire::Voltage::V1_8); }

private:
    static int32_t SetVoltage(wire::Voltage voltage)
    {
        CLibraryState& state = State();
        std::lock_guard lock(state.mutex);
        return Result(state.device.SetVoltage(voltage));
    }
};

} // namespace

// The exported functions, declared in merakolib.h, each handing its arguments to its work.
extern "C" {
#define MERAKOLIB_DEFINE_CALL(name, method, bytes, parameters, arguments)                          \
    int32_t name parameters                                                                        \
    {                                                                                              \
        return CCalls::method arguments;                                                           \
    }
MERAKOLIB_NINE_CALLS(MERAKOLIB_DEFINE_CALL)
#undef MERAKOLIB_DEFINE_CALL
} // extern "C"
