#pragma once

#include <string_view>

#include "ui/Window.h"

namespace ui {

enum class Icon { None, Warning, Information };

// Shows a message box with one OK button and returns when the operator has closed it.
// Every message of the panel goes through here, so tests can record them instead.
class IMessagePresenter {
public:
    virtual ~IMessagePresenter() = default;
    virtual void Show(Owner owner, std::u16string_view text, std::u16string_view title,
                      Icon icon) = 0;
};

void MessageBox(Owner owner, std::u16string_view text, std::u16string_view title, Icon icon);

// The usual failure box: title "Error", warning icon.
void ErrorBox(Owner owner, std::u16string_view text);

// Installs a presenter (nullptr: the toolkit's own box) and returns the one it replaces.
IMessagePresenter* SetMessagePresenter(IMessagePresenter* presenter);

// The application's generic error report for a failure that escaped a handler.
void ReportException(Owner owner, const char* what);

// The toolkit's side: its own message box, and the application's name as the title of the
// generic error report.
IMessagePresenter& ToolkitMessagePresenter();
std::u16string ApplicationName();

} // namespace ui
