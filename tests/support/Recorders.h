#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "ui/Dialog.h"
#include "ui/FileChooser.h"
#include "ui/MessageBox.h"

namespace testing_support {

// A control's text as the tests compare it.
inline QString TextOf(const ui::CDialogBase& dialog, int id)
{
    return QString::fromStdU16String(dialog.GetDlgItemText(id));
}

// Records every message box instead of showing it; installed for its lifetime.
class CMessageRecorder final : public ui::IMessagePresenter {
public:
    struct Message {
        ui::Owner owner;
        QString text;
        QString title;
        ui::Icon icon;
    };

    CMessageRecorder();
    ~CMessageRecorder() override;

    void Show(ui::Owner owner, std::u16string_view text, std::u16string_view title,
              ui::Icon icon) override;

    std::vector<QString> Texts() const;
    void Clear() { messages.clear(); }

    std::vector<Message> messages;

private:
    ui::IMessagePresenter* m_previous;
};

// Plays back the file choices a test has queued (std::nullopt: the operator cancels) and
// records what each dialog was asked for; installed for its lifetime.
class CScriptedFileChooser final : public ui::IFileChooser {
public:
    // What a dialog was asked for, in the tests' string type.
    struct Options {
        QString filter;
        QString defaultExtension;
        bool promptOverwrite;
    };
    struct Request {
        bool save;
        ui::Owner owner;
        Options options;
    };

    CScriptedFileChooser();
    ~CScriptedFileChooser() override;

    std::optional<std::u16string> ChooseSave(ui::Owner owner,
                                             const ui::FileDialogOptions& options) override;
    std::optional<std::u16string> ChooseOpen(ui::Owner owner,
                                             const ui::FileDialogOptions& options) override;

    std::deque<std::optional<QString>> choices;
    std::vector<Request> requests;

private:
    std::optional<std::u16string> Next(bool save, ui::Owner owner,
                                       const ui::FileDialogOptions& options);
    ui::IFileChooser* m_previous;
};

} // namespace testing_support
