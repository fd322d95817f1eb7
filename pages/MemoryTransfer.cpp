#include "pages/MemoryTransfer.h"

#include <QFile>
#include <cstring>
#include <new>

#include "device/Exchange.h"
#include "ui/FileChooser.h"
#include "ui/MessageBox.h"

namespace pages {

namespace {

// PutBuffer takes the data followed by this many zero bytes.
constexpr uint64_t kZeroTail = 128;

} // namespace

QString SizeMismatchText()
{
    return QStringLiteral("File size not match with data size");
}

std::unique_ptr<uint8_t[]> TryAllocateBlock(std::size_t size)
{
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

void SendFileToMemory(QWidget* owner, device::IDeviceLink& link,
                      const std::function<void(uint32_t size)>& onSize)
{
    const std::optional<QString> path = ui::GetOpenFileName(
        owner, {QStringLiteral("All Files (*.*)|*.*||"), QStringLiteral("*"), false});
    if (!path)
        return;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    const qint64 fileSize = file.size();
    if (fileSize < 0 || static_cast<uint64_t>(fileSize) > UINT32_MAX) {
        // Cut to 32 bits the count would send a part of the file as if it were the whole.
        ui::ErrorBox(owner, SizeMismatchText());
        return;
    }
    const auto size = static_cast<uint32_t>(fileSize);
    if (onSize)
        onSize(size);
    if (size + kZeroTail > UINT32_MAX)
        return;
    std::unique_ptr<uint8_t[]> block = TryAllocateBlock(static_cast<std::size_t>(size + kZeroTail));
    if (!block)
        return;
    std::memset(block.get(), 0, static_cast<std::size_t>(size + kZeroTail));
    const qint64 read = size ? file.read(reinterpret_cast<char*>(block.get()), size) : 0;
    file.close();
    if (read != static_cast<qint64>(size)) {
        ui::ErrorBox(owner, SizeMismatchText());
        return;
    }
    if (link.PutBuffer(block.get(), size) == 1)
        ui::MessageBox(owner, QStringLiteral("Buffer stored into the MERAKO"),
                       QStringLiteral("Info"), ui::Icon::None);
    else
        device::ShowNotResponding(owner);
}

} // namespace pages
