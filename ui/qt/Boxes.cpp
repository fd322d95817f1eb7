// The toolkit's own message box and file dialogs, and the application's name.
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/FileChooser.h"
#include "ui/MessageBox.h"
#include "ui/qt/QtDialog.h"

namespace ui {

namespace {

// A null result leaves the box or chooser without a parent, for an owner that names no dialog.
QWidget* OwnerWidget(Owner owner)
{
    return owner.Dialog() ? qt::Widget(*owner.Dialog()) : nullptr;
}

class CQtMessagePresenter final : public IMessagePresenter {
public:
    void Show(Owner owner, std::u16string_view text, std::u16string_view title, Icon icon) override
    {
        QMessageBox box(OwnerWidget(owner));
        box.setWindowTitle(qt::ToQString(title));
        box.setText(qt::ToQString(text));
        box.setStandardButtons(QMessageBox::Ok);
        switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        }
        // exec runs a nested event loop, so timers and other events are still handled while Show
        // waits.
        box.exec();
    }
};

class CQtFileChooser final : public IFileChooser {
public:
    std::optional<std::u16string> ChooseSave(Owner owner, const FileDialogOptions& options) override
    {
        return Run(owner, options, QFileDialog::AcceptSave);
    }
    std::optional<std::u16string> ChooseOpen(Owner owner, const FileDialogOptions& options) override
    {
        return Run(owner, options, QFileDialog::AcceptOpen);
    }

private:
    // Save and open differ only in mode. nullopt stands for a dialog closed without a choice.
    static std::optional<std::u16string> Run(Owner owner, const FileDialogOptions& options,
                                             QFileDialog::AcceptMode mode)
    {
        QFileDialog dialog(OwnerWidget(owner));
        dialog.setAcceptMode(mode);
        // Saving must allow a name that does not exist yet; opening accepts one existing file.
        dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                           : QFileDialog::ExistingFile);
        dialog.setNameFilters(qt::ToQtFilters(qt::ToQString(options.filter)));
        // As a suffix, "*" would be appended literally to a name typed without an extension.
        if (!options.defaultExtension.empty() && options.defaultExtension != u"*")
            dialog.setDefaultSuffix(qt::ToQString(options.defaultExtension));
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.promptOverwrite);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return qt::FromQString(dialog.selectedFiles().constFirst());
    }
};

} // namespace

IMessagePresenter& ToolkitMessagePresenter()
{
    static CQtMessagePresenter presenter;
    return presenter;
}

IFileChooser& ToolkitFileChooser()
{
    static CQtFileChooser chooser;
    return chooser;
}

std::u16string ApplicationName()
{
    return qt::FromQString(QCoreApplication::applicationName());
}

namespace qt {

// Turns a '|'-separated list of description and pattern pairs into Qt's filter strings: "Text
// (*.txt)|*.txt;*.log|All (*.*)|*.*||" gives "Text (*.txt *.log)" and "All (*)".
QStringList ToQtFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split('|');
    // The i + 1 bound drops a description that has no pattern after it.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        // A closing "||" yields empty parts, which end the list here.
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
        // Qt reads the patterns from the parentheses, so the description's own are cut off first.
        // Searching from the end keeps earlier ones: "Data (raw) (*.bin)" becomes "Data (raw)".
        const int open = label.lastIndexOf('(');
        if (open >= 0)
            label = label.left(open).trimmed();
        // The two-argument arg substitutes both in one pass, so a "%2" inside the label stays as
        // it is.
        result << QStringLiteral("%1 (%2)").arg(label, patterns.join(' '));
    }
    return result;
}

} // namespace qt

} // namespace ui
