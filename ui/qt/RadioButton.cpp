/*
 * Gives assistive technology an interface to the radio button whose toggle and press actions go
 * through click(). The first button constructed registers a factory with QAccessible, and Qt then
 * calls that factory when it needs an interface for an object. The factory answers for this class
 * alone and returns null for others, which leaves them to Qt's remaining factories.
 */
#include "ui/qt/RadioButton.h"

#include <QAccessibleWidget>

namespace ui {

namespace {

// Qt's own radio button interface toggles the check state without a click, so the handler that
// a click runs never ran. This one offers the same actions, and each is a click.
class CAccessibleRadioButton final : public QAccessibleWidget {
public:
    explicit CAccessibleRadioButton(CRadioButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // An explicit accessible name wins; otherwise the caption serves without its mnemonic
        // mark, so "&Read" is announced as "Read".
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Button()->text().remove(QLatin1Char('&'));
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Button()->isChecked();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << toggleAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == toggleAction() || action == pressAction()) {
            // A disabled button does nothing, yet the action still ends here and never reaches the
            // base class.
            if (widget()->isEnabled())
                Button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    CRadioButton* Button() const { return static_cast<CRadioButton*>(widget()); }
};

QAccessibleInterface* RadioButtonFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(CRadioButton::staticMetaObject.className()))
        if (auto* button = qobject_cast<CRadioButton*>(object))
            return new CAccessibleRadioButton(button);
    return nullptr;
}

} // namespace

CRadioButton::CRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    // The static's initialiser runs once, so later buttons do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(RadioButtonFactory);
        return true;
    }();
    (void)installed;
}

} // namespace ui
