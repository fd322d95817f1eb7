#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

namespace testing_support {

CMessageRecorder::CMessageRecorder() : m_previous(ui::SetMessagePresenter(this))
{
}
CMessageRecorder::~CMessageRecorder()
{
    ui::SetMessagePresenter(m_previous);
}

void CMessageRecorder::Show(QWidget* owner, const QString& text, const QString& title,
                            ui::Icon icon)
{
    messages.push_back({owner, text, title, icon});
}

std::vector<QString> CMessageRecorder::Texts() const
{
    std::vector<QString> out;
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

std::optional<QString> CScriptedFileChooser::ChooseSave(QWidget* owner,
                                                        const ui::FileDialogOptions& options)
{
    return Next(true, owner, options);
}

std::optional<QString> CScriptedFileChooser::ChooseOpen(QWidget* owner,
                                                        const ui::FileDialogOptions& options)
{
    return Next(false, owner, options);
}

std::optional<QString> CScriptedFileChooser::Next(bool save, QWidget* owner,
                                                  const ui::FileDialogOptions& options)
{
    requests.push_back({save, owner, options});
    if (choices.empty()) {
        ADD_FAILURE() << "a file dialog was shown that the test did not expect";
        return std::nullopt;
    }
    auto choice = choices.front();
    choices.pop_front();
    return choice;
}

} // namespace testing_support
