// The Memory page: the memory buffer as a hex dump, dumped into and restored from files.
#include "pages/SDRAMForm.h"

#include <filesystem>

#include "core/NumberRule.h"
#include "core/Operations.h"
#include "pages/MemoryTransfer.h"
#include "platform/SafeFile.h"
#include "ui/FileChooser.h"
#include "ui/MessageBox.h"

namespace pages {

// The page's template: its controls in dialog units, in tab order.
namespace {
namespace layout {

using namespace ui;
using namespace ui::style;
using enum CSDRAMForm::Id;

constexpr ControlTemplate kControls[] = {
    {kNoId, Kind::GroupBox, "Memory buffer (SDRAM)", 7, 7, 444, 198, 0},
    {kNoId, Kind::Label, "Hex dump:", 14, 20, 36, 8, 0},
    {kIdHexView, Kind::Edit, "", 14, 33, 281, 164,
     kBorder | kVScroll | kAutoVScroll | kAutoHScroll | kMultiLine | kTabStop},
    {kIdReadMem, Kind::PushButton, "Read mem (Dump)", 373, 57, 68, 14, kTabStop},
    {kIdSize, Kind::Edit, "", 307, 58, 61, 14, kBorder | kAutoHScroll | kTabStop},
    {kNoId, Kind::Label, "Size (in bytes):", 307, 44, 49, 8, 0},
    {kNoId, Kind::GroupBox, "Control", 299, 30, 149, 167, 0},
    {kIdDumpIntoFile, Kind::PushButton, "Dump into file", 374, 76, 68, 14, kTabStop},
    {kIdRestoreFromFile, Kind::PushButton, "Restore from file", 374, 96, 68, 14, kTabStop},
};

} // namespace layout
} // namespace

const ui::DialogTemplate CSDRAMForm::kTemplate = {133, "", 458, 212, layout::kControls};

const ui::MessageEntry<CSDRAMForm> CSDRAMForm::kMessageMap[] = {
    {kIdReadMem, ui::Event::Clicked, &CSDRAMForm::OnReadMem},
    {kIdDumpIntoFile, ui::Event::Clicked, &CSDRAMForm::OnDumpIntoFile},
    {kIdRestoreFromFile, ui::Event::Clicked, &CSDRAMForm::OnRestoreFromFile},
};

CSDRAMForm::CSDRAMForm(core::IDeviceLink& link) : CPageForm(kTemplate, link)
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
