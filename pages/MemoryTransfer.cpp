/*
 * Carries a file chosen by the operator into the adapter's memory: the dialog yields a path, core
 * reads and sends the file, and the outcome decides which boxes appear.
 */
#include "pages/MemoryTransfer.h"

#include <filesystem>

#include "core/Operations.h"
#include "pages/PageForm.h"
#include "ui/FileChooser.h"
#include "ui/MessageBox.h"

namespace pages {

std::u16string SizeMismatchText()
{
    return Text(core::text::kSizeMismatch);
}

void SendFileToMemory(ui::Owner owner, core::IDeviceLink& link,
                      const std::function<void(uint32_t size)>& onSize)
{
    const std::optional<std::u16string> path =
        ui::GetOpenFileName(owner, {u"All Files (*.*)|*.*||", u"*", false});
    if (!path)
        return;
    const core::Outcome sent =
        core::WriteMemoryFromFile(link, std::filesystem::path(*path), onSize);
    // Failures are already on screen when this returns false, so no second box is needed.
    if (ShowFailures(owner, sent))
        ui::MessageBox(owner, Text(core::text::kStoredIntoAdapter), u"Info", ui::Icon::None);
}

} // namespace pages
