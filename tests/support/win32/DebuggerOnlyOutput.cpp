// GoogleTest copies every failure and every skip to a debugger through OutputDebugStringA, and
// Wine hands such a copy over by raising an exception and unwinding it. Where a kernel runs no
// 32-bit program itself and qemu runs Wine's 32-bit side (scripts/setup), that exception never
// comes back in a process with a second thread: the first skipped test ended its program. Without
// a debugger the copy reaches nobody, so in the 32-bit build the tests make it only when one is
// attached. This file is linked into GoogleTest itself and takes the import slot that its calls
// go through before kernel32's import library can supply it.
#include <windows.h>

namespace {

void WINAPI DebuggerOnlyOutput(LPCSTR text)
{
    if (!::IsDebuggerPresent())
        return;
    using Output = void(WINAPI*)(LPCSTR);
    static const auto output = reinterpret_cast<Output>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "OutputDebugStringA")));
    if (output)
        output(text);
}

} // namespace

extern "C" {
// The slot's name as MinGW's i686 import libraries spell it (stdcall, 4 bytes of arguments).
void(WINAPI* merako_debugger_only_output)(LPCSTR) __asm__("__imp__OutputDebugStringA@4") =
    DebuggerOnlyOutput;
}
