/*
 * Builds the icon from its SVG resource once, at first use.
 */
#include "app/qt/AppIcon.h"

#include <QString>

namespace app {

QIcon AppIcon()
{
    static const QIcon icon(QStringLiteral(":/merako/icon/merako.svg"));
    return icon;
}

} // namespace app
