#pragma once

#include <filesystem>
#include <string>

namespace ui {

class CDialogBase;

// Clicks the button id of dialog as a user would; nothing when it has none.
void ClickButton(CDialogBase& dialog, int id);

// Saves the window of dialog as it is on the screen into folder as stem with the toolkit's
// picture extension (.png on Qt, .bmp on Win32), and prints the path it wrote; when it could
// not, names the path on standard error after program and returns false.
bool SaveWindowPicture(const CDialogBase& dialog, const std::filesystem::path& folder,
                       const std::string& stem, const char* program);

} // namespace ui
