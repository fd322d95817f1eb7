#pragma once

#include <QString>

class QWidget;

namespace ui {

enum class Icon { None, Warning, Information };

// Shows a message box with one OK button and returns when the operator has closed it.
// Every message of the panel goes through here, so tests can record them instead.
class IMessagePresenter {
public:
    virtual ~IMessagePresenter() = default;
    virtual void Show(QWidget* owner, const QString& text, const QString& title, Icon icon) = 0;
};

void MessageBox(QWidget* owner, const QString& text, const QString& title, Icon icon);

// The usual failure box: title "Error", warning icon.
void ErrorBox(QWidget* owner, const QString& text);

// Installs a presenter (nullptr: the QMessageBox default) and returns the one it replaces.
IMessagePresenter* SetMessagePresenter(IMessagePresenter* presenter);

// The application's generic error report for a failure that escaped a handler.
void ReportException(QWidget* owner, const char* what);

} // namespace ui
