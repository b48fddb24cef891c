/*
 * Makes the item lists' buttons from exported clips and decides when a press may open the account
 * window. The card path and the reward path meet in one helper, which refreshes the home screen,
 * looks at the popup stack, passes the window and notice checks, and marks the holder before
 * opening. EndCard's factory gives null when its clip is missing, while the other two buttons are
 * still constructed, without a clip.
 */
#include "screens/cards/SmallCardButtons.h"

#include <algorithm>
#include <utility>

#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/QLIDManager.h"
#include "core/LocalizedText.h"
#include "core/TextUtilities.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/Table52Data.h"
#include "home/HomeScreenModel.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace ec = end_card;

namespace {

// The running home's screen refreshed, then whether the top popup leaves the screen uncovered. The reward
// list popup that a reward card has just closed is skipped: it stays on the manager's stack while it goes,
// yet the card's action is meant for the screen below it. Any other popup counts, closing or not.
bool isScreenUncoveredOnceClosed(const Popup* justClosed) {
    if (HomeMode* home = runningHomeMode()) {
        // The stack is read after this refresh, so the answer reflects whatever the refresh left
        // on it.
        home->refreshHomeScreen(0, nullptr);
    }
    PopupManager* popups = PopupManager::findInstance();
    const Popup* top = nullptr;
    // Walks down from the top to the first popup that counts; without a manager the index starts
    // at -1 and the screen is uncovered. With kinds 6 and 104 stacked and the 104 popup just
    // closed, index 1 is skipped, index 0 gives kind 6 and the result is true; with null passed,
    // 104 is the top and the result is false.
    for (int i = popups != nullptr ? popups->getPopupCount() - 1 : -1; i >= 0 && top == nullptr; --i) {
        const Popup* popup = popups->getPopupAt(i);
        if (popup != nullptr && popup != justClosed) {
            top = popup;
        }
    }
    return top == nullptr || top->getKind() == ec::kShopPopupKind || top->getKind() == ec::kShelfPopupKind;
}

bool openAccountWindowOnceClosed(const Popup* justClosed) {
    QLIDManager* account = getQLIDManager();
    if (!isScreenUncoveredOnceClosed(justClosed) || account == nullptr || account->isWindowOpen()) {
        return false;
    }
    HomeMode* home = runningHomeMode();
    // A true result keeps the window shut. Without a running home this check is skipped and the
    // window can still open, with no holder to mark.
    if (home != nullptr && showNoticeIfConfig6Set(home->logic())) {
        return false;
    }
    if (HomeScreenHolder* holder = home != nullptr ? home->controller() : nullptr) {
        markAccountWindowOpened(*holder);
    }
    account->openWindow(String());
    return true;
}

} // namespace

bool isScreenUncovered() { return isScreenUncoveredOnceClosed(nullptr); }

void markAccountWindowOpened(HomeScreenHolder& holder) {
    // Moves the state from 0 to 1 and leaves other values alone, so a state of 2 is not set back.
    if (holder.accountViewState == 0) {
        holder.accountViewState = 1;
    }
}

bool openAccountWindowFromCard() { return openAccountWindowOnceClosed(nullptr); }

bool openAccountWindowFromReward() {
    PopupManager* popups = PopupManager::findInstance();
    Popup* rewards = popups != nullptr ? popups->findPopupByType(ec::kRewardPopupKind) : nullptr;
    if (rewards != nullptr) {
        rewards->close();
    }
    // Only compared: a popup that finished at once has already left the stack.
    return openAccountWindowOnceClosed(rewards);
}

std::unique_ptr<EndCard> EndCard::create(const String& clipFile, const String& textKey) {
    std::unique_ptr<MovieClip> clip = createExportedClip(clipFile, ec::kExport);
    if (clip == nullptr) {
        return nullptr; // reported by the export's load
    }
    auto card = std::make_unique<EndCard>();
    card->setup(std::move(clip), textKey);
    return card;
}

EndCard::EndCard() = default;

