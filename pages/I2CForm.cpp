#include "pages/I2CForm.h"

#include <QComboBox>
#include <vector>

#include "device/Commands.h"
#include "device/Exchange.h"
#include "pages/AnswerBytes.h"
#include "res/Templates.h"
#include "ui/MessageBox.h"

namespace pages {

namespace {

constexpr uint32_t kMaxAddressSize = 4;
constexpr uint32_t kMaxArrayCount = 255;

const QString kSizeRefused = QStringLiteral("4 byte max reg address allowed");
const QString kCountRefused = QStringLiteral("Not more then 255 bytes array allowed");
const QString kNoDevice = QStringLiteral("MERAKO cannot find I2C device");
const QString kNoDevices = QStringLiteral("MERAKO cannot find I2C devices");
const QString kCannotWrite = QStringLiteral("MERAKO cannot write into I2C device");
const QString kCannotRead = QStringLiteral("MERAKO cannot read from I2C device");

// The size low-order bytes of a register address, most significant first; higher bytes are
// dropped. The size has passed the size check.
std::vector<uint32_t> AddressBytes(uint32_t address, uint32_t size)
{
    std::vector<uint32_t> bytes;
    for (uint32_t i = size; i-- > 0;)
        bytes.push_back((address >> (8 * i)) & 0xFFu);
    return bytes;
}

} // namespace

const ui::MessageEntry<CI2CForm> CI2CForm::kMessageMap[] = {
    {kIdReadReg, ui::Event::Clicked, &CI2CForm::OnReadReg},
    {kIdWriteReg, ui::Event::Clicked, &CI2CForm::OnWriteReg},
    {kIdBusScan, ui::Event::Clicked, &CI2CForm::OnBusScan},
    {kIdBaudrate, ui::Event::SelChange, &CI2CForm::OnBusSpeed},
    {kIdMcuI2c, ui::Event::Clicked, &CI2CForm::OnBusSpeed},
    {kIdFpgaI2c, ui::Event::Clicked, &CI2CForm::OnBusSpeed},
    {kIdReadArray, ui::Event::Clicked, &CI2CForm::OnReadArray},
    {kIdWriteBuffer, ui::Event::Clicked, &CI2CForm::OnWriteBuffer},
};

CI2CForm::CI2CForm(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdI2cForm), link)
{
    AdoptControl(kIdDataView, &m_dataView);
}

void CI2CForm::ConnectMessageMap()
{
    ConnectMap<CI2CForm>(this, kMessageMap);
}

bool CI2CForm::OnInitDialog()
{
    CPageForm::OnInitDialog();
    SetDlgItemText(kIdByteCount, QStringLiteral("2"));
    SetDlgItemText(kIdSlaveAddress, QStringLiteral("0x5D"));
    SetDlgItemText(kIdRegValue, QStringLiteral("0x00"));
    SetDlgItemText(kIdRegAddressSize, QStringLiteral("1"));
    SetDlgItemText(kIdRegAddress, QStringLiteral("0x00"));
    CheckDlgButton(kIdMcuI2c, true);
    CheckDlgButton(kIdFpgaI2c, false);
    auto* speed = Item<QComboBox>(kIdBaudrate);
    speed->addItems({QStringLiteral("100kHz"), QStringLiteral("400kHz"), QStringLiteral("1MHz")});
    speed->setCurrentIndex(0);
    // The adapter keeps its bus speed until the operator picks one: nothing is sent here.
    return true;
}

int32_t CI2CForm::Bus() const
{
    return IsDlgButtonChecked(kIdMcuI2c) ? 1 : 2;
}

CI2CForm::Target CI2CForm::ReadTarget() const
{
    Target target;
    target.addressSize = ReadNumberField(kIdRegAddressSize);
    target.address = ReadNumberField(kIdRegAddress);
    target.slave = ReadNumberField(kIdSlaveAddress) & 0xFFFFu;
    target.bus = Bus();
    return target;
}

bool CI2CForm::CheckAddressSize(const Target& target)
{
    // Unsigned: a negative entry is a huge size and is refused too.
    if (target.addressSize <= kMaxAddressSize)
        return true;
    ui::ErrorBox(this, kSizeRefused);
    return false;
}

bool CI2CForm::PointAtRegister(const Target& target, device::CAnswerBuffer& answer)
{
    if (target.addressSize == 0)
        return true;
    const auto address = AddressBytes(target.address, target.addressSize);
    if (!device::SendDeviceCommand(
            Link(), this, device::cmd::I2cWrite(target.bus, target.slave, address), answer))
        return false;
    if (!device::AnswerHasOK(answer.Text())) {
        ui::ErrorBox(this, kNoDevice);
        return false;
    }
    return true;
}

