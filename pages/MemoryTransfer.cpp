#include "pages/MemoryTransfer.h"

#include <filesystem>

#include "core/Operations.h"
#include "pages/PageForm.h"
#include "ui/FileChooser.h"
#include "ui/MessageBox.h"

namespace pages {

QString SizeMismatchText()
{
    return Text(core::text::kSizeMismatch);
}

void SendFileToMemory(QWidget* owner, core::IDeviceLink& link,
                      const std::function<void(uint32_t size)>& onSize)
{
    const std::optional<QString> path = ui::GetOpenFileName(
        owner, {QStringLiteral("All Files (*.*)|*.*||"), QStringLiteral("*"), false});
    if (!path)
        return;
    const core::Outcome sent =
        core::WriteMemoryFromFile(link, std::filesystem::path(path->toStdU16String()), onSize);
    if (ShowFailures(owner, sent))
        ui::MessageBox(owner, Text(core::text::kStoredIntoAdapter), QStringLiteral("Info"),
                       ui::Icon::None);
}

} // namespace pages
