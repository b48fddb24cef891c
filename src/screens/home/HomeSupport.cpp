#include "screens/home/HomeSupport.h"

#include "core/Log.h"
#include "core/String.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"
#include "screens/home/HomeButtonRules.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"

namespace ql {

int32_t countClaimableContextEntries(const HomeLogic& logic) {
    const HomeContext* context = logic.getHomeContext();
    if (context == nullptr || homeConfigValue(&logic, 6) == 1) {
        return 0;
    }
    int32_t count = 0;
    for (const auto& entry : context->entries) {
        if (entry != nullptr && !entry->flag) {
            ++count;
        }
    }
    return count;
}

bool setNumberOfNamedField(MovieClip* owner, const char* name, int64_t number, bool grouped) {
    if (owner != nullptr && owner->setChildNumber(name, number, grouped)) {
        return true;
    }
    debugLog(String::format("no number field \"%s\"", name != nullptr ? name : ""));
    return false;
}

bool convertPoint(const DisplayObject& from, const DisplayObject& to, float& x, float& y) {
    float stageX = 0.0f;
    float stageY = 0.0f;
    from.localToGlobal(x, y, stageX, stageY);
    return to.globalToLocal(stageX, stageY, x, y);
}

void setToggleActive(DisplayObject* toggle, bool on) {
    if (toggle == nullptr) {
        return;
    }
    toggle->setInteractive(on);
    toggle->setDimmed(!on, true);
}

} // namespace ql
