#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Dialog.h"
#include "ui/FileChooser.h"
#include "ui/MessageBox.h"

namespace testing_support {

// UTF-8 of a control's text, for the messages of a failed check.
std::string Utf8(std::u16string_view text);
// UTF-16 of a UTF-8 text, as the operator would type it.
std::u16string FromUtf8(std::string_view text);

// A control's text as the tests compare it.
inline std::u16string TextOf(const ui::CDialogBase& dialog, int id)
{
    return dialog.Window().Text(id);
}

// Records every message box instead of showing it; installed for its lifetime.
class CMessageRecorder final : public ui::IMessagePresenter {
public:
    struct Message {
        ui::Owner owner;
        std::u16string text;
        std::u16string title;
        ui::Icon icon;
    };

    CMessageRecorder();
    ~CMessageRecorder() override;
    CMessageRecorder(const CMessageRecorder&) = delete;
    CMessageRecorder& operator=(const CMessageRecorder&) = delete;

    void Show(ui::Owner owner, std::u16string_view text, std::u16string_view title,
              ui::Icon icon) override;

    std::vector<std::u16string> Texts() const;
    void Clear() { messages.clear(); }

    std::vector<Message> messages;

private:
    ui::IMessagePresenter* m_previous;
};

// Plays back the file choices a test has queued (std::nullopt: the operator cancels) and
// records what each dialog was asked for; installed for its lifetime.
class CScriptedFileChooser final : public ui::IFileChooser {
public:
    struct Request {
        bool save;
        ui::Owner owner;
        ui::FileDialogOptions options;
    };

    CScriptedFileChooser();
    ~CScriptedFileChooser() override;
    CScriptedFileChooser(const CScriptedFileChooser&) = delete;
    CScriptedFileChooser& operator=(const CScriptedFileChooser&) = delete;

    std::optional<std::u16string> ChooseSave(ui::Owner owner,
                                             const ui::FileDialogOptions& options) override;
    std::optional<std::u16string> ChooseOpen(ui::Owner owner,
                                             const ui::FileDialogOptions& options) override;

    std::deque<std::optional<std::u16string>> choices;
    std::vector<Request> requests;

private:
    std::optional<std::u16string> Next(bool save, ui::Owner owner,
                                       const ui::FileDialogOptions& options);
    ui::IFileChooser* m_previous;
};

} // namespace testing_support
