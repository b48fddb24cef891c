/*
 * Small jobs for the home screen: counting entries, writing numbers, mapping points, switching
 * buttons, placing a portrait clip and queuing a hint command. The functions keep no state of
 * their own; they work from their arguments, configuration values and the running home mode. A
 * null display object pointer leads to a false, null or skipped result.
 */
#include "screens/home/HomeSupport.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/GameData.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"
#include "screens/home/HomeButtonRules.h"
#include "ui/ClipSlot.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"

namespace ql {

int32_t countClaimableContextEntries(const HomeLogic& logic) {
    const HomeContext* context = logic.getHomeContext();
    if (context == nullptr || homeConfigValue(&logic, 6) == 1) {
        return 0;
    }
    int32_t count = 0;
    // Null slots are skipped, and only entries whose flag is still false count.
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
    // A null owner ends here as well as a missing field; a null name is logged as empty text.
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

void setTimedButtonEnabled(DisplayObject* button, float secondsLeft) {
    // The comparison is strict: 5.1 seconds left keeps the button active, exactly 5.0 dims it.
    setToggleActive(button, secondsLeft > kTimedButtonSeconds);
}

std::unique_ptr<DataClipSlot> placeCharacterClip(const GameData* row, MovieClip* parent) {
    MovieClip* place = parent != nullptr ? parent->findMovieClip(kCharacterClipPlace) : nullptr;
    if (row == nullptr || place == nullptr) {
        return nullptr;
    }
    const String& exportName = row->getExportName();
    // The length test keeps substring inside the name. The name abcdefghiXYZ gives the tail XYZ
    // and the export portrait_XYZ_small; 9 characters or fewer give portrait__small.
    const String tail = exportName.getCharacterCount() > kCharacterClipNameStart ? exportName.substring(kCharacterClipNameStart)
                                                                       : String();
    auto slot = std::make_unique<DataClipSlot>(row->getClipFileName(),
                                               String(kCharacterClipPrefix) + tail + String(kCharacterClipSuffix));
    slot->placeAtPlaceholder(parent, String(kCharacterClipPlace), 3, 0);
    if (DisplayObject* sample = place->getChildByName(kCharacterClipSample)) {
        sample->setVisible(false);
    }
    return slot;
}

bool markHint7Done() {
    HomeMode* home = runningHomeMode();
    if (home == nullptr) {
        return false;
    }
    const int32_t value = homeConfigValue(&home->logic(), kHintDoneConfigId);
    if ((value & kHint7DoneBit) != 0) {
        return false;
    }
    auto command = std::make_unique<SetProgressFlag28Command>();
    // The command carries the whole value, so the bits already set must go along: 0x05 becomes
    // 0x85.
    command->setInt(0, value | kHint7DoneBit);
    return home->addCommand(std::move(command));
}

} // namespace ql
