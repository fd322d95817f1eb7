/*
 * Loads the SVG resource once; later calls return shared copies.
 */
#include "res/AppIcon.h"

#include <QString>

namespace res {

QIcon AppIcon()
{
    static const QIcon icon(QStringLiteral(":/merako/icon/merako.svg"));
    return icon;
}

} // namespace res
