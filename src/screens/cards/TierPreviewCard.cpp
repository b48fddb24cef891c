/*
 * Builds a card for one tier: create makes the object and fill loads its clip, looks up the tier's
 * row and fills the count, label, preview and price in turn. Parts the clip lacks are skipped, so
 * only a missing clip makes create fail. The preview shows a model for one of the row's values and
 * rebuilds it when a watched value reports a change. The watch callbacks hold a pointer to the
 * card, so they are removed before it goes.
 */
#include "screens/cards/TierPreviewCard.h"

#include "app/ModelViewportDisplay.h"
#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "home/HomeModel.h"
#include "screens/rewards/ItemIconView.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PriceText.h"
#include "ui/TextField.h"

namespace ql {

// Only stores its arguments; the card has no clip or row until fill has run, which create takes
// care of.
TierPreviewCard::TierPreviewCard(int tier, bool flag, const String& exportName, ContentLookup lookup,
                                 const String& clipFile, TierPreviewSource source)
    : tier_(tier), flag_(flag), exportName_(exportName), clipFile_(clipFile), lookup_(std::move(lookup)),
      source_(std::move(source)) {}

TierPreviewCard::~TierPreviewCard() {
    unwatchAll();
    model_.reset(); // before the clip that holds it
}

std::unique_ptr<TierPreviewCard> TierPreviewCard::create(int tier, bool flag, const String& exportName,
                                                         ContentLookup lookup, const String& clipFile,
                                                         TierPreviewSource source) {
    auto card = std::make_unique<TierPreviewCard>(tier, flag, exportName, std::move(lookup), clipFile,
                                                  std::move(source));
    // On failure the half-made card is deleted here and the caller gets null, never a card without
    // a clip.
    if (!card->fill()) {
        return nullptr;
    }
    return card;
}

MovieClip* TierPreviewCard::cardClip() const { return getOwnerClip(); }

bool TierPreviewCard::fill() {
    std::unique_ptr<MovieClip> made = instantiatePanelPart(clipFile_, exportName_);
    if (made == nullptr) {
        return false;
    }
    setup(std::move(made));
    MovieClip* clip = cardClip();
    if (clip == nullptr) {
        return false;
    }
    // Has to come before fillLabel and fillPreview, which both read row_. A null row is allowed:
    // the label then goes by the tier number and the preview stays empty.
    row_ = lookup_ ? lookup_(tier_) : nullptr;
    for (const char* name : tier_card::kHiddenChildren) {
        clip->setChildVisible(name, false);
    }
    fillCount(*clip);
    fillLabel(*clip);
    fillPreview(*clip);
    fillPrice(*clip);
    clip->setTextFieldText(tier_card::kFooterField, localizedTextOr(tier_card::kFooterKey, ""));
    return true;
}

void TierPreviewCard::fillCount(MovieClip& clip) {
    // A child of another type counts as missing and is left as it is.
    auto* count = dynamic_cast<MovieClip*>(clip.getChildByName(tier_card::kCountChild));
    if (count == nullptr) {
        return;
    }
    const HomeModel* model = currentHomeModel();
    const int32_t n = model != nullptr ? model->getIntValue(tier_card::kCountValue, tier_card::kCountDefault)
                                       : tier_card::kCountDefault;
    const String text = localizedTextOr(tier_card::kCountKey, "");
    // A count below 1 or a missing text hides the whole child. Without a home model the default
    // count goes through the same test.
    if (n < 1 || text.isEmpty()) {
        count->setVisible(false);
        return;
    }
    count->setVisible(true);
    // The count mark becomes the number and the extra mark is removed from the text.
    count->setTextFieldText(tier_card::kCountField, text.replace(String(tier_card::kCountMark), String::valueOf(n))
                                                        .replace(String(tier_card::kExtraMark), String()));
}

void TierPreviewCard::fillLabel(MovieClip& clip) {
    MovieClip* label = clip.findMovieClip(tier_card::kLabelChild);
    if (label == nullptr) {
        return;
    }
    // Tiers count from 0 but the label's number from 1, so tier 2 without a row looks for the
    // label made with 3. A label that is not found falls back to frame 0.
    const String name = row_ != nullptr ? row_->getName() : String::format(tier_card::kTierLabelFormat, tier_ + 1);
    const int frame = label->getFrameIndexByLabel(name.c_str());
    label->gotoAndStop(frame >= 0 ? frame : 0);
}

void TierPreviewCard::fillPreview(MovieClip& clip) {
    // Drops everything from an earlier fill first, so that the early returns below leave no old
    // model, pointer or watch behind.
    unwatchAll();
    model_.reset();
    preview_ = nullptr;
    previewHolder_ = nullptr;
    values_ = {};
    if (row_ == nullptr) {
        return;
    }
    const String name = String::format(tier_card::kPreviewFormat, row_->getName().c_str());
    previewHolder_ = clip.findMovieClip(name.c_str());
    // The row's name picks the holder, so a clip without a child for that row shows no preview and
    // watches nothing.
    if (previewHolder_ == nullptr) {
        return;
    }
    // Only the inner clip previews: a preview child without one plays nothing.
    preview_ = previewHolder_->findMovieClip(tier_card::kPreviewInner);
    if (source_.values) {
        values_ = source_.values(*row_);
    }
    if (source_.watch) {
        for (const GameData* value : values_) {
            if (value != nullptr) {
                // The callback captures this and the value's pointer; the handle is kept because
                // unwatchAll needs it to end the watch.
                watches_.push_back(source_.watch(value, [this, value] { onPreviewValueChanged(value); }));
            }
        }
    }
    showPreviewModel();
    if (preview_ != nullptr) {
        preview_->play();
    }
}

void TierPreviewCard::showPreviewModel() {
    // Removed before the checks, so when there is no value or no place to show, the old model does
    // not linger.
    model_.reset();
    const GameData* shown = shownPreviewValue();
    DisplayObject* place = previewHolder_ != nullptr
                               ? modelAreaPlace(previewHolder_->findMovieClip(tier_card::kPreviewModelArea))
                               : nullptr;
    if (shown == nullptr || place == nullptr) {
        return;
    }
    // Unlit, as large as the placeholder is drawn, at the scale the kind gives the model.
    model_ = placeModelViewport(*place, tier_card::kPreviewModelKind, modelRowOf(shown), modelCharacterOf(shown),
                                false, true);
}

void TierPreviewCard::onPreviewValueChanged(const GameData* value) {
    // Each non-null value is watched, but only a change of the one on show rebuilds the model. The
    // comparison is by pointer and is made at the time of the call.
    if (value == shownPreviewValue()) {
        showPreviewModel();
    }
}

void TierPreviewCard::unwatchAll() {
    if (source_.unwatch) {
        for (int handle : watches_) {
            source_.unwatch(handle);
        }
    }
    // Emptying the list makes a second call harmless, as when the destructor runs after a fill
    // that had already unwatched.
    watches_.clear();
}

void TierPreviewCard::fillPrice(MovieClip& clip) {
    MovieClip* holder = clip.findMovieClip(tier_card::kPriceHolder);
    MovieClip* price = holder != nullptr ? holder->findMovieClip(tier_card::kPriceBox) : nullptr;
    if (price == nullptr) {
        return;
    }
    price->setTextFieldText(tier_card::kPriceTitleField, localizedTextOr(tier_card::kPriceTitleKey, ""));
    resetHighlightChildren(price);
    const HomeModel* model = currentHomeModel();
    // The flag only chooses which home value is read as the price; without a home model the amount
    // is 0.
    const int32_t id = flag_ ? tier_card::kFlaggedPriceValue : tier_card::kPriceValue;
    setAmountText(price, model != nullptr ? model->getValueOrDefault(id) : 0, String());
}

} // namespace ql
