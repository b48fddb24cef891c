// The home screen's per-frame steps of its selected entry.
#include "screens/home/HomeLayoutScreen.h"

#include "app/GroupState.h"
#include "app/HomeSharedQueries.h"
#include "app/SoundManager.h"
#include "home/HomeModel.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/SelectedEntryPanel.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

bool isGroupEntryOfFrame(int32_t id) { return id == 16 || id == 17; }
bool isMapEntryOfFrame(int32_t id) { return id >= 20 && id <= 29; }

// Whether the model has turned the entry off (the player's choice then falls back to entry 1).
bool entryTurnedOffByModel(const HomeModel& model, int32_t id) {
    if (id == 8 || id == 10 || id == 11) {
        return model.getIntValue(22, 1) != 1;
    }
    if (isMapEntryOfFrame(id)) {
        return model.getIntValue(36, 0) != 0;
    }
    if (id == 9) {
        return model.getIntValue(35, 1) != 0;
    }
    if (id == 14 || id == 15) {
        return model.getIntValue(73, 0) != 0;
    }
    if (isGroupEntryOfFrame(id)) {
        return !GroupState::getInstance().hasLiveObject();
    }
    return false;
}

void showIfPresent(DisplayObject* object, bool visible) {
    if (object != nullptr) {
        object->setVisible(visible);
    }
}

} // namespace

void HomeLayoutScreen::updateSelectedEntry() {
    const HomeModel* model = currentHomeModelOfContext();
    if (const ProfileEntry* entry = selectedEntry(); entry != nullptr && model != nullptr &&
                                                     entryTurnedOffByModel(*model, entry->getId())) {
        PlayerSettings::instance().setEntryChoice(1);
        refreshAll();
    }
    const ProfileEntry* entry = selectedEntry();
    const int32_t id = entry != nullptr ? entry->getId() : -1;
    if (MovieClip* notice = part(4)) {
        showIfPresent(notice->getChildByName(homeName(kHomeNoticeArea)), isGroupEntryOfFrame(id));
    }
    if (Button* pulsing = findRoleButton(kHomePulsingButton)) {
        showIfPresent(pulsing->clip(), !isGroupEntryOfFrame(id));
    }
    showIfPresent(findRoleButton(kHomeEntryButton), entry != nullptr);
    showIfPresent(findRoleButton(kHomeSeasonRankingButton), id == 9);
    showIfPresent(findRoleButton(kHomeMapButton), isMapEntryOfFrame(id));
    showIfPresent(findRoleButton(kHomeButton95), id == 14 || id == 15);
}

} // namespace ql
