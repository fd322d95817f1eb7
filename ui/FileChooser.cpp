#include "ui/FileChooser.h"

#include <QFileDialog>

namespace ui {

QStringList ToQtFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        if (description.isEmpty())
            break;
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            // "*.*" means every file; on other platforms a name need not have a dot.
            if (pattern.trimmed() == "*.*")
                pattern = "*";
            pattern = pattern.trimmed();
        }
        QString label = description;
        const int open = label.lastIndexOf('(');
        if (open >= 0)
            label = label.left(open).trimmed();
        result << QStringLiteral("%1 (%2)").arg(label, patterns.join(' '));
    }
    return result;
}

namespace {

class CQtFileChooser final : public IFileChooser {
public:
    std::optional<QString> ChooseSave(QWidget* owner, const FileDialogOptions& options) override
    {
        return Run(owner, options, QFileDialog::AcceptSave);
    }
    std::optional<QString> ChooseOpen(QWidget* owner, const FileDialogOptions& options) override
    {
        return Run(owner, options, QFileDialog::AcceptOpen);
    }

private:
    static std::optional<QString> Run(QWidget* owner, const FileDialogOptions& options,
                                      QFileDialog::AcceptMode mode)
    {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(mode);
        dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                           : QFileDialog::ExistingFile);
        dialog.setNameFilters(ToQtFilters(options.filter));
        if (!options.defaultExtension.isEmpty() && options.defaultExtension != "*")
            dialog.setDefaultSuffix(options.defaultExtension);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.promptOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

CQtFileChooser g_defaultChooser;
IFileChooser* g_chooser = &g_defaultChooser;

} // namespace

std::optional<QString> GetSaveFileName(QWidget* owner, const FileDialogOptions& options)
{
    return g_chooser->ChooseSave(owner, options);
}

std::optional<QString> GetOpenFileName(QWidget* owner, const FileDialogOptions& options)
{
    return g_chooser->ChooseOpen(owner, options);
}

IFileChooser* SetFileChooser(IFileChooser* chooser)
{
    IFileChooser* previous = g_chooser == &g_defaultChooser ? nullptr : g_chooser;
    g_chooser = chooser ? chooser : &g_defaultChooser;
    return previous;
}

} // namespace ui
