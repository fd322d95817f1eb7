/*
 * Finds the automation core's functions at run time, makes the strings handed to readers, and
 * carries readers' calls to the view's thread. A call from another thread puts a pointer to a
 * record on its own stack into a shared list, sends the window a message and waits; the window's
 * thread takes its records from the list, runs them and writes their results. The list is guarded
 * by a lock that is not held while the work runs.
 */
#include "views/win32/ReaderSupport.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "views/win32/HexViewWindow.h"

namespace views::win32 {

namespace {

template <typename Function> Function Lookup(HMODULE module, const char* name)
{
    return module
               ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)))
               : nullptr;
}

} // namespace

const AutomationCore& Core()
{
    static const AutomationCore core = [] {
        AutomationCore found;
        // Looked up once, on first use, and kept loaded so that the pointers stay valid. Without
        // the library, or without one of its functions, the pointer stays null and callers must
        // test it.
        HMODULE module = LoadLibraryW(L"uiautomationcore.dll");
        found.returnProvider =
            Lookup<AutomationCore::ReturnProvider>(module, "UiaReturnRawElementProvider");
        found.hostProvider =
            Lookup<AutomationCore::HostProvider>(module, "UiaHostProviderFromHwnd");
        found.notSupported =
            Lookup<AutomationCore::NotSupported>(module, "UiaGetReservedNotSupportedValue");
        found.raiseEvent = Lookup<AutomationCore::RaiseEvent>(module, "UiaRaiseAutomationEvent");
        found.listening = Lookup<AutomationCore::Listening>(module, "UiaClientsAreListening");
        return found;
    }();
    return core;
}

BSTR MakeBstr(const std::u16string& text)
{
    // The length is passed along, so zeros inside the text are kept.
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                             static_cast<UINT>(text.size()));
}

BSTR RangeBstr(const CHexModel& model, int64_t start, int64_t end)
{
    const int64_t count = std::max<int64_t>(0, end - start);
    // A BSTR keeps its size in bytes in 32 bits, at two bytes a character; this bound keeps the
    // size below INT_MAX.
    if (count > INT_MAX / 2)
        return nullptr;
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(count));
    if (text) {
        model.CopyRange(start, end, reinterpret_cast<char16_t*>(text));
        text[count] = L'\0';
    }
    return text;
}

namespace {

struct ReaderCall {
    HWND window;
    const std::function<HRESULT()>* work;
    HRESULT result;
};
std::mutex g_readerCallsLock;
std::vector<ReaderCall*> g_readerCalls;

// What a reader asked for, with nothing thrown back through the system's code.
HRESULT Guarded(const std::function<HRESULT()>& work)
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace

HRESULT OnViewThread(HWND window, const std::function<HRESULT()>& work, HRESULT gone)
{
    if (!IsWindow(window))
        return gone;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        return Guarded(work);
    // The result starts as gone, so that is the answer if the work is never run.
    ReaderCall call{window, &work, gone};
    {
        const std::lock_guard<std::mutex> hold(g_readerCallsLock);
        g_readerCalls.push_back(&call);
    }
    // Not answered when the window is gone: the call is taken back, not available.
    SendMessageW(window, ReaderCallMessage(), 0, 0);
    const std::lock_guard<std::mutex> hold(g_readerCallsLock);
    // Needed when the message was not handled: the list must not keep a pointer into this stack
    // frame. Otherwise RunReaderCalls has already removed it.
    std::erase(g_readerCalls, &call);
    return call.result;
}

UINT ReaderCallMessage()
{
    static const UINT message = RegisterWindowMessageW(L"MerakoHexViewReaderCall");
    return message;
}

void RunReaderCalls(HWND window)
{
    // One message may serve several waiting readers; the messages of the others then find nothing
    // left. The calls run after the lock is released, since the mutex is not recursive and work
    // that led back here would block on it.
    std::vector<ReaderCall*> mine;
    {
        const std::lock_guard<std::mutex> hold(g_readerCallsLock);
        for (ReaderCall* call : g_readerCalls)
            if (call->window == window)
                mine.push_back(call);
        std::erase_if(g_readerCalls,
                      [window](const ReaderCall* call) { return call->window == window; });
    }
    for (ReaderCall* call : mine)
        call->result = Guarded(*call->work);
}

} // namespace views::win32
