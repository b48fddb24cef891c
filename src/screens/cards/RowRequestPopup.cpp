/*
 * Lists the rows of a data table as pressable cards and asks for confirmation before a row is
 * requested. The popup's constructor sizes the clip to the usable screen, makes a card per row and
 * lays them out. A press reaches onButtonPressed(), which finds the card by address and opens a
 * separate confirm popup for its row. The cards keep references to their rows, so the rows must
 * outlive them.
 */
#include "screens/cards/RowRequestPopup.h"

#include "app/CardRequests.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "screens/cards/CardPageClips.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

String requestClipFile() {
    // Registration comes before the name is handed out, so whoever loads by this name finds the
    // clips registered.
    registerCardPageClips();
    return String(row_request::kClipFile);
}

} // namespace

RowRequestCard::RowRequestCard(const GameData& row) : row_(row) {
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(requestClipFile(), String(row_request::kCardExport));
    if (clip != nullptr) {
        if (TextField* title = clip->findTextField(row_request::kCardTitle)) {
            title->setText(row.getNameText());
        }
        // The title is set before this, because the move leaves clip null. Without a clip the card
        // still gets its name but no look.
        setup(std::move(clip));
    }
    setName(row.getNameText());
}

Popup* openRowRequestConfirm(const GameData& row) {
    namespace r = row_request;
    auto popup = std::make_unique<Popup>(Popup::kDefaultKind, requestClipFile(), String(r::kConfirmExport), PanelLook());
    MovieClip* clip = popup->getClip();
    if (clip == nullptr) {
        return nullptr; // the clip is missing (reported by its load)
    }
    // When the popup does not take the title itself, the text is written straight into the clip's
    // title field.
    if (!popup->setTitle(String(r::kConfirmTitleKey))) {
        clip->setTextFieldText(Panel::kTitleField, localized(r::kConfirmTitleKey));
    }
    clip->setTextFieldText(r::kConfirmText, localized(r::kConfirmTextKey));
    hidePopupExtras(*popup);
    popup->addLabelledButton(r::kCancelButton, String());
    // The cast gives null for a missing button or one of another type, and then only the label is
    // skipped.
    if (auto* send = dynamic_cast<GameButton*>(bindCardRowButton(*popup, r::kSendButton, &row))) {
        send->setLabelText(localized(r::kSendLabelKey));
    }
    PopupManager* popups = PopupManager::findInstance();
    // Taken before the move, which empties popup. It is returned only if the manager accepted the
    // popup.
    Popup* shown = popup.get();
    return popups != nullptr && popups->showPopup(std::move(popup), true, true) ? shown : nullptr;
}

RowRequestPopup::RowRequestPopup()
    : Popup(kKind, requestClipFile(), String(row_request::kExport), PanelLook()) {
    namespace r = row_request;
    resetListArea();
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load): an empty popup
    }
    const float usable = usableScreenHeight();
    // Moves the clip up by half the usable height: 600 gives y = -300.
    clip->setY(-usable * 0.5f);
    list_ = ListLayout::create(*clip, ListLayout::kVertical, ListLayout::kFitExtraHeight, ListLayout::kFitExtraWidth);
    if (DisplayObject* background = clip->getChildByName(r::kBackground)) {
        // The background grows by what the screen has beyond the design height: at a usable height
        // of 676 it gets 100 taller.
        background->setHeight(usable - r::kDesignHeight + background->getHeight());
    }
    close_ = addLabelledButton(Panel::kCloseNames[0], String());
    if (!setTitle(String(r::kTitleKey))) {
        clip->setTextFieldText(Panel::kTitleField, localized(r::kTitleKey));
    }
    if (list_ == nullptr) {
        return;
    }
    const DataTable* table = DataTables::getTable(r::kTable);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const GameData* row = DataTables::getRow(r::kTable, i);
        if (row == nullptr) {
            continue;
        }
        auto card = std::make_unique<RowRequestCard>(*row);
        card->setListener(this);
        // The list gets a raw pointer; cards_ owns the card.
        list_->addItem(card.get());
        cards_.push_back(std::move(card));
    }
    // Runs once, after all cards are in.
    list_->layoutItems(r::kColumns, false, false, r::kTopOffset, r::kSpacing);
    list_->extendClip(r::kTopOffset);
}

RowRequestPopup::~RowRequestPopup() {
    // The list lets go of the cards before they are deleted, so it holds no dead pointers.
    if (list_ != nullptr) {
        list_->removeAll();
    }
    cards_.clear();
    list_.reset();
}

void RowRequestPopup::update(float dt) {
    updateOpenCloseAnimation(dt);
    if (list_ != nullptr) {
        list_->update(dt);
    }
}

void RowRequestPopup::onButtonPressed(Button& button) {
    for (const auto& card : cards_) {
        if (card.get() == &button) {
            openRowRequestConfirm(card->row());
            return;
        }
    }
    // Reached only when no card matched, so a card press never gets the base class's button
    // handling.
    Popup::onButtonPressed(button);
}

} // namespace ql
