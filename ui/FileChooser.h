#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace ui {

// What a page asks of an open or save dialog. The filter is written as the panel's pages have
// always written it: "Binary files (*.bin)|*.bin|All Files (*.*)|*.*||".
struct FileDialogOptions {
    QString filter;
    QString defaultExtension; // without the dot; "" or "*" for none
    bool promptOverwrite = false;
};

// Lets the operator choose a file; std::nullopt when the dialog was cancelled. Replaceable, so
// tests can script the choice.
class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    virtual std::optional<QString> ChooseSave(QWidget* owner, const FileDialogOptions& options) = 0;
    virtual std::optional<QString> ChooseOpen(QWidget* owner, const FileDialogOptions& options) = 0;
};

std::optional<QString> GetSaveFileName(QWidget* owner, const FileDialogOptions& options);
std::optional<QString> GetOpenFileName(QWidget* owner, const FileDialogOptions& options);

// Installs a chooser (nullptr: the QFileDialog default) and returns the one it replaces.
IFileChooser* SetFileChooser(IFileChooser* chooser);

// "Binary files (*.bin)|*.bin|All Files (*.*)|*.*||" -> {"Binary files (*.bin)", "All Files (*)"}
// in the form QFileDialog takes: each entry's description with its own patterns.
QStringList ToQtFilters(const QString& filter);

} // namespace ui
