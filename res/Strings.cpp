/*
 * Strings sit in a switch; "&" marks a caption's mnemonic letter.
 */
#include "res/Strings.h"

namespace res {

std::u16string LoadString(int id)
{
    switch (id) {
    case kIdsAboutBox:
        return u"&About MERAKO_App...";
    }
    return {};
}

} // namespace res
