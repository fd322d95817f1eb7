#pragma once

// The numbers of the panel's resources: dialog templates, strings, and the controls of each
// template. Templates, pages and tests use these names; no other file writes the numbers.
// Control IDs are unique within a template, not across templates.

namespace res {

// Dialog templates.
enum : int {
    kIdAboutBox = 100,
    kIdMainDialog = 102,
    kIdGeneralForm = 131,
    kIdSdramForm = 133,
    kIdI2cForm = 134,
    kIdEioForm = 135,
    kIdSpiForm = 136,
    kIdI2sForm = 137,
    kIdMdioForm = 138,
    kIdPllForm = 139,
    kIdCameraForm = 140,
    kIdWfgForm = 141,
    kIdCanForm = 142,
    kIdSpifEmuForm = 143,
};

// String table entries.
enum : int {
    kIdsAboutBox = 101,
};

// The controls of each template. A dialog class takes its template's names into its own scope
// (`using enum`), so that handlers and tests say CI2CForm::kIdReadReg.
namespace main_dialog {
enum Id : int {
    kIdTabControl = 1000,
};
}

namespace about_box {
enum Id : int {
    kIdLink = 1000, // names the link to the adapter, set when the box opens
};
}

namespace general_form {
enum Id : int {
    kIdCommand = 1001,
    kIdResponse = 1002,
    kIdSend = 1003,
    kIdVoltageOff = 1004,
    kIdUploadFirmware = 1005,
    kIdVoltage3V3 = 1006,
    kIdVoltage2V5 = 1007,
    kIdVoltage1V8 = 1008,
    kIdLoadDefaultFirmware = 1051,
};
}

namespace sdram_form {
enum Id : int {
    kIdHexView = 1005,
    kIdReadMem = 1006,
    kIdSize = 1007,
    kIdRestoreFromFile = 1009,
    kIdDumpIntoFile = 1053,
};
}

namespace i2c_form {
enum Id : int {
    kIdFpgaI2c = 1010,
    kIdByteCount = 1011,
    kIdReadReg = 1012,
    kIdSlaveAddress = 1013,
    kIdWriteReg = 1014,
    kIdRegValue = 1015,
    kIdBaudrate = 1016,
    kIdRegAddressSize = 1017,
    kIdBusScan = 1018,
    kIdRegAddress = 1019,
    kIdReadArray = 1020,
    kIdWriteBuffer = 1021,
    kIdMcuI2c = 1050,
    kIdDataView = 1052,
};
}

namespace eio_form {
enum Id : int {
    kIdPinList0 = 1017, // the list of pin n is kIdPinList0 + n, for the sixteen pins
    kIdUpdate = 1033,
};
}

namespace spi_form {
enum Id : int {
    kIdReadArray = 1040,
    kIdDataView = 1041,
    kIdConfigure = 1042,
    kIdNcsPolarity = 1043,
    kIdClkPolarity = 1044,
    kIdClkPhase = 1045,
    kIdFirstBit = 1046,
    kIdClkFreq = 1047,
    kIdSize = 1048,
    kIdTxFill = 1049,
};
}

namespace mdio_form {
enum Id : int {
    kIdPhyAddress = 1034,
    kIdRegisterAddress = 1035,
    kIdRegisterValue = 1036,
    kIdRead = 1037,
    kIdWrite = 1038,
};
}

namespace pll_form {
enum Id : int {
    kIdFrequency = 1038,
    kIdSet = 1039,
    kIdGet = 1040,
};
}

namespace spif_emu_form {
enum Id : int {
    kIdImageSize = 1056,
    kIdEmulatorStart = 1058,
    kIdEmulatorStop = 1059,
    kIdLoadFirmware = 1060,
};
}

} // namespace res
