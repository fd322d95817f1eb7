#include <gtest/gtest.h>

#include "app/Controls.h"
#include "ui/win32/Win32Dialog.h"

// Every test runs with the common controls the panel itself asks for, on whatever display Wine
// (or Windows) gives.
int main(int argc, char** argv)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    app::RegisterControls();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
