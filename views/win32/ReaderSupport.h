#pragma once

// What the Win32 data view's screen reader objects share: the automation core's functions,
// counted references, strings handed to readers, and the way a reader's call on another thread
// reaches the view's thread.
#include <windows.h>

#include <oleauto.h>
#include <uiautomationcore.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "views/HexModel.h"
#include "views/win32/AutomationText.h"

namespace views::win32 {

// The automation core's functions, looked up when a reader first asks: a system without them
// (or an older one) still gets the MSAA object.
struct AutomationCore {
    using ReturnProvider = LRESULT(WINAPI*)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
    using HostProvider = HRESULT(WINAPI*)(HWND, IRawElementProviderSimple**);
    using NotSupported = HRESULT(WINAPI*)(IUnknown**);
    using RaiseEvent = HRESULT(WINAPI*)(IRawElementProviderSimple*, int);
    using Listening = BOOL(WINAPI*)();

    ReturnProvider returnProvider = nullptr;
    HostProvider hostProvider = nullptr;
    NotSupported notSupported = nullptr;
    RaiseEvent raiseEvent = nullptr;
    Listening listening = nullptr;
};

const AutomationCore& Core();

// A COM object's counted references; the object goes with its last one.
class CRefCounted {
public:
    ULONG Add() { return ++m_count; }
    template <class Object> ULONG Drop(Object* owner)
    {
        const ULONG left = --m_count;
        if (left == 0)
            delete owner;
        return left;
    }

private:
    std::atomic<ULONG> m_count{1};
};

BSTR MakeBstr(const std::u16string& text);
// The characters from start up to end, written straight into the string handed out.
BSTR RangeBstr(const CHexModel& model, int64_t start, int64_t end);

// Readers call from threads of their own (the automation core's, or COM's when the view's
// thread has no apartment), but only the view's thread may touch the view: such a call is
// handed to it and waited for. A call of the view's own thread runs at once. gone: the answer
// when the window no longer exists.
HRESULT OnViewThread(HWND window, const std::function<HRESULT()>& work,
                     HRESULT gone = automation::kElementNotAvailable);
// Runs the calls handed to the window's thread; the window's ReaderCallMessage() asks for it.
void RunReaderCalls(HWND window);

} // namespace views::win32
