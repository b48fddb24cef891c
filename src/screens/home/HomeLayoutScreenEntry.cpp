// The home screen's per-frame steps of its selected entry.
#include "screens/home/HomeLayoutScreen.h"

#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeSharedQueries.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/SoundManager.h"
#include "app/TeamRoom.h"
#include "home/EntryQueries.h"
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

bool HomeLayoutScreen::checkMapEntry() {
    const HomeModel* model = currentHomeModelOfContext();
    const ProfileEntry* entry = selectedEntry();
    if (model == nullptr || entry == nullptr || !isMapEntryOfFrame(entry->getId())) {
        return false;
    }
    int32_t choice = 1;
    if (hasMapStepLeft(*model)) {
        if (isCurrentMapEntry(*model, entry)) {
            return false;
        }
        // In a room only its leader moves the room on to the current map.
        if (const TeamRoom* room = heldRoom()) {
            const TeamRoom::Member* leader = room->findLeader();
            const HomeMode* home = runningHomeMode();
            if (leader == nullptr || home == nullptr || leader->id != home->playerId()) {
                return false;
            }
        }
        const ProfileEntry* current = currentMapEntry(*model);
        choice = current != nullptr ? current->getId() : 1;
    }
    // A choice already stored changes nothing a refresh would show (in a room the room's entry stays
    // selected): the refresh runs once, not every frame.
    if (PlayerSettings::instance().entryChoice() == choice) {
        return false;
    }
    PlayerSettings::instance().setEntryChoice(choice);
    refreshAll();
    return true;
}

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
    if (id == 9) {
        refreshRankingCount();
    }
    showIfPresent(findRoleButton(kHomeMapButton), isMapEntryOfFrame(id));
    if (isMapEntryOfFrame(id)) {
        ensureMapPreview();
    }
    // Showing the button shows its children: its badge is set after it.
    refreshMapBadge();
    showIfPresent(findRoleButton(kHomeButton95), id == 14 || id == 15);
}

} // namespace ql
