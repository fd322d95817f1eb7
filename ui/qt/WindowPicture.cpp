/*
 * Clicks a dialog's button by control ID, and saves a dialog's rendered picture as a PNG, printing
 * its path or an error.
 */
#include "ui/WindowPicture.h"

#include <QAbstractButton>
#include <QPixmap>
#include <cstdio>

#include "ui/qt/QtDialog.h"

namespace ui {

void ClickButton(CDialogBase& dialog, int id)
{
    // An ID with no button behind it is silently ignored.
    if (auto* button = qt::Item<QAbstractButton>(dialog, id))
        button->click();
}

bool SaveWindowPicture(const CDialogBase& dialog, const std::filesystem::path& folder,
                       const std::string& stem, const char* program)
{
    const QString path =
        QString::fromStdString(folder.string()) + '/' + QString::fromStdString(stem) + ".png";
    // The folder must already exist, as save() does not create it.
    if (!qt::Widget(dialog)->grab().save(path)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace ui
