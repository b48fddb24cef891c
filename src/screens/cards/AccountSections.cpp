/*
 * Makes the parts of the account pages: a text box collapsed to its margin, a section for the
 * stored code and a page around a content widget. In the code section, build copies the code and
 * finds the widgets, refresh shows the matching state, and press opens a popup without touching
 * the code itself. Setting a new code only stores it, so refresh must follow for it to show.
 */
#include "screens/cards/AccountSections.h"

#include <utility>

#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "home/HomeContext.h"
#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace as = account_sections;

namespace {

void setShown(DisplayObject* object, bool shown) {
    if (object != nullptr) {
        object->setVisible(shown);
    }
}

void setLocalizedText(MovieClip* clip, const char* field, const char* key) {
    if (TextField* text = clip != nullptr ? clip->findTextField(field) : nullptr) {
        text->setText(localized(String(key)));
    }
}

// Takes the popup over: without a popup manager it is simply destroyed on return.
void showForced(std::unique_ptr<Popup> popup) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups != nullptr && popup != nullptr) {
        popups->showPopup(std::move(popup), false, true);
    }
}

} // namespace

ExpandableTextBox::ExpandableTextBox(bool shortVariant)
    : ScalableWidget(String(as::kClipFile), String(shortVariant ? as::kShortBoxExport : as::kBoxExport)) {
    MovieClip* clip = getClip();
    if (clip != nullptr) {
        box_ = clip->findMovieClip(as::kBox);
        text_ = clip->findTextField(as::kText);
        marker_ = clip->getChildByName(as::kMarker);
    }
    if (box_ != nullptr) {
        // For a box 120 high with a text box of 90 the margin is 30, and the box shrinks to 30; a
        // text 50 high would then need a box of 80. Without a text the margin is the full height
        // and the box keeps its size.
        margin_ = box_->getHeight() - (text_ != nullptr ? text_->getBoxHeight() : 0.0f);
        box_->setHeight(margin_);
    }
    setVisible(false);
}

CodeSection::~CodeSection() = default;

void CodeSection::build(IButtonListener* listener, ScalableWidget& owner) {
    listener_ = listener;
    // Without a home context the code already held is kept.
    if (const HomeContext* context = currentHomeContext()) {
        code_ = context->getStoredCode();
    }
    clip_ = owner.getClip();
    if (clip_ == nullptr) {
        return;
    }
    // A child that is not a GameButton gives null here and is treated as absent from then on.
    enter_ = dynamic_cast<GameButton*>(owner.createButton(as::kEnterButton, true));
    clear_ = dynamic_cast<GameButton*>(owner.createButton(as::kClearButton, true));
    if (clear_ != nullptr) {
        clear_->setText(localized(String(as::kClearKey)));
    }
    for (GameButton* button : {enter_, clear_}) {
        if (button != nullptr) {
            button->setListener(listener_);
        }
    }
    codeText_ = clip_->findTextField(as::kCodeText);
    setLocalizedText(clip_, as::kCodeTitle, as::kCodeTitleKey);
    refresh();
}

// Can be called at any time, also before build, since each widget is checked. With an empty code
// the old text stays in the hidden code field and is overwritten when a code is next shown.
void CodeSection::refresh() {
    const bool hasCode = !code_.isEmpty();
    if (enter_ != nullptr) {
        enter_->setText(localized(String(hasCode ? as::kChangeKey : as::kEnterKey)));
    }
    setShown(clear_, hasCode);
    setShown(codeText_, hasCode);
    if (hasCode && codeText_ != nullptr) {
        codeText_->setText(code_);
    }
    setShown(clip_ != nullptr ? clip_->getChildByName(as::kCodeLabel) : nullptr, hasCode);
    setShown(clip_ != nullptr ? clip_->getChildByName(as::kCodeHint) : nullptr, !hasCode);
}

void CodeSection::update(float dt) {
    if (pending_ != nullptr && pending_->finished(dt)) {
        pending_.reset();
    }
}

// True means the button was one of the section's own, even if no popup could be shown.
bool CodeSection::press(Button& button) {
    if (enter_ != nullptr && &button == enter_) {
        showForced(PopupKindRegistry::instance().create(as::kCodeEntryKind));
        return true;
    }
    if (clear_ != nullptr && &button == clear_) {
        showForced(createSystemMessagePanel(as::kClearDialogMode));
        return true;
    }
    return false;
}

// The page owns the content through content_; the child link is a raw pointer beside it.
HostedContentPage::HostedContentPage(std::unique_ptr<ScalableWidget> content)
    : TabPage(kPageId), content_(std::move(content)) {
    if (content_ != nullptr) {
        addChild(content_.get());
    }
}

HostedContentPage::~HostedContentPage() {
    // Detached before content_ frees it, so the base class is not left with a deleted child.
    if (content_ != nullptr && content_->getParent() == this) {
        removeChild(content_.get());
    }
}

// The touch counts as handled even when no home is running.
bool HostedContentPage::onTouchEnd(const TouchEvent&) {
    if (HomeMode* home = runningHomeMode()) {
        home->refreshHomeScreen(0, this);
    }
    return true;
}

void HostedContentPage::update(float dt) {
    if (content_ != nullptr) {
        content_->update(dt);
    }
}

void HostedContentPage::writeTitle(TextField* title) {
    if (title != nullptr) {
        title->setText(localized(String(as::kHostedTitleKey)));
    }
}

} // namespace ql
