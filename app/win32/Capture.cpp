#include "app/win32/Capture.h"

#include <cstdio>
#include <vector>

#include "app/ScreenshotActions.h"
#include "app/win32/MERAKOAppDlg.h"

namespace app {

namespace {

bool WriteAll(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

} // namespace

bool SaveWindowBitmap(HWND window, const std::wstring& path)
{
    // The client area: the frame is the window manager's, and on a virtual display without one
    // it is a black band.
    RECT frame{};
    if (!GetClientRect(window, &frame))
        return false;
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&frame), 2);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0)
        return false;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Taken from the screen, where the window is topmost: asked to print itself, a dialog's
    // controls are not all drawn.
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    SelectObject(memory, old);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height; // bottom-up, as a BMP file keeps its rows
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * height);
    const int rows = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (rows != height)
        return false;

    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42; // "BM"
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
    info.biSizeImage = static_cast<DWORD>(pixels.size());
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = WriteAll(file, &header, sizeof header) && WriteAll(file, &info, sizeof info) &&
                    WriteAll(file, pixels.data(), static_cast<DWORD>(pixels.size()));
    CloseHandle(file);
    return ok;
}

std::wstring ScreenshotName(int index, std::string_view caption)
{
    wchar_t number[16];
    std::swprintf(number, 16, L"%02d-", index);
    std::wstring name = number;
    bool dash = false;
    for (const char c : caption) {
        const bool digit = c >= '0' && c <= '9';
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        if (digit || upper || lower) {
            if (dash)
                name += L'-';
            dash = false;
            name += static_cast<wchar_t>(upper ? c - 'A' + 'a' : c);
        } else if (name.size() > 3) {
            dash = true; // written only if a letter or digit follows
        }
    }
    return name + L".bmp";
}

int TakeScreenshots(CMERAKOAppDlg& dialog, const std::wstring& folder)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    HWND window = ui::win32::Handle(dialog);
    int written = 0;
    int index = 0;
    for (const CPageEntry& page : PageTable()) {
        dialog.TabCtrl().Select(index);
        for (const ScreenshotAction& action : ScreenshotActions())
            if (action.page == index)
                if (HWND button = ui::win32::Item(*dialog.TabCtrl().Page(index), action.button))
                    SendMessageW(button, BM_CLICK, 0, 0);
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ui::win32::PumpPendingMessages();
        const std::wstring path = folder + L"\\" + ScreenshotName(index, page.caption);
        if (SaveWindowBitmap(window, path)) {
            ++written;
            std::wprintf(L"%ls\n", path.c_str());
        }
        ++index;
    }
    std::fflush(stdout);
    return written;
}

long long MillisecondsSinceStart()
{
    FILETIME created{}, exited{}, kernel{}, user{}, now{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return (ticks(now) - ticks(created)) / 10000; // 100 ns ticks
}

} // namespace app
