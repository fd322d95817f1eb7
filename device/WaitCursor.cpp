/*
 * Ties the application's override cursor to an object's lifetime; Qt stacks overrides, so objects
 * may nest.
 */
#include "device/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace device {

CWaitCursor::CWaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
CWaitCursor::~CWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace device
