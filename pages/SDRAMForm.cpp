#include "pages/SDRAMForm.h"

#include <filesystem>

#include "core/Operations.h"
#include "core/SafeFile.h"
#include "device/NumberRule.h"
#include "pages/MemoryTransfer.h"
#include "res/Templates.h"
#include "ui/FileChooser.h"
#include "ui/MessageBox.h"

namespace pages {

const ui::MessageEntry<CSDRAMForm> CSDRAMForm::kMessageMap[] = {
    {kIdReadMem, ui::Event::Clicked, &CSDRAMForm::OnReadMem},
    {kIdDumpIntoFile, ui::Event::Clicked, &CSDRAMForm::OnDumpIntoFile},
    {kIdRestoreFromFile, ui::Event::Clicked, &CSDRAMForm::OnRestoreFromFile},
};

CSDRAMForm::CSDRAMForm(device::IDeviceLink& link)
    : CPageForm(res::Template(res::kIdSdramForm), link)
{
    AdoptControl(kIdHexView, &m_hexView);
}

void CSDRAMForm::ConnectMessageMap()
{
    ConnectMap<CSDRAMForm>(this, kMessageMap);
}

bool CSDRAMForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    SetDlgItemText(kIdSize, QStringLiteral("1024"));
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
    const uint32_t size = device::ParseSizeText(GetDlgItemText(kIdSize));
    if (const std::unique_ptr<uint8_t[]> block = ReadDeviceMemory(size))
        m_hexView.ShowHexDump(block.get(), size);
}

void CSDRAMForm::OnDumpIntoFile()
{
    const uint32_t size = device::ParseSizeText(GetDlgItemText(kIdSize));
    // The data is taken when the operator clicks, before the file is chosen.
    const std::unique_ptr<uint8_t[]> block = ReadDeviceMemory(size);
    if (!block)
        return;
    const std::optional<QString> path = ui::GetSaveFileName(
        this, {QStringLiteral("Binary files (*.bin)|*.bin|All Files (*.*)|*.*||"),
               QStringLiteral("bin"), true});
    if (!path)
        return;
    // Written beside the target and put in its place only when complete: a write that fails
    // part-way leaves the file that was there as it was. Where the folder refuses the file
    // beside it but the file itself may be written, it is written in place, as asked.
    core::SafeFileWriter file(std::filesystem::path(path->toStdU16String()));
    // A file that cannot be opened at all stops without a word, as a cancelled choice does.
    if (!file.Open())
        return;
    if (file.Write(block.get(), size) && file.Commit()) {
        ui::MessageBox(this, Text(core::text::kStoredIntoFile), QStringLiteral("Info"),
                       ui::Icon::None);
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
