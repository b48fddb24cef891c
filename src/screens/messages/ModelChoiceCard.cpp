/*
 * Builds a card from a data row and animates it each frame. The constructor prepares the clip,
 * hands it to the button and then puts the model on that clip; later calls only set the selected
 * flag and the flash amount, which show at the next update.
 */
#include "screens/messages/ModelChoiceCard.h"

#include <algorithm>

#include "app/ModelViewportDisplay.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "data/rows/Table29Data.h"
#include "screens/RowModelView.h"
#include "ui/Button.h"
#include "ui/ClipInit.h"
#include "ui/ColorTransform.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace mcc = model_choice_card;

namespace {

// A button's owner clip wins over the clip attached to it; null when it has neither.
MovieClip* cardClipOf(const GameButton* button) {
    if (button == nullptr) {
        return nullptr;
    }
    return button->getOwnerClip() != nullptr ? button->getOwnerClip() : button->clip();
}

} // namespace

bool ModelChoiceCard::isSpecialChoiceRow(const GameData* row) {
    return row != nullptr && row->getName() == String(mcc::kSpecialRowName);
}

ModelChoiceCard::ModelChoiceCard(const GameData* row) : row_(row) {
    const bool special = isSpecialChoiceRow(row);
    button_ = std::make_unique<GameButton>();
    if (std::unique_ptr<MovieClip> clip =
            loadClipInitNamed(String(mcc::kClipFile), String(special ? mcc::kSpecialExport : mcc::kExport))) {
        // Cards start unselected: frame 1 is the unselected state, frame 0 the selected one, as in
        // update.
        if (MovieClip* state = clip->findMovieClip(mcc::kStateChild)) {
            state->gotoAndStop(1);
        }
        if (special) {
            if (TextField* text = clip->findTextField(mcc::kTextField)) {
                text->setText(localized(String(mcc::kSpecialKey)));
            }
        } else if ((marker_ = clip->getChildByName(mcc::kMarkerChild)) != nullptr) {
            marker_->setVisible(false);
        }
        // The clip moves into the button here, so its children are looked up before this line. The
        // marker pointer stays usable because the button keeps the clip.
        button_->attachClip(std::move(clip), true);
    }
    addChild(button_.get());
    // A row that is not a Table29Data, a null row included, gets no model.
    if (const auto* item = dynamic_cast<const Table29Data*>(row); item != nullptr && cardClipOf(button_.get()) != nullptr) {
        model_ = createRowModelView(item, item, cardClipOf(button_.get()));
    }
}

// The model goes before the button, because it was made on the button's card clip.
ModelChoiceCard::~ModelChoiceCard() {
    if (model_ != nullptr) {
        model_->removeFromParent();
        model_.reset();
    }
    if (button_ != nullptr) {
        button_->removeFromParent();
        button_.reset();
    }
}

MovieClip* ModelChoiceCard::cardClip() const { return cardClipOf(button_.get()); }

float ModelChoiceCard::getWidth() const { return button_ != nullptr ? button_->getWidth() : 0.0f; }

void ModelChoiceCard::update(float dt) {
    MovieClip* clip = cardClipOf(button_.get());
    if (clip != nullptr) {
        if (MovieClip* state = clip->findMovieClip(mcc::kStateChild)) {
            state->gotoAndStop(selected_ ? 0 : 1);
        }
    }
    if (model_ != nullptr) {
        model_->update(dt);
    }
    // Clamped at zero: a flash of 1 is at 0.6 after 0.1 seconds and gone after 0.25. The equal
    // amounts added to red, green and blue below brighten the card without tinting it.
    flash_ = std::max(0.0f, flash_ - mcc::kFlashFadePerSecond * dt);
    if (clip != nullptr) {
        clip->colorTransform().setAddRgb(flash_, flash_, flash_);
    }
}

} // namespace ql
