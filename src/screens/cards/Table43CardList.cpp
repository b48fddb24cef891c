#include "screens/cards/Table43CardList.h"

#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table43Data.h"
#include "home/HomeLogic.h"
#include "home/HomeScreenModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "screens/cards/CardPageClips.h"
#include "screens/home/HomeButtonRules.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {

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

Table43CardList::Table43CardList(const HomeLogic* logic, float topOffset, Chosen chosen)
    : logic_(logic), topOffset_(topOffset), chosen_(std::move(chosen)) {
    setPageClip(*this, table43_list::kClipFile, table43_list::kExport);
    if (MovieClip* clip = getClip()) {
        list_ = ListLayout::create(*clip, ListLayout::kVertical, ListLayout::kFitExtraHeight, 1);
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

bool Table43CardList::isLocked(int32_t requiredLevel) const {
    if (logic_ == nullptr) {
        return true;
    }
    if (homeConfigValue(logic_, table43_list::kOpenAllConfigValue) == 1) {
        return false;
    }
    const HomeSettings* progress = logic_->getProgress();
    if (progress == nullptr) {
        return true;
    }
    const int32_t level = tierLevelFor(logic_->getTierTable(), progress->headValues[HomeSettings::kBestScoreTotal]);
    return level < requiredLevel;
}

void Table43CardList::rebuild() {
    if (list_ != nullptr) {
        list_->removeAll();
    }
    cards_.clear();
    const DataTable* table = DataTables::getTable(43);
    const int rows = table != nullptr ? table->rowCount() : 0;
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
            continue;
        }
        auto card = std::make_unique<Table43Card>(*found, isLocked(found->getInt3()));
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
    if (list_ != nullptr) {
        list_->update(dt);
    }
}

void Table43CardList::onButtonPressed(Button& button) {
    for (const auto& card : cards_) {
        if (card.get() == &button && chosen_) {
            chosen_(*card);
            return;
        }
    }
}

} // namespace ql
