/*
 * Puts a horizontal strip of cards for data table 64 in the place of a placeholder in the popup's
 * clip and opens it centred on the current card. The constructor sets up the clip, the strip and a
 * first set of cards without values; a server list later rebuilds the cards through applyList and
 * buildCards. The strip is borrowed from the clip and can be null, while the cards belong to the
 * popup.
 */
#include "screens/cards/RowValuesPopup.h"

#include <algorithm>
#include <utility>

#include "app/GroupEntryLists.h"
#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "screens/cards/ListUtilities.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace rv = row_values;

String localizedKey(const char* key) { return localized(String(key)); }

} // namespace

RowValuesPopup::RowValuesPopup() : Table64CardPopup(kKind, String(rv::kClipFile), String(rv::kExport), PanelLook()) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    addLabelledButton(rv::kInfoButton, String());
    clip->setTextFieldText(rv::kTitleField, localizedKey(rv::kTitleKey));
    clip->setTextFieldText(rv::kSubtitleField, localizedKey(rv::kSubtitleKey));
    if (MovieClip* part = clip->findMovieClip(rv::kStripPart)) {
        TextField* placeholder = part->findTextField(rv::kStripPlaceholder);
        if (DisplayObject* marker = part->getChildByName(rv::kCardsMarker)) {
            // The cards are placed inside the strip, so their y is counted from the placeholder's
            // origin: a marker at 150 over a placeholder at 100 gives 50. It has to be read while
            // the placeholder is still in the part.
            cardsY_ = marker->getY() - (placeholder != nullptr ? placeholder->getY() : 0.0f);
            marker->setVisible(false);
        }
        if (DisplayObject* spare = part->getChildByName(rv::kSpareMarker)) {
            spare->setVisible(false);
        }
        if (placeholder != nullptr) {
            const QuadRect box = placeholder->getBox();
            auto view = std::make_unique<ScrollView>(box.right - box.left, box.bottom - box.top);
            view->setScrollX(true);
            view->setScrollY(false);
            view->setExtraOption(1);
            view->setCountLeadingOffset(true);
            view->setScrollerByteOption(1);
            view->setScrollerIntOption(rv::kScrollerOption);
            view->getScroller().setDragThreshold(static_cast<float>(rv::kScrollerValue));
            // The bare pointer is taken before the move below leaves `view` empty.
            ScrollView* shown = view.get();
            const float x = placeholder->getX() + box.left;
            const float y = placeholder->getY() + box.top;
            // strip_ is set only when the swap succeeded; otherwise it stays null, which the later
            // uses in this class test for.
            if (part->replaceChild(placeholder, std::move(view)) != nullptr) {
                shown->setPosition(x, y);
                strip_ = shown;
            }
        }
        part->setInteractive(true);
    }
    // No list has arrived yet, but the cards must exist before the loop below can look for the
    // current one.
    buildCards(nullptr);
    // The panel's own close button, so that whoever asks the panel for it (the back key) finds this one.
    closeButton_ = addLabelledButton(rv::kCloseButton, String(rv::kCloseKey));
    // The strip starts centred on the marker of the card the group stands at (the scroller's place is the
    // view's centre, and the content reaches half a view past the last marker).
    for (const std::unique_ptr<Table64Card>& card : cards_) {
        if (card->isCurrent()) {
            if (strip_ != nullptr) {
                // A card at x 300 whose marker lies at 40 puts 340 in the middle of the view; the
                // scroller keeps its present scale.
                strip_->scrollCentreTo(card->getX() + card->markerX(), strip_->getViewHeight() * 0.5f,
                                       strip_->getScroller().getScale(), 0.0f);
            }
            break;
        }
    }
}

// The body runs before the members and the base are destroyed, so cards_ and strip_ can still be
// used together here.
RowValuesPopup::~RowValuesPopup() { clearCards(); }

void RowValuesPopup::clearCards() { clearTable64Cards(cards_, strip_); }

void RowValuesPopup::buildCards(const std::vector<FieldRecord>* entries) {
    layoutTable64Cards(*this, strip_, cardsY_, entries, cards_);
}

bool RowValuesPopup::applyList(const Message& message) {
    // The callback gets the list by reference and hands on its address, so buildCards may use it
    // only during this call.
    return applyListMessage(message, [this](const std::vector<FieldRecord>& entries) { buildCards(&entries); });
}

std::vector<int32_t> RowValuesPopup::values() const {
    std::vector<int32_t> out;
    out.reserve(cards_.size());
    for (const std::unique_ptr<Table64Card>& card : cards_) {
        out.push_back(card->value());
    }
    return out;
}

void RowValuesPopup::update(float dt) {
    updateOpenCloseAnimation(dt);
    if (strip_ != nullptr) {
        strip_->update(dt);
    }
}

bool openTable64Popup() {
    // The manager is looked up first, so without one no popup is constructed and no clip is set up
    // for nothing.
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    return popups->showPopup(std::make_unique<RowValuesPopup>(), true, true, false);
}

} // namespace ql
