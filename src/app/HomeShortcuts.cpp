/*
 * Gives screens short questions and actions on the running home, starting from the mode manager's
 * current mode and walking down to the logic, context, player state or controller. A missing link
 * ends the walk with null or false. The code also reports an achievement to the game-player
 * service once settings and player ids allow it, and builds the list-update prompt, whose button
 * repeats the walk when pressed.
 */
#include "app/HomeShortcuts.h"

#include "app/GameCenterFriends.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/ListUpdateState.h"
#include "app/ModeManager.h"
#include "core/Log.h"
#include "core/LongId.h"
#include "data/GameData.h"
#include "data/rows/DataTable09.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/PlayerState.h"
#include "port/social/GameCenter.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/RowTextHelpers.h"

namespace ql {

HomeMode* runningHomeMode() {
    ModeManager* modes = getModeManager();
    // The cast gives null when the current mode is of another type.
    return modes != nullptr ? dynamic_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
}

const HomeLogic* runningHomeLogic() {
    const HomeMode* home = runningHomeMode();
    return home != nullptr ? &home->logic() : nullptr;
}

const std::vector<std::unique_ptr<HomeEntry>>* currentHomeItemList() {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    // The address points into the context, so it is good only while that context lives; fetch it
    // again rather than storing it.
    return context != nullptr ? &context->getEntries() : nullptr;
}

bool isCurrentPlayerId(const LongId& id) {
    const HomeMode* home = runningHomeMode();
    return home != nullptr && home->player() != nullptr && home->player()->playerId == id;
}

bool isPlayerProgressBelowTwo() {
    const HomeMode* home = runningHomeMode();
    // Without a player state the answer is false, so false does not prove stage 2 or above.
    if (home == nullptr || home->player() == nullptr) {
        return false;
    }
    return home->player()->progressStageValue() < 2;
}

bool startHomeHighlightIfIdle() {
    HomeMode* home = runningHomeMode();
    HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    HomeScreen* screen = holder != nullptr ? holder->homeScreen.get() : nullptr;
    if (screen == nullptr || screen->highlightRunning()) {
        return false;
    }
    screen->startHighlightAnimation();
    return true;
}

bool consumePendingFlag(bool& pending) {
    const HomeMode* home = runningHomeMode();
    if (home == nullptr || home->context() == nullptr || !pending) {
        return false;
    }
    // Clearing the flag here means one setting of it yields one true answer.
    pending = false;
    return true;
}

bool isNegativeWhileHome(int32_t value) {
    const HomeMode* home = runningHomeMode();
    return home != nullptr && home->player() != nullptr && value < 0;
}

namespace {

const HomeEntry* firstListEntry() {
    const auto* list = currentHomeItemList();
    return list != nullptr && !list->empty() ? list->front().get() : nullptr;
}

} // namespace

// With a first entry numbered 7, a view of 7 gets its ownOtherEntry here and the first entry from
// firstSameListItem; a view of 3 gets the first entry here and its ownSameEntry there. An empty
// list sends both to the view's own answers.
const HomeEntry* firstOtherListItem(const HomeEntryView& view) {
    const HomeEntry* first = firstListEntry();
    return first != nullptr && first->number != view.entryNumber ? first : view.ownOtherEntry();
}

const HomeEntry* firstSameListItem(const HomeEntryView& view) {
    const HomeEntry* first = firstListEntry();
    return first != nullptr && first->number == view.entryNumber ? first : view.ownSameEntry();
}

AchievementSettings AchievementSettings::fromTable9() {
    AchievementSettings settings;
    if (const DataTable09* table = DataTable09::getRegistered()) {
        settings.enabled = table->getBool(Table09Setting::BoolSetting32);
        settings.reportProgress = table->getBool(Table09Setting::BoolSetting32Detail);
    }
    return settings;
}

bool reportAchievementProgress(const GameCenterFriends& player, const GameData* row, const AchievementSettings& settings) {
    // The empty check matters because two empty ids would be equal and pass the comparison.
    if (row == nullptr || !settings.enabled || !player.confirmed || player.currentId.isEmpty() ||
        player.currentId != player.pendingId) {
        return false;
    }
    const HomeMode* home = runningHomeMode();
    if (home == nullptr || home->player() == nullptr || !settings.reportProgress) {
        return false;
    }
    LocalGameCenter* service = player.service();
    if (service == nullptr) {
        return false;
    }
    GameCenterAchievement achievement;
    achievement.identifier = std::string(row->getName().view());
    achievement.percentComplete = 0.0;
    // The name is copied into the callback because achievement is a local that ends with this
    // function. True means handed over; a failure the service reports is only logged.
    service->reportAchievements({achievement}, [name = achievement.identifier](bool failed) {
        if (failed) {
            debugLog(String::format("achievement %s: not reported", name.c_str()));
        }
    });
    return true;
}

ListUpdatePromptPopup::ListUpdatePromptPopup()
    : Popup(kKind, String(popup_parts::kQuestionExport)) {
    // The callback captures nothing: runAction looks up the home at the press, so it does not rely
    // on the one running when the popup was built.
    action_ = addButtonWithCallback("ok_btn", [] { runAction(); }, nullptr, true);
    if (MovieClip* clip = getClip()) {
        // The title, and the prompt naming the player (no name outside the home).
        const HomeMode* home = runningHomeMode();
        fillTitleAndValue(*clip, String(kTitleKey), String(kTextKey),
                          home != nullptr && home->player() != nullptr ? home->player()->name : String());
    }
}

bool ListUpdatePromptPopup::runAction() {
    // The watch starts before the home is looked up, so it has been started even when this returns
    // false.
    ListUpdateState::instance().startWatch(0);
    HomeMode* home = runningHomeMode();
    HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr;
    return holder != nullptr && holder->openKind46Popup();
}

void registerListUpdatePromptKind() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    if (!registry.isRegistered(ListUpdatePromptPopup::kKind)) {
        registry.registerKind<ListUpdatePromptPopup>(ListUpdatePromptPopup::kKind, String("list_update_prompt"),
                              [](int) -> std::unique_ptr<Popup> { return std::make_unique<ListUpdatePromptPopup>(); });
    }
}

} // namespace ql
