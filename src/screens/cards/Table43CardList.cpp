/*
 * Lists table-43 rows as cards in the order given by their getInt2 value, and turns a press into
 * either a floating explanation or a home command. rebuild decides which rows appear (isShown) and
 * which show a lock (isLocked); pick works out the lock code again, so the outcome of a press
 * follows the current state and not the card's picture. The logic and home pointers may be null:
 * without logic every row counts as locked, and without a given home the running one is used.
 * cards_ owns the cards and the list only points at them.
 */
#include "screens/cards/Table43CardList.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/RewardViewMaker.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table43Data.h"
#include "home/HomeCommands.h"
#include "home/HomeLogic.h"
#include "home/HomeScreenModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "screens/cards/CardPageClips.h"
#include "screens/home/HomeButtonRules.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

// The card keeps a reference to the row, so the row must outlive it. The clips are registered
// before the part is instantiated, and a card whose clip fails still gets its name.
Table43Card::Table43Card(const GameData& row, bool locked) : row_(row), locked_(locked) {
    registerCardPageClips();
    std::unique_ptr<MovieClip> clip =
        instantiatePanelPart(String(table43_list::kClipFile), String(table43_list::kCardExport));
    if (clip != nullptr) {
        if (TextField* title = clip->findTextField(table43_list::kCardTitle)) {
            title->setText(row.getNameText());
        }
        clip->setChildVisible(table43_list::kLockChild, locked);
        setup(std::move(clip));
    }
    setName(row.getNameText());
}

namespace {

// Registers the clips as a side effect. It is evaluated as an argument of the Popup constructor,
// so registration is done before the base class receives the file name, which a call in the
// constructor body would be too late for.
String listClipFile() {
    registerCardPageClips();
    return String(table43_list::kClipFile);
}

} // namespace

// The code selects the text key. A row with a character fills in only the name; otherwise level
// (getInt3) and order (getInt2) are filled in, so 12 and 3 replace their placeholders. A null row
// or one of another table gives 0 for both.
String table43LockedText(int code, const GameData* row) {
    namespace t = table43_list;
    String text = localized(String::format(t::kLockedKeyFormat, code));
    // The table id is checked before the static_cast, which would not detect a row of another
    // type.
    const auto* row43 = row != nullptr && row->getTableId() == 43 ? static_cast<const Table43Data*>(row) : nullptr;
    if (row43 != nullptr && row43->character.get() != nullptr) {
        return text.replace(String(t::kNamePlaceholder), localizedRowName(row43->character.get()));
    }
    const int32_t level = row43 != nullptr ? row43->getInt3() : 0;
    const int32_t order = row43 != nullptr ? row43->getInt2() : 0;
    return text.replace(String(t::kLevelPlaceholder), String::format(t::kNumberFormat, level))
        .replace(String(t::kOrderPlaceholder), String::format(t::kNumberFormat, order));
}

Table43CardList::Table43CardList(const HomeLogic* logic, float topOffset, HomeMode* home)
    : Popup(kKind, listClipFile(), String(table43_list::kExport), PanelLook()), logic_(logic), home_(home),
      topOffset_(topOffset) {
    resetListArea();
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load): an empty popup
    }
    const float usable = usableScreenHeight();
    clip->setY(clip->getY() - usable * 0.5f);
    list_ = ListLayout::create(*clip, ListLayout::kVertical, ListLayout::kFitExtraHeight, 1);
    if (DisplayObject* background = clip->getChildByName(table43_list::kBackground)) {
        // The background grows by the difference between usable and design height: on a screen 80
        // taller it gains 80, on a shorter one it shrinks.
        background->setHeight(usable - table43_list::kDesignHeight + background->getHeight());
    }
    close_ = addLabelledButton(Panel::kCloseNames[0], String());
    if (!setTitle(String(table43_list::kTitleKey))) {
        clip->setTextFieldText(Panel::kTitleField, localized(table43_list::kTitleKey));
    }
    rebuild();
}

Table43CardList::~Table43CardList() {
    if (list_ != nullptr) {
        list_->removeAll();
    }
    cards_.clear();
    list_.reset();
}

// A row without a character is shown even when there is no logic. A row with one needs logic, and
// then either time state 3 or a place in the player's derived list.
bool Table43CardList::isShown(const GameData* character) const {
    if (character == nullptr) {
        return true;
    }
    if (logic_ == nullptr) {
        return false;
    }
    const PlayerState* state = logic_->getPlayerState();
    return logic_->getRowTimeState(character) == 3 || (state != nullptr && state->isInDerivedList(character));
}

bool Table43CardList::isLocked(const GameData& row) const {
    return logic_ == nullptr || table43LockCode(*logic_, &row) != 0;
}

void Table43CardList::rebuild() {
    if (list_ != nullptr) {
        list_->removeAll();
    }
    cards_.clear();
    const DataTable* table = DataTables::getTable(43);
    const int rows = table != nullptr ? table->rowCount() : 0;
    // Searches the whole table for each order value, starting at 0. Values 0, 1, 3 give cards for
    // 0 and 1 only, as the search ends at the missing 2. If two rows share a value, the first in
    // the table gets the card.
    for (int order = 0; order < rows; ++order) {
        const Table43Data* found = nullptr;
        for (int i = 0; i < rows && found == nullptr; ++i) {
            const auto* row = static_cast<const Table43Data*>(DataTables::getRow(43, i));
            if (row != nullptr && row->getInt2() == order) {
                found = row;
            }
        }
        if (found == nullptr) {
            break; // no row carries the next order value
        }
        if (!isShown(found->character.get())) {
            // A hidden row is passed over without ending the walk, unlike a missing order value.
            continue;
        }
        auto card = std::make_unique<Table43Card>(*found, isLocked(*found));
        card->setListener(this);
        if (list_ != nullptr) {
            list_->addItem(card.get());
        }
        cards_.push_back(std::move(card));
    }
    if (list_ != nullptr) {
        list_->layoutItems(table43_list::kColumns, false, false, topOffset_, table43_list::kSpacing);
        list_->extendClip(table43_list::kClipMargin);
    }
}

void Table43CardList::update(float dt) {
    updateOpenCloseAnimation(dt);
    if (list_ != nullptr) {
        list_->update(dt);
    }
}

void Table43CardList::onButtonPressed(Button& button) {
    // Cards are matched first; whatever is not a card, such as the close button, goes to the base
    // class.
    for (const auto& card : cards_) {
        if (card.get() == &button) {
            pick(card->row());
            return;
        }
    }
    Popup::onButtonPressed(button);
}

void Table43CardList::pick(const GameData& row) {
    // Without logic the code is 5, which is not zero, so the press ends in the locked text and no
    // command is sent.
    const int code = logic_ != nullptr ? table43LockCode(*logic_, &row) : 5;
    if (code != 0) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingTextCentred(table43LockedText(code, &row));
        }
        return;
    }
    HomeMode* home = home_ != nullptr ? home_ : runningHomeMode();
    if (home == nullptr) {
        debugLog("table-43 list: no home mode takes the pick");
        return;
    }
    auto command = std::make_unique<SetProgressSecondRowCommand>();
    command->setRow(0, &row);
    home->addCommand(std::move(command));
}

} // namespace ql
