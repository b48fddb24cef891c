/*
 * Builds a popup whose strip of table 64 cards replaces a placeholder in the clip, then glides to
 * the group's current card. The constructor does all the work in a fixed order: measure the
 * markers, swap in the scroll view, lay out the cards, scroll. The view belongs to the clip and
 * the cards to the popup, which is why the destructor empties the strip before it forgets the
 * view.
 */
#include "screens/cards/Table64TrackPopup.h"

#include <memory>
#include <utility>

#include "core/LocalizedText.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace tt = table64_track;

String localizedKey(const char* key) { return localized(String(key)); }

} // namespace

Table64TrackPopup::Table64TrackPopup() : Table64CardPopup(kKind, String(tt::kClipFile), String(tt::kExport), PanelLook()) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    addLabelledButton(tt::kInfoButton, String());
    clip->setTextFieldText(tt::kTitleField, localizedKey(tt::kTitleKey));
    clip->setTextFieldText(tt::kSubtitleField, localizedKey(tt::kSubtitleKey));
    if (MovieClip* part = clip->findMovieClip(tt::kListPart)) {
        if (DisplayObject* marker = part->getChildByName(tt::kRowMarker)) {
            // The marker only supplies the y at which the cards are laid out, so it is read and
            // then hidden.
            rowY_ = marker->getY();
            marker->setVisible(false);
        }
        if (DisplayObject* spare = part->getChildByName(tt::kSpareMarker)) {
            spare->setVisible(false);
        }
        if (TextField* placeholder = part->findTextField(tt::kPlaceholder)) {
            // Everything needed from the placeholder is read before replaceChild takes it out of
            // the part.
            rowSpacing_ = rowY_ - placeholder->getY();
            const QuadRect box = placeholder->getBox();
            auto view = std::make_unique<ScrollView>(box.right - box.left, box.bottom - box.top);
            view->setScrollX(true);
            view->setScrollY(false);
            view->setScrollerByteOption(0);
            view->setExtraOption(1);
            view->addMarginToHeightAgain = true;
            view->setCountLeadingOffset(true);
            view->setScrollerIntOption(tt::kScrollerOption);
            // Ownership moves into the part below, so a plain pointer is kept for later use.
            // scroll_ is set only when the swap succeeds; otherwise it stays null and the cards
            // are laid out without a view.
            ScrollView* shown = view.get();
            const float x = placeholder->getX() + box.left;
            const float y = placeholder->getY() + box.top;
            if (part->replaceChild(placeholder, std::move(view)) != nullptr) {
                shown->setPosition(x, y);
                scroll_ = shown;
            }
        }
        part->setInteractive(true);
        // No entries are passed, so each card gets kNoValue and its value text stays empty.
        layoutTable64Cards(*this, scroll_, rowY_, nullptr, cards_);
    }
    // The panel's own close button, so that whoever asks the panel for it (the back key) finds this one.
    closeButton_ = addLabelledButton(tt::kCloseButton, String(tt::kCloseKey));
    // The strip glides to the card the group stands at: its marker to the strip's middle, where the first
    // card's stands unscrolled.
    for (const std::unique_ptr<Table64Card>& card : cards_) {
        if (card->isCurrent()) {
            if (scroll_ != nullptr) {
                // A card's x plus its markerX is the marker's place in the content: a card at 560
                // with markerX 40 is centred on 600. When no card is current, the strip stays
                // where it is.
                scroll_->scrollCentreTo(card->getX() + card->markerX(), scroll_->getViewHeight() * 0.5f,
                                        scroll_->getScroller().getScale(), tt::kScrollSeconds);
            }
            break;
        }
    }
}

Table64TrackPopup::~Table64TrackPopup() {
    // Must run while scroll_ is still set, since it also empties the view's content.
    clearCards();
    scroll_ = nullptr; // the list part's child, deleted with the clip
    rowY_ = 0.0f;
    rowSpacing_ = 0.0f;
}

void Table64TrackPopup::clearCards() { clearTable64Cards(cards_, scroll_); }

// Drives the animation and the strip itself and does not call the base class's update.
void Table64TrackPopup::update(float dt) {
    updateOpenCloseAnimation(dt);
    if (scroll_ != nullptr) {
        scroll_->setVisible(true);
        scroll_->update(dt);
    }
}

bool showTable64TrackPopup() {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    // The popup is built only once a manager is known to exist, and its ownership passes to the
    // manager with the call.
    return popups->showPopup(std::make_unique<Table64TrackPopup>(), true, true, false);
}

} // namespace ql
