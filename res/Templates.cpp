#include "res/Templates.h"

#include <QFile>
#include <array>
#include <cstdlib>
#include <utility>

namespace res {

namespace {

constexpr std::array<int, 14> kAllIds = {kIdAboutBox, kIdMainDialog, kIdGeneralForm, kIdSdramForm,
                                         kIdI2cForm,  kIdEioForm,    kIdSpiForm,     kIdI2sForm,
                                         kIdMdioForm, kIdPllForm,    kIdCameraForm,  kIdWfgForm,
                                         kIdCanForm,  kIdSpifEmuForm};

} // namespace

const ui::DialogTemplate& Template(int id)
{
    switch (id) {
    case kIdAboutBox:
        return kTemplate100;
    case kIdMainDialog:
        return kTemplate102;
    case kIdGeneralForm:
        return kTemplate131;
    case kIdSdramForm:
        return kTemplate133;
    case kIdI2cForm:
        return kTemplate134;
    case kIdEioForm:
        return kTemplate135;
    case kIdSpiForm:
        return kTemplate136;
    case kIdI2sForm:
        return kTemplate137;
    case kIdMdioForm:
        return kTemplate138;
    case kIdPllForm:
        return kTemplate139;
    case kIdCameraForm:
        return kTemplate140;
    case kIdWfgForm:
        return kTemplate141;
    case kIdCanForm:
        return kTemplate142;
    case kIdSpifEmuForm:
        return kTemplate143;
    }
    // A template number is a constant of the program; asking for another is a programming error.
    std::abort();
}

std::span<const int> AllTemplateIds()
{
    return kAllIds;
}

QString LoadString(int id)
{
    switch (id) {
    case kIdsAboutBox:
        return QStringLiteral("&About MERAKO_App...");
    }
    return {};
}

QIcon AppIcon()
{
    static const QIcon icon(QStringLiteral(":/merako/icon/merako.svg"));
    return icon;
}

} // namespace res
