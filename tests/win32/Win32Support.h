#pragma once

// What the Win32 tests share: recorders in place of the real boxes and file dialogs, and a way
// to run code inside a dialog's modal run.
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "ui/FileChooser.h"
#include "ui/MessageBox.h"
#include "ui/win32/Win32Dialog.h"

namespace win32_testing {

// Records every message box instead of showing it; installed for its lifetime.
class CBoxRecorder final : public ui::IMessagePresenter {
public:
    struct Box {
        ui::Owner owner;
        std::u16string text, title;
        ui::Icon icon;
    };
    CBoxRecorder() : m_previous(ui::SetMessagePresenter(this)) {}
    ~CBoxRecorder() override { ui::SetMessagePresenter(m_previous); }
    void Show(ui::Owner owner, std::u16string_view text, std::u16string_view title,
              ui::Icon icon) override
    {
        boxes.push_back({owner, std::u16string(text), std::u16string(title), icon});
    }
    std::vector<Box> boxes;

private:
    ui::IMessagePresenter* m_previous;
};

// Plays back queued choices and records what each file dialog was asked for.
class CChooserRecorder final : public ui::IFileChooser {
public:
    struct Request {
        bool save;
        ui::Owner owner;
        ui::FileDialogOptions options;
    };
    CChooserRecorder() : m_previous(ui::SetFileChooser(this)) {}
    ~CChooserRecorder() override { ui::SetFileChooser(m_previous); }
    std::optional<std::u16string> ChooseSave(ui::Owner owner,
                                             const ui::FileDialogOptions& options) override
    {
        return Next(true, owner, options);
    }
    std::optional<std::u16string> ChooseOpen(ui::Owner owner,
                                             const ui::FileDialogOptions& options) override
    {
        return Next(false, owner, options);
    }
    std::deque<std::optional<std::u16string>> choices;
    std::vector<Request> requests;

private:
    std::optional<std::u16string> Next(bool save, ui::Owner owner,
                                       const ui::FileDialogOptions& options)
    {
        requests.push_back({save, owner, options});
        if (choices.empty())
            return std::nullopt;
        auto choice = choices.front();
        choices.pop_front();
        return choice;
    }
    ui::IFileChooser* m_previous;
};

// A window's text.
inline std::wstring TextOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// Posts a key press (down and up) to window, as the keyboard would deliver it to the focus.
inline void PostKey(HWND window, WPARAM key)
{
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    PostMessageW(window, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16));
    PostMessageW(window, WM_KEYUP, key, 1 | (static_cast<LPARAM>(scan) << 16) | (3LL << 30));
}

// Presses a key in the window that has the focus and lets the modal loop's dispatch take it.
inline void PressKey(WPARAM key)
{
    PostKey(GetFocus(), key);
    ui::win32::PumpPendingMessages();
}

// Presses a key with modifiers held (VK_CONTROL, VK_SHIFT): the thread's key state says they are
// down while the key's messages are handled, as it does for a real chord.
inline void PressChord(std::initializer_list<BYTE> modifiers, WPARAM key)
{
    BYTE state[256] = {};
    GetKeyboardState(state);
    for (BYTE modifier : modifiers)
        state[modifier] |= 0x80;
    SetKeyboardState(state);
    PressKey(key);
    for (BYTE modifier : modifiers)
        state[modifier] &= static_cast<BYTE>(~0x80);
    SetKeyboardState(state);
}

} // namespace win32_testing
