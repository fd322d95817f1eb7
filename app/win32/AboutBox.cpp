// The About box on Win32: nothing beyond its template. The dialog frame is fixed and shows
// no icon of its own; the icon control draws resource 128; a static label wraps a long port
// name onto its second line by itself.
#include "app/AboutDlg.h"

namespace app {

void PrepareAboutBox(CAboutDlg&)
{
}

void InitAboutBox(CAboutDlg&)
{
}

} // namespace app
