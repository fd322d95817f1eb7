#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "ui/FileChooser.h"
#include "ui/MessageBox.h"

namespace testing_support {

// Records every message box instead of showing it; installed for its lifetime.
class CMessageRecorder final : public ui::IMessagePresenter {
public:
    struct Message {
        QWidget* owner;
        QString text;
        QString title;
        ui::Icon icon;
    };

    CMessageRecorder();
    ~CMessageRecorder() override;

    void Show(QWidget* owner, const QString& text, const QString& title, ui::Icon icon) override;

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
    struct Request {
        bool save;
        QWidget* owner;
        ui::FileDialogOptions options;
    };

    CScriptedFileChooser();
    ~CScriptedFileChooser() override;

    std::optional<QString> ChooseSave(QWidget* owner,
                                      const ui::FileDialogOptions& options) override;
    std::optional<QString> ChooseOpen(QWidget* owner,
                                      const ui::FileDialogOptions& options) override;

    std::deque<std::optional<QString>> choices;
    std::vector<Request> requests;

private:
    std::optional<QString> Next(bool save, QWidget* owner, const ui::FileDialogOptions& options);
    ui::IFileChooser* m_previous;
};

} // namespace testing_support