void CI2CForm::OnReadReg()
{
    device::CAnswerBuffer answer;
    const Target target = ReadTarget();
    if (!CheckAddressSize(target))
        return;

    if (!PointAtRegister(target, answer))
        return;
    if (!device::SendDeviceCommand(Link(), this, device::cmd::I2cReadOne(target.bus, target.slave),
                                   answer))
        return;
    if (!device::AnswerHasData(answer.Text())) {
        ui::ErrorBox(this, kNoDevice);
        return;
    }
    const CAnswerBytes values = AnswerBytes(answer.Text());
    // Anything but the one byte asked for is not a register value; the field keeps its text.
    if (values.count != 1)
        return;
    SetDlgItemText(kIdRegValue,
                   QStringLiteral("0x") + QString::number(values.bytes[0], 16).toUpper());
}

void CI2CForm::OnWriteReg()
{
    device::CAnswerBuffer answer;
    const Target target = ReadTarget();
    const uint32_t value = ReadNumberField(kIdRegValue) & 0xFFu;
    if (!CheckAddressSize(target))
        return;

    auto bytes = AddressBytes(target.address, target.addressSize);
    bytes.push_back(value);
    if (!device::SendDeviceCommand(Link(), this,
                                   device::cmd::I2cWrite(target.bus, target.slave, bytes), answer))
        return;
    if (!device::AnswerHasOK(answer.Text()))
        ui::ErrorBox(this, kCannotWrite);
}

void CI2CForm::OnReadArray()
{
    device::CAnswerBuffer answer;
    const Target target = ReadTarget();
    const uint32_t count = ReadNumberField(kIdByteCount);
    if (!CheckAddressSize(target))
        return;
    if (count > kMaxArrayCount) {
        ui::ErrorBox(this, kCountRefused);
        return;
    }

    if (!PointAtRegister(target, answer))
        return;
    const QString read =
        device::cmd::I2cRead(target.bus, target.slave, static_cast<int32_t>(count));
    if (!device::SendDeviceCommand(Link(), this, read, answer))
        return;
    if (!device::AnswerHasData(answer.Text())) {
        ui::ErrorBox(this, kCannotRead);
        return;
    }
    // The adapter may return fewer or more bytes than asked for: show what came.
    const CAnswerBytes values = AnswerBytes(answer.Text());
    m_dataView.ShowHexDump(values.bytes.data(), values.count);
}

void CI2CForm::OnWriteBuffer()
{
    device::CAnswerBuffer answer;
    const Target target = ReadTarget();
    const uint32_t count = ReadNumberField(kIdByteCount);
    if (!CheckAddressSize(target))
        return;

    // The buffer write follows the address write whatever became of it: each failure is
    // reported on its own, so a dead link shows "MERAKO not responding" once per command.
    const auto address = AddressBytes(target.address, target.addressSize);
    if (device::SendDeviceCommand(
            Link(), this, device::cmd::I2cWrite(target.bus, target.slave, address), answer) &&
        !device::AnswerHasOK(answer.Text()))
        ui::ErrorBox(this, kCannotWrite);

    if (!device::SendDeviceCommand(
            Link(), this, device::cmd::I2cWriteBuffer(target.bus, static_cast<int32_t>(count)),
            answer))
        return;
    if (!device::AnswerHasOK(answer.Text()))
        ui::ErrorBox(this, kCannotWrite);
}

void CI2CForm::OnBusScan()
{
    device::CAnswerBuffer answer;
    if (!device::SendDeviceCommand(Link(), this, device::cmd::I2cScan(Bus()), answer))
        return;
    if (!device::AnswerHasData(answer.Text())) {
        ui::ErrorBox(this, kNoDevices);
        return;
    }
    const CAnswerBytes found = AnswerBytes(answer.Text());
    m_dataView.ShowHexDump(found.bytes.data(), found.count);
}

void CI2CForm::OnBusSpeed()
{
    // A radio button is already checked when its click arrives, so the speed goes to the bus
    // just chosen; the index of the list item is what the adapter takes, not a frequency.
    device::CAnswerBuffer answer;
    const int32_t speedIndex = Item<QComboBox>(kIdBaudrate)->currentIndex();
    // The answer carries nothing to check.
    device::SendDeviceCommand(Link(), this, device::cmd::I2cConfigure(Bus(), speedIndex), answer);
}

} // namespace pages
