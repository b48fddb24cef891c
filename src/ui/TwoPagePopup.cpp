/*
 * Moves a popup through two pages with one piece of state, page_: showPage makes one page part
 * visible and update moves the state on. Page 0 lasts as long as the model's transition; once that
 * is gone, the next update shows page 1, and page 1 closes when the model has finished. The page
 * buttons take the same steps early through showPage and close. A touch during the transition
 * raises skip_, which update acts on.
 */
#include "ui/TwoPagePopup.h"

#include "core/Log.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/UiEvents.h"

namespace ql {

namespace {

// Evaluated as an argument of the Popup constructor, so the parts are registered before the base
// class receives the export name.
String twoPagePopupExport() {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->removeFlyingItems(-1); // nothing flies over the pages
    }
    registerPopupParts();
    return String(two_page_popup::kExport);
}

} // namespace

String TwoPagePopup::pageName(int page) {
    if (page != 0 && page != 1) {
        reportError(String::format("the two-page popup has no page %d", page));
        return String();
    }
    return String::format("page_%d", page);
}

TwoPagePopup::TwoPagePopup(TwoPageModel* model) : Popup(two_page_popup::kKind, twoPagePopupExport()), model_(model) {
    if (model_ == nullptr) {
        reportError("a two-page popup without a model");
    }
    MovieClip* clip = getClip();
    // Without a clip page_ stays -1, so update neither turns a page nor closes the popup.
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    for (int page = 0; page < 2; ++page) {
        DisplayObject* part = clip->getChildByName(pageName(page).c_str());
        if (part == nullptr || !part->isMovieClip()) {
            warningLog(String::format("the two-page popup has no part for page %d", page).c_str());
            continue;
        }
        pages_[page] = static_cast<MovieClip*>(part);
        pages_[page]->gotoAndStop(0);
        pages_[page]->setVisible(false);
        // Page 0 gives next = 1, so its button shows page 1; page 1 gives next = 2, which is no
        // page, so its button closes.
        const int next = page + 1;
        buttons_[page] = addButtonWithCallback(
            two_page_popup::kPageButton, [this, next] { next < 2 ? showPage(next, false) : close(); }, pages_[page]);
        setPopupButtonLabel(buttons_[page], two_page_popup::kLabelField,
                            popupPartsText(two_page_popup::kPageLabelKeys[page], two_page_popup::kPageLabelTexts[page]));
    }
    if (pages_[0] != nullptr && pages_[0]->getChildByName(two_page_popup::kExtraButton) != nullptr) {
        extra_ = addButtonWithCallback(two_page_popup::kExtraButton, [this] { close(); }, pages_[0]);
        if (extra_ != nullptr) {
            extra_->setName(String(two_page_popup::kExtraButton));
            setPopupButtonLabel(extra_, "cancel_label", popupPartsText(two_page_popup::kExtraLabelKey, "Skip"));
        }
    }
    setSize(360.0f, 200.0f);
    showPage(0, true);
}

TwoPagePopup::~TwoPagePopup() = default;

void TwoPagePopup::showPage(int page, bool force) {
    if (page == page_) {
        debugLog(String::format("the two-page popup shows page %d already", page).c_str());
        if (!force) {
            return;
        }
    }
    if (page != 0 && page != 1) {
        reportError(String::format("the two-page popup has no page %d", page));
        return;
    }
    // A running transition is finished before it is dropped, and its skip request is cleared so
    // that it cannot cut short the transition started below.
    if (transition_ != nullptr) {
        transition_->finish();
        transition_.reset();
    }
    skip_ = false;
    for (int i = 0; i < 2; ++i) {
        if (pages_[i] != nullptr) {
            pages_[i]->setVisible(i == page);
        }
    }
    startTransition(page);
    page_ = page;
}

// Without a model, or when the model makes no transition, transition_ stays empty and the next
// update turns from page 0 to page 1.
void TwoPagePopup::startTransition(int page) {
    if (page == 0 && model_ != nullptr && getClip() != nullptr) {
        transition_ = model_->makeTransition(*getClip());
    }
}

// The flag is raised before the base handler runs, so a showPage reached from that handler clears
// it again.
bool TwoPagePopup::onTouchEnd(const TouchEvent& event) {
    if (transition_ != nullptr) {
        skip_ = true;
    }
    return Popup::onTouchEnd(event);
}

void TwoPagePopup::update(float dt) {
    Popup::update(dt);
    if (model_ != nullptr) {
        model_->update(dt);
    }
    if (transition_ != nullptr) {
        bool ended = false;
        if (skip_) {
            transition_->finish();
            ended = true;
        } else {
            ended = transition_->advance(dt);
        }
        if (ended) {
            transition_.reset();
            skip_ = false;
        }
        // The frame that ends the transition stops here; page 1 appears with the next update.
        return;
    }
    if (page_ == 0) {
        showPage(1, false);
    } else if (page_ == 1 && model_ != nullptr && model_->finished() && !closing_ && !isClosing() && !isClosed()) {
        // Set first, so that a model which stays finished asks for the close only once.
        closing_ = true;
        close();
    }
}

} // namespace ql
