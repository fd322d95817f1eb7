// Measures the Win32 data view in a visible window: the milliseconds from ShowHexDump to the
// painted window (UpdateWindow returned) for 16 MiB and 32 MiB dumps, and for one character
// typed into a 16 MiB dump. Prints one JSON line; with "--bmp FILE" it also writes what the
// window shows after the last dump, to look at.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ui/win32/Win32Dialog.h"
#include "views/win32/HexView.h"

namespace {

constexpr int kRuns = 5;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The dump shown and painted: the first time (a fresh copy of the bytes) and the best of the
// runs after it.
struct Timing {
    double first = 0;
    double best = 1e300;
};

// Runs step kRuns + 1 times, each after the messages pending and to the painted window.
template <class Step> Timing Measure(HWND view, Step step)
{
    Timing timing;
    for (int run = 0; run <= kRuns; ++run) {
        Pump();
        const LARGE_INTEGER start = Now();
        step();
        UpdateWindow(view);
        const double ms = Milliseconds(start, Now());
        if (run == 0)
            timing.first = ms;
        else
            timing.best = std::min(timing.best, ms);
    }
    return timing;
}

Timing MeasureShow(HWND view, const std::vector<uint8_t>& bytes, uint32_t count)
{
    ui::IDataView* data = views::win32::HexViewOf(view);
    return Measure(view, [&] { data->ShowHexDump(bytes.data(), count); });
}

Timing MeasureTyping(HWND view, const std::vector<uint8_t>& bytes, uint32_t count)
{
    views::win32::HexViewOf(view)->ShowHexDump(bytes.data(), count);
    UpdateWindow(view);
    // In the middle of the dump, where an edit splits the generated lines.
    SendMessageW(view, EM_SETSEL, 45 * (count / 16), 45 * (count / 16));
    return Measure(view, [&] { SendMessageW(view, WM_CHAR, L'x', 1); });
}

// Ctrl+A and Ctrl+C on a 1 MiB dump: the whole text onto the clipboard.
Timing MeasureSelectCopy(HWND view, const std::vector<uint8_t>& bytes)
{
    views::win32::HexViewOf(view)->ShowHexDump(bytes.data(), 1u << 20);
    UpdateWindow(view);
    return Measure(view, [&] {
        SendMessageW(view, EM_SETSEL, 0, -1);
        SendMessageW(view, WM_COPY, 0, 0);
    });
}

// A repaint of the whole view with nothing changed: what every step above pays at least.
Timing MeasureRepaint(HWND view)
{
    return Measure(view, [&] { InvalidateRect(view, nullptr, FALSE); });
}

} // namespace

int main(int argc, char** argv)
{
    const char* bitmapPath = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--bmp") == 0)
            bitmapPath = argv[i + 1];

    constexpr uint32_t kMiB = 1u << 20;
    std::vector<uint8_t> bytes(32 * kMiB);
    std::mt19937 random(24);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());

    HWND frame = CreateWindowExW(0, L"STATIC", L"Data view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 620, 420, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND view = CreateWindowExW(WS_EX_CLIENTEDGE, views::win32::RegisterHexView(), L"",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, 8, 8,
                                580, 360, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!frame || !view) {
        std::fprintf(stderr, "hexview_measure: no window (%lu)\n", GetLastError());
        return 1;
    }
    SetFocus(view);
    UpdateWindow(frame);
    Pump();

    const Timing show16 = MeasureShow(view, bytes, 16 * kMiB);
    const Timing show32 = MeasureShow(view, bytes, 32 * kMiB);
    const Timing typed = MeasureTyping(view, bytes, 16 * kMiB);
    const Timing repaint = MeasureRepaint(view);
    const Timing selectCopy = MeasureSelectCopy(view, bytes);

    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);

    if (bitmapPath) {
        views::win32::HexViewOf(view)->ShowHexDump(bytes.data(), 32 * kMiB);
        SendMessageW(view, EM_SETSEL, 45 * 3 + 11, 45 * 5 + 20);
        UpdateWindow(frame);
        Pump();
        const std::string name(bitmapPath);
        if (!ui::win32::SaveWindowBitmap(frame, std::wstring(name.begin(), name.end()))) {
            std::fprintf(stderr, "hexview_measure: cannot write %s\n", bitmapPath);
            DestroyWindow(frame);
            return 1;
        }
    }

    std::printf("{\"show_16mib_ms\": %.2f, \"show_16mib_first_ms\": %.2f, "
                "\"show_32mib_ms\": %.2f, \"show_32mib_first_ms\": %.2f, "
                "\"type_16mib_ms\": %.2f, \"type_16mib_first_ms\": %.2f, \"repaint_ms\": %.2f, "
                "\"select_copy_1mib_ms\": %.2f, "
                "\"peak_working_set_mib\": %.1f}\n",
                show16.best, show16.first, show32.best, show32.first, typed.best, typed.first,
                repaint.best, selectCopy.best,
                static_cast<double>(memory.PeakWorkingSetSize) / kMiB);
    DestroyWindow(frame);
    return 0;
}
