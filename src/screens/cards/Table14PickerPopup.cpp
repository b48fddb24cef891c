/*
 * Builds a three-column grid of the enabled table-14 rows and records a choice in one process-wide
 * string. The constructor prepares the frame and calls buildCardList, which reads that string to
 * decide on a header and on the context of the cards. A press writes the string and closes the
 * popup without rebuilding, so a new pick appears in the header the next time the list is built.
 * cards_, rows_ and contexts_ are parallel vectors: an entry goes into all three or into none.
 */
#include "screens/cards/Table14PickerPopup.h"

#include <utility>

#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table14Data.h"
#include "screens/cards/CardPageClips.h"
#include "ui/Button.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace tp = table14_popup;

// A null clip gives a null button, so callers can pass on the result of a failed instantiation and
// test only the button.
std::unique_ptr<GameButton> makeButton(std::unique_ptr<MovieClip> clip, IButtonListener& listener) {
    if (clip == nullptr) {
        return nullptr;
    }
    auto button = std::make_unique<GameButton>();
    button->setup(std::move(clip));
    button->setListener(&listener);
    return button;
}

} // namespace

// The string is created empty on the first call and lives until the process ends. Callers get a
// reference and assign through it, so a pick outlasts the popup that made it.
String& selectedTable14Name() {
    static String name;
    return name;
}

Table14PickerPopup::Table14PickerPopup() : Popup(kKind, String(tp::kClipFile), String(tp::kExport), PanelLook()) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    resetListArea();
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    // Moves the clip up by half the usable height: with 800 usable, y drops by 400. The width is
    // only filled in because usableScreen returns both.
    clip->setY(clip->getY() - height * 0.5f);
    list_ = ListLayout::create(*clip, ListLayout::kVertical, ListLayout::kFitExtraHeight, ListLayout::kFitExtraWidth);
    if (DisplayObject* background = clip->getChildByName(tp::kBackground)) {
        stretchToExtraHeight(background);
    }
    clip->setTextFieldText(tp::kLabelField, localized(String(tp::kLabelKey)));
    clip->setInteractive(true);
    addLabelledButton(tp::kCloseButton, String(tp::kCloseKey));
    buildCardList();
}

Table14PickerPopup::~Table14PickerPopup() {
    // The list points at the header and the cards without owning them, so it is emptied before
    // either is destroyed.
    if (list_ != nullptr) {
        list_->removeAll();
    }
    cards_.clear();
    header_.reset();
    list_.reset();
}

// Can be called again at any time: the old items leave the list before their buttons are freed,
// and the vectors are emptied together. Without a list it ends there, with no header and no cards.
void Table14PickerPopup::buildCardList() {
    if (list_ != nullptr) {
        list_->removeAll();
    }
    cards_.clear();
    rows_.clear();
    contexts_.clear();
    header_.reset();
    if (list_ == nullptr) {
        return;
    }
    const String& picked = selectedTable14Name();
    if (!picked.isEmpty()) {
        header_ = makeButton(instantiatePanelPart(String(tp::kClipFile), String(tp::kHeaderExport)), *this);
        if (header_ != nullptr) {
            if (MovieClip* face = header_->getDisplayClip()) {
                face->setTextFieldText(tp::kHeaderText,
                                       localized(String(tp::kHeaderKey)).replace(String(tp::kHeaderPlaceholder), picked));
                face->gotoAndStop(1);
            }
            header_->setInteractive(true);
            list_->addItem(header_.get());
        }
    }
    // The cards' context: the row the pick names (null, the default context, without a pick or when no
    // enabled row has that name).
    const Table14Data* context = picked.isEmpty() ? nullptr : findTable14RowByName(picked);
    registerCardPageClips();
    const DataTable* table = DataTables::getTable(14);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = static_cast<const Table14Data*>(table->rowAt(i));
        // Disabled rows get no card, so positions in cards_ can differ from row numbers in the
        // table. rowOf and contextOf therefore search by button address.
        if (row == nullptr || !row->enabled) {
            continue;
        }
        if (std::unique_ptr<GameButton> card = makeCard(context, *row)) {
            list_->addItem(card.get());
            cards_.push_back(std::move(card));
            rows_.push_back(row);
            contexts_.push_back(context);
        }
    }
    // A grid of three columns from the popup's width down, cells 8 apart.
    list_->layoutItems(tp::kColumns, false, false, getWidth(), tp::kSpacing);
    list_->extendClip(tp::kMargin);
}

// Returns null when the face cannot be instantiated, and buildCardList then skips the row.
std::unique_ptr<GameButton> Table14PickerPopup::makeCard(const Table14Data* context, const Table14Data& row) {
    (void)context; // the face is the same in every context: the row's name
    std::unique_ptr<MovieClip> face =
        instantiatePanelPart(String(table14_picker::kClipFile), String(table14_picker::kCardExport));
    if (face != nullptr) {
        if (TextField* title = face->findTextField(table14_picker::kCardTitle)) {
            title->setText(row.getNameText());
        }
    }
    return makeButton(std::move(face), *this);
}

// A null result is ambiguous: the card may have the default context, or the button may not be a
// card. rowOf tells the two apart.
const Table14Data* Table14PickerPopup::contextOf(const Button& card) const {
    for (size_t i = 0; i < cards_.size(); ++i) {
        if (cards_[i].get() == &card) {
            return contexts_[i];
        }
    }
    return nullptr;
}

const GameData* Table14PickerPopup::rowOf(const Button& card) const {
    for (size_t i = 0; i < cards_.size(); ++i) {
        if (cards_[i].get() == &card) {
            return rows_[i];
        }
    }
    return nullptr;
}

void Table14PickerPopup::onButtonPressed(Button& button) {
    // The popup's own buttons are sorted out first. Otherwise they would fall through to the close
    // below and their base-class handling would be skipped.
    bool ownAction = &button == closeButton();
    for (const auto& action : buttonActions()) {
        ownAction = ownAction || action->button == &button;
    }
    if (ownAction) {
        Popup::onButtonPressed(button);
        return;
    }
    if (header_ != nullptr && &button == header_.get()) {
        selectedTable14Name() = String();
    } else if (const GameData* row = rowOf(button)) {
        // Stores getName, not the getNameText shown on the card, and buildCardList later looks the
        // row up by this stored string.
        selectedTable14Name() = row->getName();
    }
    close();
}

void Table14PickerPopup::update(float dt) {
    if (list_ != nullptr) {
        list_->update(dt);
    }
}

} // namespace ql
