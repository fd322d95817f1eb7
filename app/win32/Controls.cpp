/*
 * Ties the data view class name to the hex view's registration and lookup functions.
 */
#include "app/Controls.h"

#include "ui/win32/Win32Dialog.h"
#include "views/win32/HexView.h"

namespace app {

void RegisterControls()
{
    ui::win32::ControlFactory::Register(ui::kDataViewClass,
                                        {&views::win32::RegisterHexView, &views::win32::HexViewOf});
}

} // namespace app
