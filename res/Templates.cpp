#include "res/Templates.h"

#include <cstdlib>

namespace res {

namespace {

// The one list of templates: lookup and the template checks both walk it.
constexpr const ui::DialogTemplate* kTemplates[] = {
    &kAboutTemplate,  &kMainTemplate,     &kGeneralTemplate, &kMemoryTemplate,        &kI2cTemplate,
    &kIoTemplate,     &kSpiTemplate,      &kI2sTemplate,     &kMdioTemplate,          &kPllTemplate,
    &kCameraTemplate, &kWaveformTemplate, &kCanTemplate,     &kFlashEmulatorTemplate,
};

} // namespace

const ui::DialogTemplate& Template(int id)
{
    for (const ui::DialogTemplate* t : kTemplates)
        if (t->id == id)
            return *t;
    // A template number is a constant of the program; asking for another is a programming error.
    std::abort();
}

std::span<const ui::DialogTemplate* const> AllTemplates()
{
    return kTemplates;
}

std::u16string LoadString(int id)
{
    switch (id) {
    case kIdsAboutBox:
        return u"&About MERAKO_App...";
    }
    return {};
}

} // namespace res
