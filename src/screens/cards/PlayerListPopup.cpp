/*
 * Shows the players held by AccountRequests as a scrolling column of rows. The constructor puts a
 * scroll view in place of the clip's placeholder, adds two menus, fills in what the store already
 * has and then asks for the list. The answer is not delivered to the popup: each frame compares
 * the store's count with the one last shown and rebuilds all rows when it differs. The home's
 * model view is faded in while there is no list, and released once a list is shown or the popup is
 * destroyed.
 */
#include "screens/cards/PlayerListPopup.h"

#include <utility>

#include "app/AccountRequests.h"
#include "app/FriendList.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/PlayerListPanel.h"
#include "core/LocalizedText.h"
#include "screens/home/HomePanelSet.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace pl = player_list_popup;

HomeScreenHolder* homeHolder() {
    HomeMode* home = runningHomeMode();
    return home != nullptr ? home->controller() : nullptr;
}

} // namespace

PlayerListPopup::PlayerListPopup() : Popup(kKind, String(pl::kClipFile), String(pl::kExport), PanelLook()) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    clip->setX(width * 0.5f);
    if (!setTitle(String(pl::kTitleKey))) {
        clip->setTextFieldText(Panel::kTitleField, localized(String(pl::kTitleKey)));
    }
    if (TextField* placeholder = clip->findTextField(pl::kPlaceholder)) {
        const QuadRect box = placeholder->getBox();
        const float placeholderWidth = box.right - box.left;
        // The view takes the screen's full width and adds the screen's height beyond the design to
        // the placeholder's own. On a screen 100 units taller than the design, a placeholder of
        // 600 gives a view of 700.
        auto view = std::make_unique<ScrollView>(width, height - Popup::kDesignHeight + (box.bottom - box.top));
        view->setScrollerByteOption(0); // the list cannot be zoomed
        view->setScrollX(false);
        view->setScrollY(true);
        view->setScrollerIntOption(pl::kScrollerOption);
        // Moves the view left by half its extra width, so it stays centred on the placeholder: 600
        // wide over a placeholder of 400 starts 100 further left.
        const float x = placeholder->getX() + box.left - (width - placeholderWidth) * 0.5f;
        const float y = placeholder->getY() + box.top;
        ScrollView* shown = view.get();
        // The clip takes ownership of the view, so `shown` is read out beforehand. `list_` is set
        // only when the replacement worked; while it is null, fillList makes no rows.
        if (clip->replaceChild(placeholder, std::move(view)) != nullptr) {
            shown->setPosition(x, y);
            list_ = shown;
        }
    }
    stretchToExtraHeight(clip->getChildByName(pl::kBackground));
    groupMenu_ = std::make_unique<HomePanelSet>(this, clip);
    for (const int panel : pl::kGroupMenuPanels) {
        groupMenu_->addPanel(panel);
    }
    secondMenu_ = std::make_unique<HomePanelSet>(this, clip);
    secondMenu_->addPanel(pl::kSecondMenuPanel);
    // Filling before the request shows a list the store already holds at once; a later change in
    // its count is picked up by update().
    fillList();
    AccountRequests& store = AccountRequests::instance();
    store.requestPlayerList();
    if (store.playerList() == nullptr) {
        if (HomeScreenHolder* holder = homeHolder()) {
            holder->fadeInModelView();
        }
    }
}

PlayerListPopup::~PlayerListPopup() {
    if (HomeScreenHolder* holder = homeHolder()) {
        holder->releaseModelView();
    }
    secondMenu_.reset();
    groupMenu_.reset();
    if (list_ != nullptr) {
        // The view was given plain pointers to the rows, so it lets go of them before `rows_`
        // destroys them.
        list_->clearContent();
    }
    rows_.clear();
}

void PlayerListPopup::fillList() {
    const AccountRequests& store = AccountRequests::instance();
    // Recorded before anything else, even when there is no list yet, so update() does not refill
    // on every frame.
    lastCount_ = store.playerCount();
    if (list_ != nullptr) {
        list_->clearContent();
    }
    for (auto& row : rows_) {
        row.reset();
    }
    rows_.clear();
    const std::vector<std::unique_ptr<FriendEntry>>* entries = store.playerList();
    MovieClip* clip = getClip();
    if (entries != nullptr && list_ != nullptr) {
        const float x = list_->getClipRect().right * 0.5f;
        // Rows stack from the top margin by their own heights: with a margin of 10 and rows of 80,
        // they stand at 10 and 90. Null entries leave no gap.
        float y = pl::kTopMargin;
        for (const std::unique_ptr<FriendEntry>& entry : *entries) {
            if (entry == nullptr) {
                continue;
            }
            auto row = std::make_unique<PlayerListRow>();
            row->setEntry(*entry);
            row->setPosition(x, y);
            y += row->rowHeight();
            list_->addContent(row.get());
            rows_.push_back(std::move(row));
        }
        // Clears the rect set by an earlier fill, so the bottom margin is added to a fresh
        // measurement and does not grow with each refill.
        list_->setContentRect(nullptr);
        QuadRect measured = list_->getContentRect();
        measured.bottom += pl::kTopMargin;
        list_->setContentRect(&measured);
    }
    if (TextField* empty = clip != nullptr ? clip->findTextField(pl::kEmptyText) : nullptr) {
        empty->setText(localized(String(pl::kEmptyKey)));
        // The empty text needs a list that has arrived and has no entries; a list still awaited
        // (null) does not show it.
        empty->setVisible(entries != nullptr && entries->empty());
    }
    if (entries != nullptr) {
        if (HomeScreenHolder* holder = homeHolder()) {
            holder->releaseModelView();
        }
    }
}

void PlayerListPopup::update(float dt) {
    Popup::update(dt);
    if (AccountRequests::instance().playerCount() != lastCount_) {
        fillList();
    }
}

} // namespace ql
