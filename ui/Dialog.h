#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <span>
#include <unordered_map>

#include "ui/DialogTemplate.h"
#include "ui/DialogUnits.h"

namespace ui {

// The control notifications a message map can bind.
enum class Event {
    Clicked,   // a push or radio button was clicked
    SelChange, // the operator chose an item of a drop-down list
};

// One row of a class's static message map: (control ID, event, handler).
template <class T> struct MessageEntry {
    int id;
    Event event;
    void (T::*handler)();
};

// The dialog base of every window of the panel: builds its widgets from a dialog template,
// finds controls by ID, connects the class's message map, and routes Enter to OnOK and Escape
// (and the close box) to OnCancel.
class CDialogBase : public QDialog {
    Q_OBJECT

public:
    explicit CDialogBase(const DialogTemplate& dialogTemplate);
    ~CDialogBase() override;

    const DialogTemplate& Template() const { return m_template; }

    // Creates the window as a modeless child of parent (a page); runs OnInitDialog.
    bool Create(QWidget* parent);
    // Creates the window as a modal dialog over parent, runs OnInitDialog, and returns the
    // result given to EndDialog when the operator closes it.
    int DoModal(QWidget* parent);
    void EndDialog(int result);

    QWidget* GetDlgItem(int id) const;
    template <class W> W* Item(int id) const { return qobject_cast<W*>(GetDlgItem(id)); }
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked);

    // Gives the keyboard focus to the first enabled tab-stop control, as a dialog does when
    // it is activated.
    void FocusFirstControl();

    const CDialogUnits& Units() const { return m_units; }

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void accept() override;
    void reject() override;

protected:
    // Makes the template builder use this widget for control id instead of creating one.
    void AdoptControl(int id, QWidget* widget);
    // Derived classes connect their static message map here (called once, after the build).
    virtual void ConnectMessageMap() {}

    template <class T> void ConnectMap(T* self, std::span<const MessageEntry<T>> map)
    {
        for (const MessageEntry<T>& entry : map) {
            auto handler = entry.handler;
            ConnectHandler(entry.id, entry.event, [self, handler] { (self->*handler)(); });
        }
    }
    void ConnectHandler(int id, Event event, std::function<void()> handler);

    // Runs a handler; a failure that escapes it is shown in the generic error box.
    void RunHandler(const std::function<void()>& handler);

    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();
    QWidget* CreateControl(const ControlTemplate& control);

    const DialogTemplate& m_template;
    QFont m_font;
    CDialogUnits m_units;
    bool m_built = false;
    std::unordered_map<int, QWidget*> m_controls;
};

} // namespace ui
