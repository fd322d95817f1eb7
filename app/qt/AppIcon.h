#pragma once

#include <QIcon>

namespace app {

// The application icon (resource 128), drawn for this program: for the shell, which knows Qt.
QIcon AppIcon();

} // namespace app
