/*
 * Saves what the screen shows of a dialog's client area as a 24-bit BMP file, and clicks a
 * dialog's button by message. SaveWindowPicture repaints the window and handles its waiting
 * messages first, because SaveWindowBitmap copies screen pixels and would otherwise keep an
 * outdated picture. The path goes to standard output on success, an error to standard error.
 */
#include <cstdio>
#include <vector>

#include "ui/WindowPicture.h"
#include "ui/win32/Win32Dialog.h"

namespace ui::win32 {

namespace {

// A write that succeeds with fewer bytes than asked counts as a failure too, so true means the
// whole block was taken.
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
    // The copy below reads from the screen's device context, so the client rectangle must be in
    // screen coordinates; its two corners are converted as two points.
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
    const bool copied =
        bitmap && BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    // GetDIBits requires that the bitmap is not selected into a device context.
    SelectObject(memory, old);

    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height; // bottom-up, as a BMP file keeps its rows
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(stride) * height);
    const int rows = copied ? GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                        reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS)
                            : 0;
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
    // The handle is closed first, whether or not the writes worked: the file was opened without
    // sharing, so it could not be deleted while open.
    if (!CloseHandle(file) || !ok) {
        // No half picture left behind to pass for one.
        DeleteFileW(path.c_str());
        return false;
    }
    return true;
}

} // namespace ui::win32

namespace ui {

void ClickButton(CDialogBase& dialog, int id)
{
    // An id without a control does nothing. SendMessageW returns after the click has been handled.
    if (HWND button = win32::Item(dialog, id))
        SendMessageW(button, BM_CLICK, 0, 0);
}

bool SaveWindowPicture(const CDialogBase& dialog, const std::filesystem::path& folder,
                       const std::string& stem, const char* program)
{
    HWND window = win32::Handle(dialog);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    win32::PumpPendingMessages();
    const std::wstring path = (folder / (stem + ".bmp")).wstring();
    if (!win32::SaveWindowBitmap(window, path)) {
        const std::wstring name(program, program + std::char_traits<char>::length(program));
        std::fwprintf(stderr, L"%ls: cannot write %ls\n", name.c_str(), path.c_str());
        return false;
    }
    std::wprintf(L"%ls\n", path.c_str());
    return true;
}

} // namespace ui
