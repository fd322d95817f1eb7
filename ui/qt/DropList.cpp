/*
 * Gives the drop-down list its own accessibility interface. The first CDropList constructed
 * installs a factory, which Qt asks when it needs an interface for an object. For a CDropList the
 * factory returns one that answers name, value and popup actions itself and leaves the rest to
 * QAccessibleWidget.
 */
#include "ui/qt/DropList.h"

#include <QAccessibleWidget>

namespace ui {

namespace {

class CAccessibleDropList final : public QAccessibleWidget {
public:
    explicit CAccessibleDropList(CDropList* list) : QAccessibleWidget(list, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            // An unlabelled list falls back to its current item as its name.
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            return List()->currentText();
        case QAccessible::Value:
            return List()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << showMenuAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Both actions end here even when the list is disabled, so the base class does not see
        // them.
        if (action == showMenuAction() || action == pressAction()) {
            if (widget()->isEnabled())
                List()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    CDropList* List() const { return static_cast<CDropList*>(widget()); }
};

QAccessibleInterface* DropListFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(CDropList::staticMetaObject.className()))
        if (auto* list = qobject_cast<CDropList*>(object))
            return new CAccessibleDropList(list);
    // Null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace

CDropList::CDropList(QWidget* parent) : QComboBox(parent)
{
    // The static initialiser runs once, so later lists do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(DropListFactory);
        return true;
    }();
    (void)installed;
}

} // namespace ui
