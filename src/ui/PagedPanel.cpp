/*
 * Builds a row of tab buttons plus one action button and keeps a single page object, made on
 * demand through the controller. A tab press goes from onButtonPressed to selectPage, which takes
 * the held object from pageObject or has makePageObject put a new one in its place. shown_ is a
 * bare pointer to an object owned by held_, so makePageObject and update clear it before they drop
 * that object.
 */
#include "ui/PagedPanel.h"

#include <utility>

#include "core/Log.h"
#include "ui/Button.h"
#include "ui/ClipSoundCues.h"

namespace ql {

PagedPanel::PagedPanel(int kind, PageController controller, int pageCount)
    : Popup(kind), controller_(std::move(controller)), cues_(std::make_unique<ClipSoundCues>(getClip())) {
    const int tabs = pageCount < 1 ? 1 : pageCount;
    // Runs one past the tab count, and the extra button becomes the action: with pageCount 2,
    // buttons 0 and 1 are tabs and the third is action 0. A count of 0 gives one tab.
    for (int i = 0; i <= tabs; ++i) {
        auto button = std::make_unique<Button>();
        button->setListener(this);
        addChild(button.get());
        (i < tabs ? tabs_ : actions_).push_back(button.get());
        owned_.push_back(std::move(button));
    }
}

PagedPanel::~PagedPanel() {
    if (held_ != nullptr) {
        removeChild(held_.get());
    }
    for (const std::unique_ptr<Button>& button : owned_) {
        removeChild(button.get());
    }
}

DisplayObject* PagedPanel::pageObject(int page) {
    if (page == heldPage_ && held_ != nullptr) {
        return held_.get();
    }
    DisplayObject* made = nullptr;
    return makePageObject(page, &made, nullptr) ? made : nullptr;
}

bool PagedPanel::selectPage(int page) {
    DisplayObject* object = pageObject(page);
    if (object == nullptr) {
        return false;
    }
    if (shown_ != nullptr && shown_ != object) {
        shown_->setVisible(false);
        shown_->setInteractive(false);
    }
    object->setVisible(true);
    object->setInteractive(true);
    shown_ = object;
    selected_ = page;
    return true;
}

bool PagedPanel::makePageObject(int page, DisplayObject** out, std::function<void()>* select) {
    // Made before the old page is touched, so a failure leaves held_, heldPage_ and shown_ as they
    // were.
    std::unique_ptr<DisplayObject> made = createPage(controller_, page);
    if (made == nullptr) {
        if (out != nullptr) {
            *out = nullptr;
        }
        return false;
    }
    if (held_ != nullptr) {
        if (shown_ == held_.get()) {
            shown_ = nullptr;
        }
        removeChild(held_.get());
    }
    held_ = std::move(made);
    heldPage_ = page;
    held_->setVisible(false); // shown once selected
    addChild(held_.get());
    if (out != nullptr) {
        *out = held_.get();
    }
    if (select != nullptr) {
        *select = [this, page] { selectPage(page); };
    }
    return true;
}

bool PagedPanel::setCurrentPage(int index, bool fromTabs) {
    const std::vector<Button*>& list = fromTabs ? tabs_ : actions_;
    if (index < 0 || index >= static_cast<int>(list.size())) {
        reportError(String::format("a paged panel has no %s button %d", fromTabs ? "tab" : "action", index));
        return false;
    }
    Button* chosen = list[static_cast<size_t>(index)];
    // Setting the same button again succeeds; a different one is refused, so the first choice
    // stands.
    if (current_ != nullptr && current_ != chosen) {
        reportError(String::format("a paged panel's current page is already set (kind %d)", getPopupKind()));
        return false;
    }
    current_ = chosen;
    return true;
}

void PagedPanel::update(float dt) {
    Popup::update(dt);
    if (getPopupKind() != paged_panel::kDetailKind) {
        return;
    }
    cues_->update();
    // A finished page leaves selected_ unchanged but sets heldPage_ to -1, so pressing the same
    // tab again makes a fresh object.
    if (const auto* transient = dynamic_cast<const TransientPage*>(held_.get()); transient != nullptr && transient->pageDone()) {
        if (shown_ == held_.get()) {
            shown_ = nullptr;
        }
        removeChild(held_.get());
        held_.reset();
        heldPage_ = -1;
    }
}

void PagedPanel::onButtonPressed(Button& button) {
    for (size_t i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i] == &button) {
            selectPage(static_cast<int>(i));
            return;
        }
    }
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i] == &button) {
            onActionButton(&button, static_cast<int>(i));
            return;
        }
    }
    Popup::onButtonPressed(button);
}

void PagedPanel::onActionButton(Button*, int id) {
    if (id == paged_panel::kCloseActionId) {
        close();
    }
}

} // namespace ql
