#include "ui/MessageBox.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace ui {

namespace {

class CQtMessagePresenter final : public IMessagePresenter {
public:
    void Show(QWidget* owner, const QString& text, const QString& title, Icon icon) override
    {
        QMessageBox box(owner);
        box.setWindowTitle(title);
        box.setText(text);
        box.setStandardButtons(QMessageBox::Ok);
        switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        }
        box.exec();
    }
};

CQtMessagePresenter g_defaultPresenter;
IMessagePresenter* g_presenter = &g_defaultPresenter;

} // namespace

void MessageBox(QWidget* owner, const QString& text, const QString& title, Icon icon)
{
    g_presenter->Show(owner, text, title, icon);
}

void ErrorBox(QWidget* owner, const QString& text)
{
    MessageBox(owner, text, "Error", Icon::Warning);
}

IMessagePresenter* SetMessagePresenter(IMessagePresenter* presenter)
{
    IMessagePresenter* previous = g_presenter == &g_defaultPresenter ? nullptr : g_presenter;
    g_presenter = presenter ? presenter : &g_defaultPresenter;
    return previous;
}

void ReportException(QWidget* owner, const char* what)
{
    QString text =
        QString::fromLocal8Bit(what && *what ? what : "An unsupported operation was attempted.");
    MessageBox(owner, text, QCoreApplication::applicationName(), Icon::Warning);
}

} // namespace ui
