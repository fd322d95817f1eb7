#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

#include "ui/qt/QtDialog.h"

namespace testing_support {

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
    messages.push_back({owner, ui::qt::ToQString(text), ui::qt::ToQString(title), icon});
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
    requests.push_back({save,
                        owner,
                        {ui::qt::ToQString(options.filter),
                         ui::qt::ToQString(options.defaultExtension), options.promptOverwrite}});
    if (choices.empty()) {
        ADD_FAILURE() << "a file dialog was shown that the test did not expect";
        return std::nullopt;
    }
    const std::optional<QString> choice = choices.front();
    choices.pop_front();
    if (!choice)
        return std::nullopt;
    return choice->toStdU16String();
}

} // namespace testing_support
