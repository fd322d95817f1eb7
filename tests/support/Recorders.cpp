/*
 * Takes the operator's place in tests: while a recorder or a chooser lives, message boxes and file
 * dialogs go to it. Each installs itself in its constructor, keeps the one it replaced and puts
 * that back in its destructor, so nested objects must end in reverse order. File dialogs are
 * answered from a queue that the test fills beforehand. The two converters carry text between
 * UTF-16 and UTF-8.
 */
#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

namespace testing_support {

std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A surrogate pair is one character in two units: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, and ++i steps over the second unit. A lone half takes the three-byte
        // form below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow and which of its own bits count: E2 82 AC has
        // extra 2 and mask 0x0F, so c goes 0x2, 0x82, 0x20AC.
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        // A sequence cut short by the end of the text stops here instead of reading past it.
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<std::size_t>(extra) + 1;
        if (c >= 0x10000) {
            // The way back for 0x1F600: 0xF600 >> 10 is 0x3D, its low ten bits are 0x200, so D83D
            // DE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

CMessageRecorder::CMessageRecorder() : m_previous(ui::SetMessagePresenter(this))
{
}
CMessageRecorder::~CMessageRecorder()
{
    ui::SetMessagePresenter(m_previous);
}

void CMessageRecorder::Show(ui::Owner owner, std::u16string_view text, std::u16string_view title,
                            ui::Icon icon)
{
    // The views are copied into strings, since the caller's text may be gone when the test looks.
    messages.push_back({owner, std::u16string(text), std::u16string(title), icon});
}

std::vector<std::u16string> CMessageRecorder::Texts() const
{
    std::vector<std::u16string> out;
    for (const Message& m : messages)
        out.push_back(m.text);
    return out;
}

CScriptedFileChooser::CScriptedFileChooser() : m_previous(ui::SetFileChooser(this))
{
}
CScriptedFileChooser::~CScriptedFileChooser()
{
    ui::SetFileChooser(m_previous);
}

std::optional<std::u16string> CScriptedFileChooser::ChooseSave(ui::Owner owner,
                                                               const ui::FileDialogOptions& options)
{
    return Next(true, owner, options);
}

std::optional<std::u16string> CScriptedFileChooser::ChooseOpen(ui::Owner owner,
                                                               const ui::FileDialogOptions& options)
{
    return Next(false, owner, options);
}

std::optional<std::u16string> CScriptedFileChooser::Next(bool save, ui::Owner owner,
                                                         const ui::FileDialogOptions& options)
{
    // Recorded before the queue is looked at, so an unexpected dialog appears in requests too.
    requests.push_back({save, owner, options});
    if (choices.empty()) {
        ADD_FAILURE() << "a file dialog was shown that the test did not expect";
        // The caller sees a cancel, as with a queued nullopt, and the already failed test can run
        // on.
        return std::nullopt;
    }
    std::optional<std::u16string> choice = std::move(choices.front());
    choices.pop_front();
    return choice;
}

} // namespace testing_support
