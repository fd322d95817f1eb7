#include "pages/SDRAMForm.h"

#include <filesystem>

#include "core/NumberRule.h"
#include "core/Operations.h"
#include "pages/MemoryTransfer.h"
#include "platform/SafeFile.h"
#include "ui/FileChooser.h"
#include "ui/MessageBox.h"

namespace pages {

const ui::MessageEntry<CSDRAMForm> CSDRAMForm::kMessageMap[] = {
    {kIdReadMem, ui::Event::Clicked, &CSDRAMForm::OnReadMem},
    {kIdDumpIntoFile, ui::Event::Clicked, &CSDRAMForm::OnDumpIntoFile},
    {kIdRestoreFromFile, ui::Event::Clicked, &CSDRAMForm::OnRestoreFromFile},
};

CSDRAMForm::CSDRAMForm(core::IDeviceLink& link) : CPageForm(res::kMemoryTemplate, link)
{
    UseDataView(kIdHexView);
}

void CSDRAMForm::ConnectMessageMap()
{
    ConnectMap<CSDRAMForm>(this, kMessageMap);
}

bool CSDRAMForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    Window().SetText(kIdSize, u"1024");
    return true;
}

std::unique_ptr<uint8_t[]> CSDRAMForm::ReadDeviceMemory(uint32_t size)
{
    auto read = core::ReadMemory(Link(), size);
    if (!ShowFailures(this, read))
        return nullptr;
    return std::move(read.value.bytes);
}

void CSDRAMForm::OnReadMem()
{
    const uint32_t size = core::ParseSizeText(Window().Text(kIdSize));
    if (const std::unique_ptr<uint8_t[]> block = ReadDeviceMemory(size))
        DataView(kIdHexView)->ShowHexDump(block.get(), size);
}

void CSDRAMForm::OnDumpIntoFile()
{
    const uint32_t size = core::ParseSizeText(Window().Text(kIdSize));
    // The data is taken when the operator clicks, before the file is chosen.
    const std::unique_ptr<uint8_t[]> block = ReadDeviceMemory(size);
    if (!block)
        return;
    const std::optional<std::u16string> path = ui::GetSaveFileName(
        this, {u"Binary files (*.bin)|*.bin|All Files (*.*)|*.*||", u"bin", true});
    if (!path)
        return;
    // Written beside the target and put in its place only when complete: a write that fails
    // part-way leaves the file that was there as it was. Where the folder refuses the file
    // beside it but the file itself may be written, it is written in place, as asked.
    platform::SafeFileWriter file{std::filesystem::path(*path)};
    // A file that cannot be opened at all stops without a word, as a cancelled dialog does.
    if (!file.Open())
        return;
    if (file.Write(block.get(), size) && file.Commit()) {
        ui::MessageBox(this, Text(core::text::kStoredIntoFile), u"Info", ui::Icon::None);
        return;
    }
    file.Cancel();
    ui::ErrorBox(this, SizeMismatchText());
}

void CSDRAMForm::OnRestoreFromFile()
{
    SendFileToMemory(this, Link());
}

} // namespace pages
