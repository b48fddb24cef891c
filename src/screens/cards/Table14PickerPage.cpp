/*
 * Fills a one-column list with a card for each table-14 row while the page is constructed, and
 * hands the name text of a pressed card's row to the callback. cards_ and rows_ grow in step, so
 * an index found in one is valid in the other, and rowOf relies on that. The list holds raw
 * pointers to cards that cards_ owns, which fixes the order of teardown. Without a clip or a list
 * the page stays empty.
 */
#include "screens/cards/Table14PickerPage.h"

#include "data/DataTables.h"
#include "data/GameData.h"
#include "screens/cards/CardPageClips.h"
#include "ui/Button.h"
#include "ui/Panel.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

std::unique_ptr<GameButton> makeCard(const GameData& row, IButtonListener& listener) {
    std::unique_ptr<MovieClip> clip =
        instantiatePanelPart(String(table14_picker::kClipFile), String(table14_picker::kCardExport));
    if (clip == nullptr) {
        return nullptr;
    }
    if (TextField* title = clip->findTextField(table14_picker::kCardTitle)) {
        title->setText(row.getNameText());
    }
    auto card = std::make_unique<GameButton>();
    card->setup(std::move(clip));
    card->setListener(&listener);
    return card;
}

} // namespace

Table14PickerPage::Table14PickerPage(int32_t value, Picked picked)
    : TabPage(kPageId), value_(value), picked_(std::move(picked)) {
    setPageClip(*this, table14_picker::kClipFile, table14_picker::kExport);
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    list_ = ListLayout::create(*clip, ListLayout::kVertical, ListLayout::kFitExtraHeight, ListLayout::kFitExtraWidth);
    if (list_ == nullptr) {
        return;
    }
    const DataTable* table = DataTables::getTable(14);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const GameData* row = DataTables::getRow(14, i);
        if (row == nullptr) {
            continue;
        }
        // Card and row are pushed together or not at all. If table row 1 is null, cards_[1]
        // belongs to table row 2, so a card's index must not be used as a table index.
        if (std::unique_ptr<GameButton> card = makeCard(*row, *this)) {
            list_->addItem(card.get());
            cards_.push_back(std::move(card));
            rows_.push_back(row);
        }
    }
    list_->layoutItems(1, false, false, kCardSpacing, kCardSpacing);
}

Table14PickerPage::~Table14PickerPage() {
    // The list lets go of its raw card pointers before the cards are destroyed.
    if (list_ != nullptr) {
        list_->removeAll();
    }
    while (!cards_.empty()) {
        cards_.pop_back();
    }
    list_.reset();
    rows_.clear();
    picked_ = nullptr;
}

const GameData* Table14PickerPage::rowOf(const Button& card) const {
    for (size_t i = 0; i < cards_.size(); ++i) {
        if (cards_[i].get() == &card) {
            return rows_[i];
        }
    }
    return nullptr;
}

void Table14PickerPage::update(float dt) {
    if (list_ != nullptr) {
        list_->update(dt);
    }
}

void Table14PickerPage::onButtonPressed(Button& button) {
    const GameData* row = rowOf(button);
    // Calling an empty std::function throws, so a page made without a callback ignores presses.
    if (row != nullptr && picked_) {
        picked_(row->getNameText());
    }
}

} // namespace ql
