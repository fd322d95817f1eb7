#pragma once

#include <optional>
#include <string>

#include "ui/Window.h"

namespace ui {

// What a page asks of an open or save dialog. The filter is written as the panel's pages have
// always written it: "Binary files (*.bin)|*.bin|All Files (*.*)|*.*||".
struct FileDialogOptions {
    std::u16string filter;
    std::u16string defaultExtension; // without the dot; "" or "*" for none
    bool promptOverwrite = false;
};

// Lets the operator choose a file; std::nullopt when the dialog was cancelled. Replaceable, so
// tests can script the choice. The path is the file's name as the system spells it, in UTF-16.
class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    virtual std::optional<std::u16string> ChooseSave(Owner owner,
                                                     const FileDialogOptions& options) = 0;
    virtual std::optional<std::u16string> ChooseOpen(Owner owner,
                                                     const FileDialogOptions& options) = 0;
};

std::optional<std::u16string> GetSaveFileName(Owner owner, const FileDialogOptions& options);
std::optional<std::u16string> GetOpenFileName(Owner owner, const FileDialogOptions& options);

// Installs a chooser (nullptr: the toolkit's own dialogs) and returns the one it replaces.
IFileChooser* SetFileChooser(IFileChooser* chooser);

// The toolkit's own file dialogs.
IFileChooser& ToolkitFileChooser();

} // namespace ui
