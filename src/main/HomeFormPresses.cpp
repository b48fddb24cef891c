#include "main/HomeFormPresses.h"

#include <cstdio>
#include <memory>

#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "screens/RowRewardPopup.h"
#include "data/GameData.h"
#include "data/DataTables.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"

namespace {

// The first row of a player list with a positive value (null when none).
const ql::GameData* firstHeldRow(const ql::PlayerState& player, int list) {
    for (const ql::PlayerStateEntry& entry : player.getList(list)) {
        if (entry.row != nullptr && entry.value > 0) {
            return entry.row;
        }
    }
    return nullptr;
}

// The first owned row with a grade (null when none).
const ql::GameData* firstGradedRow(const ql::PlayerState& player) {
    for (const ql::PlayerStateEntry& entry : player.getList(7)) {
        if (entry.row != nullptr && entry.value > 0 && player.hasItem(entry.row)) {
            return entry.row;
        }
    }
    return nullptr;
}

// The index of the first item the player can unlock with the premium currency (as an unlock popup offers
// it); 0 when none.
int32_t firstUnlockableItem(const ql::HomeMode& home) {
    const ql::DataTable* items = ql::DataTables::getTable(23);
    for (int32_t i = 0; items != nullptr && i < items->rowCount(); ++i) {
        ql::UnlockItemCommand probe(items->rowAt(i), true);
        if (probe.check(home.logic()) == 0) {
            return i;
        }
    }
    return 0;
}

const char* yesNo(bool queued) { return queued ? "queued" : "not queued"; }

} // namespace

std::string pressHomeFormActions(ql::HomeMode& home) {
    ql::PopupManager* popups = ql::getPopupManager();
    const ql::PlayerState* player = home.player();
    if (popups == nullptr || player == nullptr) {
        return "press actions: no home screen";
    }
    const ql::GameData* held = firstHeldRow(*player, 0);
    const ql::GameData* graded = firstGradedRow(*player);
    const ql::HomeSelections* targets = nullptr;
    const ql::SelectionChoice* target = nullptr;
    home.logic().findCostTarget(targets, target);
    const ql::GameData* targetRow = target != nullptr ? target->row : nullptr;
    const int32_t item = firstUnlockableItem(home);
    const int flyingBefore = popups->flyingItemCount();
    // Unlock and close, on a popup of its own.
    auto unlockPopup = std::make_unique<ql::Popup>();
    ql::Popup* unlockShown = unlockPopup.get();
    const bool unlockOpen = popups->showPopup(std::move(unlockPopup), false, false, false);
    const bool unlocked = unlockOpen && ql::UnlockAndCloseAction{item, &home}.press(*unlockShown);
    const bool unlockClosing = unlockOpen && (unlockShown->isClosing() || unlockShown->isClosed());

    // The grade switch and the two-button check.
    const bool gradeWasOn = graded != nullptr && player->hasStateFlag(graded);
    const bool switched = ql::GradeFlagSwitchAction{graded, ql::String("grade.flag_off"), ql::String("grade.flag_on"), &home}
                              .press();
    ql::Button confirm;
    ql::Button cancel;
    const bool checked = ql::CheckItemAction{targetRow, &confirm, &cancel, &home}.press();
    const bool buttonsGone = !confirm.isVisible() && !cancel.isVisible() && !confirm.isEnabled() && !cancel.isEnabled();

    // The reward notice: its button with id 0, pressed twice (the reward comes once).
    auto notice = std::make_unique<ql::RewardNoticePopup>(120, 7, &home);
    ql::RewardNoticePopup* noticeShown = notice.get();
    int noticeFlying = 0;
    if (popups->showPopup(std::move(notice), false, false, false)) {
        ql::Button* take = noticeShown->addAction(std::make_unique<ql::Button>(), 0, nullptr);
        const int before = popups->flyingItemCount();
        noticeShown->onButtonPressed(*take);
        noticeShown->onButtonPressed(*take);
        noticeFlying = popups->flyingItemCount() - before;
    }

    // The row reward over a list of two items of the held row and one without a row, then the list
    // rewards of the same items.
    int rowFlying = 0;
    int listFlying = 0;
    auto rows = std::make_unique<ql::RowRewardPopup>(&home);
    ql::RowRewardPopup* rowsShown = rows.get();
    if (held != nullptr && popups->showPopup(std::move(rows), false, false, false)) {
        ql::ListWidget& list = rowsShown->list();
        list.addRow(std::make_unique<ql::Sprite>(), 40, held->getName(), held);
        list.addRow(std::make_unique<ql::Sprite>(), 0, ql::String("empty"));
        list.addRow(std::make_unique<ql::Sprite>(), 80, held->getName(), held);
        rowFlying = rowsShown->rewardRow(held->getGlobalId(), 60);
        listFlying = ql::addFlyingItemsForRow(list, held) + ql::addFlyingItemsForRowId(list, held->getGlobalId(), player);
    }

    char line[512];
    std::snprintf(line, sizeof line,
                  "press actions: unlock %s (popup %s), grade switch %s (was %s), check %s (buttons %s), reward "
                  "notice %d flying item(s), row reward %d flying item(s), list rewards %d flying item(s); %d "
                  "flying to the home screen",
                  yesNo(unlocked), unlockClosing ? "closing" : "open", yesNo(switched), gradeWasOn ? "on" : "off",
                  yesNo(checked), buttonsGone ? "disabled and hidden" : "still shown", noticeFlying, rowFlying, listFlying,
                  popups->flyingItemCount() - flyingBefore);
    return line;
}
