#include <QApplication>
#include <gtest/gtest.h>

#include "app/Controls.h"

// Every test runs inside a QApplication on the offscreen platform: no display is needed.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app::RegisterControls();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
