#pragma once

// The main window of the shell this program is built with, for the code both shells share.
#ifdef MERAKO_WIN32_SHELL
#include "app/win32/MERAKOAppDlg.h"
#else
#include "app/qt/MERAKOAppDlg.h"
#endif
