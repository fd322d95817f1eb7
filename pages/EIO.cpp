#include "pages/EIO.h"

#include <QComboBox>

#include "device/Commands.h"
#include "device/Exchange.h"
#include "res/Templates.h"
#include "ui/MessageBox.h"

namespace pages {

namespace {

// One cell holds a function name of at most 15 characters and its terminating zero, so a
// longer name does not compile.
constexpr int kCellSize = 16;

// The functions the adapter can route to each pin. The column is the function slot, the number
// the adapter receives for that function; an empty cell means the pin does not offer it.
// Equal slots on different pins belong to the same peripheral or role.
// clang-format off
constexpr char16_t kPinFunctions[CEIO::kPinCount][CEIO::kSlotCount][kCellSize] = {
    // pin 0
    {u"GPIO0_IN0", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT0", u"GEN_OUT0",
     u"50 MHZ", u"", u"", u"", u"", u"", u"",
     u"CAM_D0", u"MOTOR1_STEP", u"", u"", u"", u"",
     u"", u"", u"", u"", u"", u""},
    // pin 1
    {u"GPIO0_IN1", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT1", u"GEN_OUT1",
     u"", u"PLL Out", u"", u"", u"", u"", u"",
     u"CAM_D1", u"MOTOR1_DIR", u"", u"", u"", u"",
     u"", u"", u"", u"", u"", u""},
    // pin 2
    {u"GPIO0_IN2", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT2", u"GEN_OUT2",
     u"", u"", u"SPI_NCS", u"UART4 CTS", u"", u"SPIM_NCS", u"MDIO_CLK",
     u"CAM_D2", u"", u"", u"", u"", u"RS485_nRE",
     u"", u"", u"", u"", u"", u""},
    // pin 3
    {u"GPIO0_IN3", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT3", u"GEN_OUT3",
     u"", u"", u"SPI_MISO", u"UART4 RXD", u"", u"SPIM_MISO", u"MDIO_DATA",
     u"CAM_D3", u"", u"", u"", u"", u"RS485_RXD",
     u"", u"", u"", u"", u"", u""},
    // pin 4
    {u"GPIO0_IN4", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT4", u"GEN_OUT4",
     u"", u"", u"SPI_CLK", u"UART4 TXD", u"", u"SPIM_CLK", u"",
     u"CAM_D4", u"", u"", u"", u"", u"RS485_TXD",
     u"", u"SAI2_SD_A", u"", u"", u"", u""},
    // pin 5
    {u"GPIO0_IN5", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT5", u"GEN_OUT5",
     u"", u"", u"SPI_MOSI", u"UART4 RTS", u"", u"SPIM_MOSI", u"",
     u"CAM_D5", u"", u"", u"", u"", u"RS485_DE",
     u"", u"SAI2_FS_A", u"", u"", u"", u""},
    // pin 6
    {u"GPIO0_IN6", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT6", u"GEN_OUT6",
     u"", u"", u"", u"", u"CAN_TX", u"", u"",
     u"CAM_D6", u"", u"", u"", u"", u"",
     u"", u"SAI2_SCK_A", u"", u"", u"", u""},
    // pin 7
    {u"GPIO0_IN7", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT7", u"GEN_OUT7",
     u"", u"", u"", u"", u"", u"", u"",
     u"CAM_D7", u"", u"", u"", u"", u"",
     u"", u"SAI2_SD_B", u"", u"", u"", u""},
    // pin 8
    {u"GPIO0_IN8", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT8", u"GEN_OUT8",
     u"", u"", u"", u"", u"CAN_TX", u"", u"",
     u"CAM_D8", u"", u"", u"", u"", u"",
     u"", u"SAI2_FS_B", u"", u"", u"", u""},
    // pin 9
    {u"GPIO0_IN9", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT9", u"GEN_OUT9",
     u"", u"", u"", u"", u"CAN_RX", u"", u"",
     u"CAM_D9", u"", u"", u"", u"", u"",
     u"", u"SAI2_SCK_B", u"", u"", u"", u""},
    // pin 10
    {u"GPIO0_IN10", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT10", u"GEN_OUT10",
     u"", u"", u"", u"", u"CAN_RX", u"", u"",
     u"CAM_D10", u"", u"", u"", u"", u"",
     u"UART1_RX", u"SAI2_MCLK_B", u"", u"", u"", u""},
    // pin 11
    {u"GPIO0_IN11", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT11", u"GEN_OUT11",
     u"", u"", u"", u"", u"CAN_TX", u"", u"",
     u"CAM_D11", u"", u"", u"", u"", u"",
     u"UART1_TX", u"SAI4_CK1", u"", u"", u"", u""},
    // pin 12
    {u"GPIO0_IN12", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT12", u"GEN_OUT12",
     u"", u"", u"", u"", u"", u"", u"",
     u"CAM_VSYNC", u"", u"TIM5_CH1_OUT", u"", u"", u"",
     u"UART1_RTS", u"SAI4_D1", u"", u"Encoder INA", u"", u"FlashEMU_NCS"},
    // pin 13
    {u"GPIO0_IN13", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT13", u"GEN_OUT13",
     u"", u"", u"", u"", u"", u"", u"",
     u"CAM_PIXCLK", u"", u"TIM5_CH2_OUT", u"", u"", u"",
     u"UART1_CTS", u"", u"", u"Encoder INB", u"", u"FlashEMU_MISO"},
    // pin 14
    {u"GPIO0_IN14", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT14", u"GEN_OUT14",
     u"", u"", u"", u"", u"", u"", u"",
     u"CAM_HSYNC", u"", u"TIM5_CH3_OUT", u"", u"MOTOR2_STEP", u"",
     u"", u"", u"I2CM_SCL", u"", u"", u"FlashEMU_SCK"},
    // pin 15
    {u"GPIO0_IN15", u"Logic “0”", u"Logic “1”", u"GPIO0_OUT15", u"GEN_OUT15",
     u"", u"PLL Out", u"", u"", u"", u"", u"",
     u"", u"", u"TIM2_CH1_IN", u"", u"MOTOR2_DIR", u"",
     u"", u"", u"I2CM_SDA", u"", u"", u"FlashEMU_MOSI"},
};
// clang-format on

} // namespace

const ui::MessageEntry<CEIO> CEIO::kMessageMap[] = {
    {kIdUpdate, ui::Event::Clicked, &CEIO::OnUpdateMultiplexer},
};

CEIO::CEIO(device::IDeviceLink& link) : CPageForm(res::Template(res::kIdEioForm), link)
{
}

void CEIO::ConnectMessageMap()
{
    ConnectMap<CEIO>(this, kMessageMap);
}

bool CEIO::OnInitDialog()
{
    CPageForm::OnInitDialog();
    for (int pin = 0; pin < kPinCount; ++pin) {
        auto* list = Item<QComboBox>(kIdPinList0 + pin);
        for (int slot = 0; slot < kSlotCount; ++slot) {
            const char16_t* cell = kPinFunctions[pin][slot];
            if (*cell != u'\0')
                list->addItem(QString::fromUtf16(cell), slot);
        }
        list->setCurrentIndex(0);
    }
    return true;
}

void CEIO::OnUpdateMultiplexer()
{
    device::CAnswerBuffer answer;
    for (int pin = 0; pin < kPinCount; ++pin) {
        // The adapter wants the function slot stored with the item, not its position in the
        // list: the two differ as soon as a pin lacks a function before it.
        const auto* list = Item<QComboBox>(kIdPinList0 + pin);
        const int slot = list->itemData(list->currentIndex()).toInt();
        if (!device::SendDeviceCommand(Link(), this, device::cmd::GpioConfigure(pin, slot), answer))
            return;
        // An adapter that refuses a pin must not be reported as configured; the pins after it
        // are left alone so the operator sees where it stopped.
        if (!device::AnswerHasOK(answer.Text())) {
            ui::ErrorBox(this, QStringLiteral("MERAKO cannot configure pin %1").arg(pin));
            return;
        }
    }
    ui::MessageBox(this, QStringLiteral("Pinmux updated"), QStringLiteral("Info"),
                   ui::Icon::Information);
}

} // namespace pages
