#pragma once

#include <QAccessibleInterface>
#include <QString>

namespace views {

// Up to this many characters the view's whole text goes with the accessible value and with
// text change notices; beyond it assistive technology reads ranges through the text interface.
constexpr qint64 kWholeTextLimit = qint64{1} << 20;

// Makes the text interface of a data view (CHEXEdit) for Qt's accessibility: what a screen
// reader and a test driving the panel from outside read, answered from the view's lines.
QAccessibleInterface* HexEditAccessibleFactory(const QString& className, QObject* object);

} // namespace views
