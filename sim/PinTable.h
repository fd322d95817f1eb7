#pragma once

// The adapter's pin multiplexer: which function each pin offers in which slot. The one copy of
// it: the simulator accepts exactly these slots, the core and the panel name them from here.
// The simulator may know nothing of the rest of the program, so the table lives on its side
// and the core re-exports it.
namespace sim {

inline constexpr int kPinCount = 16;
inline constexpr int kSlotCount = 24;

// The functions the adapter can route to each pin, in UTF-8. The column is the function slot, the
// number the adapter receives for that function; an empty cell means the pin does not offer it.
// Equal slots on different pins belong to the same peripheral or role.
// clang-format off
inline constexpr const char* kPinFunctions[kPinCount][kSlotCount] = {
    // pin 0
    {"GPIO0_IN0", "Logic “0”", "Logic “1”", "GPIO0_OUT0", "GEN_OUT0",
     "50 MHZ", "", "", "", "", "", "",
     "CAM_D0", "MOTOR1_STEP", "", "", "", "",
     "", "", "", "", "", ""},
    // pin 1
    {"GPIO0_IN1", "Logic “0”", "Logic “1”", "GPIO0_OUT1", "GEN_OUT1",
     "", "PLL Out", "", "", "", "", "",
     "CAM_D1", "MOTOR1_DIR", "", "", "", "",
     "", "", "", "", "", ""},
    // pin 2
    {"GPIO0_IN2", "Logic “0”", "Logic “1”", "GPIO0_OUT2", "GEN_OUT2",
     "", "", "SPI_NCS", "UART4 CTS", "", "SPIM_NCS", "MDIO_CLK",
     "CAM_D2", "", "", "", "", "RS485_nRE",
     "", "", "", "", "", ""},
    // pin 3
    {"GPIO0_IN3", "Logic “0”", "Logic “1”", "GPIO0_OUT3", "GEN_OUT3",
     "", "", "SPI_MISO", "UART4 RXD", "", "SPIM_MISO", "MDIO_DATA",
     "CAM_D3", "", "", "", "", "RS485_RXD",
     "", "", "", "", "", ""},
    // pin 4
    {"GPIO0_IN4", "Logic “0”", "Logic “1”", "GPIO0_OUT4", "GEN_OUT4",
     "", "", "SPI_CLK", "UART4 TXD", "", "SPIM_CLK", "",
     "CAM_D4", "", "", "", "", "RS485_TXD",
     "", "SAI2_SD_A", "", "", "", ""},
    // pin 5
    {"GPIO0_IN5", "Logic “0”", "Logic “1”", "GPIO0_OUT5", "GEN_OUT5",
     "", "", "SPI_MOSI", "UART4 RTS", "", "SPIM_MOSI", "",
     "CAM_D5", "", "", "", "", "RS485_DE",
     "", "SAI2_FS_A", "", "", "", ""},
    // pin 6
    {"GPIO0_IN6", "Logic “0”", "Logic “1”", "GPIO0_OUT6", "GEN_OUT6",
     "", "", "", "", "CAN_TX", "", "",
     "CAM_D6", "", "", "", "", "",
     "", "SAI2_SCK_A", "", "", "", ""},
    // pin 7
    {"GPIO0_IN7", "Logic “0”", "Logic “1”", "GPIO0_OUT7", "GEN_OUT7",
     "", "", "", "", "", "", "",
     "CAM_D7", "", "", "", "", "",
     "", "SAI2_SD_B", "", "", "", ""},
    // pin 8
    {"GPIO0_IN8", "Logic “0”", "Logic “1”", "GPIO0_OUT8", "GEN_OUT8",
     "", "", "", "", "CAN_TX", "", "",
     "CAM_D8", "", "", "", "", "",
     "", "SAI2_FS_B", "", "", "", ""},
    // pin 9
    {"GPIO0_IN9", "Logic “0”", "Logic “1”", "GPIO0_OUT9", "GEN_OUT9",
     "", "", "", "", "CAN_RX", "", "",
     "CAM_D9", "", "", "", "", "",
     "", "SAI2_SCK_B", "", "", "", ""},
    // pin 10
    {"GPIO0_IN10", "Logic “0”", "Logic “1”", "GPIO0_OUT10", "GEN_OUT10",
     "", "", "", "", "CAN_RX", "", "",
     "CAM_D10", "", "", "", "", "",
     "UART1_RX", "SAI2_MCLK_B", "", "", "", ""},
    // pin 11
    {"GPIO0_IN11", "Logic “0”", "Logic “1”", "GPIO0_OUT11", "GEN_OUT11",
     "", "", "", "", "CAN_TX", "", "",
     "CAM_D11", "", "", "", "", "",
     "UART1_TX", "SAI4_CK1", "", "", "", ""},
    // pin 12
    {"GPIO0_IN12", "Logic “0”", "Logic “1”", "GPIO0_OUT12", "GEN_OUT12",
     "", "", "", "", "", "", "",
     "CAM_VSYNC", "", "TIM5_CH1_OUT", "", "", "",
     "UART1_RTS", "SAI4_D1", "", "Encoder INA", "", "FlashEMU_NCS"},
    // pin 13
    {"GPIO0_IN13", "Logic “0”", "Logic “1”", "GPIO0_OUT13", "GEN_OUT13",
     "", "", "", "", "", "", "",
     "CAM_PIXCLK", "", "TIM5_CH2_OUT", "", "", "",
     "UART1_CTS", "", "", "Encoder INB", "", "FlashEMU_MISO"},
    // pin 14
    {"GPIO0_IN14", "Logic “0”", "Logic “1”", "GPIO0_OUT14", "GEN_OUT14",
     "", "", "", "", "", "", "",
     "CAM_HSYNC", "", "TIM5_CH3_OUT", "", "MOTOR2_STEP", "",
     "", "", "I2CM_SCL", "", "", "FlashEMU_SCK"},
    // pin 15
    {"GPIO0_IN15", "Logic “0”", "Logic “1”", "GPIO0_OUT15", "GEN_OUT15",
     "", "PLL Out", "", "", "", "", "",
     "", "", "TIM2_CH1_IN", "", "MOTOR2_DIR", "",
     "", "", "I2CM_SDA", "", "", "FlashEMU_MOSI"},
};
// clang-format on

// Whether pin offers a function in slot.
constexpr bool PinOffers(int pin, int slot)
{
    return pin >= 0 && pin < kPinCount && slot >= 0 && slot < kSlotCount &&
           *kPinFunctions[pin][slot] != '\0';
}

} // namespace sim
