#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "ui/ControlFactory.h"
#include "ui/Dialog.h"
#include "ui/DialogWindow.h"

// The Qt side of the dialog layer, for the code that may know Qt: the application shell, the
// toolkit's own tests and the benchmarks. Pages never include it.
namespace ui::qt {

QString ToQString(std::u16string_view text);
std::u16string FromQString(const QString& text);
QWidget* FromHandle(WindowHandle handle);
WindowHandle ToHandle(QWidget* widget);

// "Binary files (*.bin)|*.bin|All Files (*.*)|*.*||" -> {"Binary files (*.bin)", "All Files (*)"}
// in the form QFileDialog takes: each entry's description with its own patterns.
QStringList ToQtFilters(const QString& filter);

// The QDialog a dialog of the panel lives in (built or not).
QDialog* Widget(const CDialogBase& dialog);
// The widget of a control, by ID; nullptr when the dialog has none or it is of another class.
QWidget* Item(const CDialogBase& dialog, int id);
template <class W> W* Item(const CDialogBase& dialog, int id)
{
    return qobject_cast<W*>(Item(dialog, id));
}
// A control of a class the layer does not know, as its creator makes it: the widget, made
// without a parent (the template puts it in its place), and, for a data view, what the page
// asks of it.
struct CustomControl {
    QWidget* widget = nullptr;
    std::unique_ptr<IDataView> dataView;
};
using ControlCreator = std::function<CustomControl()>;
using ControlFactory = CControlFactory<ControlCreator>;

// Makes the template builder use widget for control id instead of creating one (a control the
// shell supplies itself, such as the tab control). Call before the window is built.
void Adopt(CDialogBase& dialog, int id, QWidget* widget);

// The QDialog behind a dialog of the panel: Enter goes to OnOK and Escape (and the close box)
// to OnCancel.
class CQtDialog final : public QDialog {
    Q_OBJECT

public:
    explicit CQtDialog(CDialogBase& owner) : QDialog(nullptr), m_owner(owner) {}
    CDialogBase& Owner() const { return m_owner; }

    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CDialogBase& m_owner;
};

} // namespace ui::qt
