/*
 * Sends open and save requests to the installed chooser, or to the toolkit's own when there is
 * none; g_chooser does not own its object, which must stay alive while installed.
 */
#include "ui/FileChooser.h"

namespace ui {

namespace {

IFileChooser* g_chooser = nullptr;

IFileChooser& Chooser()
{
    return g_chooser ? *g_chooser : ToolkitFileChooser();
}

} // namespace

std::optional<std::u16string> GetSaveFileName(Owner owner, const FileDialogOptions& options)
{
    return Chooser().ChooseSave(owner, options);
}

std::optional<std::u16string> GetOpenFileName(Owner owner, const FileDialogOptions& options)
{
    return Chooser().ChooseOpen(owner, options);
}

IFileChooser* SetFileChooser(IFileChooser* chooser)
{
    IFileChooser* previous = g_chooser;
    g_chooser = chooser;
    return previous;
}

} // namespace ui
