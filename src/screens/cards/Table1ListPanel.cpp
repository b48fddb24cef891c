/*
 * Shows a button for each table-1 row and turns a press into a detail popup made by an installed
 * function. That function is shared by every panel and must be set through setRowDetailMaker
 * before row presses have an effect; rowDetailDialog has the matching signature. The constructor
 * places the frame, title and dialog buttons, then buildList fills buttons_ and rows_ in step so
 * that rowOf can map a button to its row. openTable1ListPanel is the way in that keeps a second
 * popup of this kind from opening.
 */
#include "screens/cards/Table1ListPanel.h"

#include <utility>

#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/Table01Data.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/ConnectionPopup.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace tl = table1_list;

namespace {

// A function-local static, created empty on first use, so it can be set before a panel exists and
// regardless of the initialisation order of other globals.
Table1ListPanel::RowDetailMaker& rowDetailMaker() {
    static Table1ListPanel::RowDetailMaker maker;
    return maker;
}

} // namespace

void Table1ListPanel::setRowDetailMaker(RowDetailMaker maker) { rowDetailMaker() = std::move(maker); }

std::unique_ptr<Popup> Table1ListPanel::rowDetailDialog(const GameData& row) {
    // The caller may pass a row of another type, so the cast is checked and a mismatch yields null
    // instead of a dialog.
    const auto* language = dynamic_cast<const Table01Data*>(&row);
    if (language == nullptr) {
        return nullptr;
    }
    return createSystemRowPanel(*language, language->text1);
}

Table1ListPanel::Table1ListPanel() : Popup(kKind, String(tl::kClipFile), String(tl::kExport), PanelLook()) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    // The popup stands at the screen's centre: its clip is centred on it.
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    clip->setY(clip->getY() - height * 0.5f);
    // The title: on the frame's clip, else on the panel's own.
    MovieClip* frame = content() != nullptr ? content()->getClip() : nullptr;
    title_ = (frame != nullptr ? frame : clip)->findTextField(tl::kTitleField);
    if (title_ != nullptr) {
        // The y is read before the text is set and laid out again, so titleY_ keeps the position
        // the field had in the clip.
        titleY_ = title_->getY();
        title_->setText(localized(String(tl::kTitleKey)));
        title_->refreshLayout(false, false, false);
    }
    firstDialog_ = addLabelledButton(tl::kFirstDialogButton, String(tl::kFirstDialogKey));
    thirdDialog_ = addButtonWithIdAndLabel(tl::kThirdDialogButton, tl::kThirdDialogId, String(tl::kThirdDialogKey));
    list_ = ListLayout::create(*clip, ListLayout::kVertical, ListLayout::kFitExtraHeight, ListLayout::kFitExtraWidth);
    buildList();
    refreshTextFieldsRecursive(clip, true, false, false);
}

Table1ListPanel::~Table1ListPanel() {
    // buttons_ owns what the list only points at, so the list is emptied first.
    if (list_ != nullptr) {
        list_->removeAll();
    }
    buttons_.clear();
    rows_.clear();
}

void Table1ListPanel::buildList() {
    if (list_ == nullptr) {
        return;
    }
    const DataTable* table = DataTables::getTable(1);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = static_cast<const Table01Data*>(table->rowAt(i));
        if (row == nullptr) {
            continue;
        }
        std::unique_ptr<MovieClip> face = instantiatePanelPart(String(tl::kClipFile), String(tl::kRowExport));
        // Skipping here, before either vector grows, keeps buttons_ and rows_ aligned.
        if (face == nullptr) {
            continue;
        }
        // The label is the row's text1 as stored; unlike the title, it does not go through
        // localized.
        face->setTextFieldText(tl::kRowLabel, row->text1);
        auto button = std::make_unique<GameButton>();
        button->setup(std::move(face));
        button->setListener(this);
        button->setInteractive(true);
        list_->addItem(button.get());
        buttons_.push_back(std::move(button));
        rows_.push_back(row);
    }
    list_->layoutItems(1, false, false, tl::kSpacing, tl::kSpacing);
    list_->extendClip(tl::kMargin);
}

const GameData* Table1ListPanel::rowOf(const Button& button) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].get() == &button) {
            return rows_[i];
        }
    }
    return nullptr;
}

void Table1ListPanel::onButtonPressed(Button& button) {
    bool own = &button == closeButton();
    for (const auto& action : buttonActions()) {
        own = own || action->button == &button;
    }
    if (own) {
        Popup::onButtonPressed(button);
        return;
    }
    const GameData* row = rowOf(button);
    // An empty maker must be caught here, since calling an empty std::function throws.
    if (row == nullptr || !rowDetailMaker()) {
        return;
    }
    PopupManager* popups = PopupManager::findInstance();
    // The maker runs even when there is no popup manager; the dialog it made is then destroyed at
    // the end of this statement.
    if (std::unique_ptr<Popup> detail = rowDetailMaker()(*row); detail != nullptr && popups != nullptr) {
        popups->showPopup(std::move(detail), false, true, true); // forced, over a backing
    }
}

void Table1ListPanel::update(float dt) {
    Popup::update(dt);
    if (list_ != nullptr) {
        list_->update(dt);
    }
}

// Returns null without a manager, when a popup of this kind is already open, or when showPopup
// refuses the new one.
Table1ListPanel* openTable1ListPanel(PopupManager* popups) {
    if (popups == nullptr || popups->findPopupByType(Table1ListPanel::kKind) != nullptr) {
        return nullptr;
    }
    auto made = std::make_unique<Table1ListPanel>();
    // The pointer is taken before the move, because made is empty afterwards.
    Table1ListPanel* panel = made.get();
    return popups->showPopup(std::move(made), true, true) ? panel : nullptr;
}

} // namespace ql