EndCard::~EndCard() {
    // Members are destroyed in reverse order of declaration, which would drop rewards_ first;
    // clearing here makes objects_ go before it.
    objects_.clear();
    rewards_.clear();
}

void EndCard::setup(std::unique_ptr<MovieClip> clip, const String& textKey) {
    values_[0] = 0;
    values_[1] = 0;
    MovieClip* shown = clip.get();
    GameButton::setup(std::move(clip));
    if (shown == nullptr) {
        return;
    }
    if (MovieClip* header = shown->findMovieClip(ec::kHeader)) {
        header->setTextFieldText(ec::kHeaderText, localized(String(ec::kHeaderKey)));
    }
    if (TextField* description = shown->findTextField(ec::kDescription)) {
        const GameData* item = DataTables::findInTable(String(ec::kRewardItemRow), ec::kRewardItemTable, nullptr);
        // Markup is stripped so that the item's own tags do not end up inside the description. A
        // missing row gives an empty name, and the placeholder is replaced by nothing.
        const String itemName = item != nullptr ? removeTextMarkup(localized(item->getTextKey())) : String();
        description->setAutoFit(true);
        description->setMultiline(true);
        description->setText(localized(textKey)
                                 .replace(String(ec::kItemPlaceholder), itemName)
                                 .replace(String(ec::kServicePlaceholder), String(ec::kServiceName)));
        description->autoFitLayout();
    }
}

void EndCard::notifyListener() {
    GameButton::notifyListener();
    lastPressOpened_ = openAccountWindowFromCard();
}

const String& quickMessageClipFile(const Table40Data& row) { return row.getText2(); }
const String& quickMessageClipExport(const Table40Data& row) { return row.getText3(); }

// Keeps the row's address and the owner pointer without owning either, so the row must outlive the
// button. Of the variant, only the id is kept.
QuickMessageItem::QuickMessageItem(const Table40Data& row, const Table52Data* variant, IButtonListener* owner)
    : row_(&row), owner_(owner) {
    setInteractive(true);
    String file = quickMessageClipFile(row);
    String exportName = quickMessageClipExport(row);
    if (variant != nullptr) {
        variantId_ = variant->getGlobalId();
        file = variant->getClipFile();
        exportName = variant->getClipExport();
    }
    std::unique_ptr<MovieClip> clip = createExportedClip(file, exportName);
    if (clip != nullptr) {
        const int frame = clip->findFrameLabelString(String(quick_message::kShownLabel));
        // A negative index means the label is absent: a 12-frame clip then stands at frame 11, and
        // a frame count of 0 gives frame 0.
        clip->gotoAndStop(frame >= 0 ? frame : std::max(clip->getFrameCount() - 1, 0));
        setup(std::move(clip));
    }
    setInteractive(true);
}

QuickMessageItem::~QuickMessageItem() = default;

GroupEntryButton::GroupEntryButton(const GroupRecord& record) : record_(record) {
    std::unique_ptr<MovieClip> clip =
        createExportedClip(String(group_entry_button::kClipFile), group_entry_button::kExport);
    if (clip != nullptr) {
        clip->stopAllRecursive();
        badgeChild_ = clip->getChildByName(group_entry_button::kBadge);
        setup(std::move(clip));
    }
    setInteractive(true);
}

GroupEntryButton::~GroupEntryButton() = default;

const String& GroupEntryButton::listenerText() const {
    static const String name("group_entry_button");
    return name;
}

bool GroupEntryButton::hasPendingJoinRequests(const LongId& groupId) {
    const GroupState* state = GroupState::findInstance();
    return !groupId.isZero() && state != nullptr && state->hasNewStreamEntries(&groupId);
}

// Stores the answer without touching the badge child. It uses the current id, so it has to be
// called again after setGroupId.
void GroupEntryButton::refreshBadge() { badge_ = hasPendingJoinRequests(groupId_); }

// An object kept earlier is destroyed here, so pointers got from owned() before the call must no
// longer be used.
void GroupEntryButton::setOwned(std::unique_ptr<DisplayObject> object) { owned_ = std::move(object); }

} // namespace ql
