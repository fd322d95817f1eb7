#pragma once

#include <QIcon>
#include <QString>
#include <span>

#include "ui/DialogTemplate.h"

namespace res {

// Dialog template numbers.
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

// The template with this number; every template number above exists.
const ui::DialogTemplate& Template(int id);
std::span<const int> AllTemplateIds();

// The string with this number, or an empty string.
QString LoadString(int id);

// The application icon (resource 128), drawn for this program.
QIcon AppIcon();

// The template of each dialog, one per source file.
extern const ui::DialogTemplate kTemplate100;
extern const ui::DialogTemplate kTemplate102;
extern const ui::DialogTemplate kTemplate131;
extern const ui::DialogTemplate kTemplate133;
extern const ui::DialogTemplate kTemplate134;
extern const ui::DialogTemplate kTemplate135;
extern const ui::DialogTemplate kTemplate136;
extern const ui::DialogTemplate kTemplate137;
extern const ui::DialogTemplate kTemplate138;
extern const ui::DialogTemplate kTemplate139;
extern const ui::DialogTemplate kTemplate140;
extern const ui::DialogTemplate kTemplate141;
extern const ui::DialogTemplate kTemplate142;
extern const ui::DialogTemplate kTemplate143;

} // namespace res
