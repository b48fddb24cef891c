/*
 * Shows a list of texts page by page on one clip, and builds a plain message panel from the shared
 * popup parts. In the story popup, showPage fits a text, starts the turn and sets wait_; update
 * runs the wait down and notes whether the turn has ended; onTouchEnd reads both to decide between
 * the next page, closing and doing nothing.
 */
#include "ui/StoryPopup.h"

#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

String storyPopupExport(const char* name) {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(name);
}

} // namespace

StoryPopup::StoryPopup(std::vector<String> texts)
    : Popup(kDefaultKind, storyPopupExport(story_popup::kExport)), texts_(std::move(texts)) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    field_ = clip->findTextField(story_popup::kTextField);
    if (field_ != nullptr) {
        fieldY_ = field_->getY();
    }
    clip->gotoAndStop(0);
    if (!texts_.empty()) {
        showPage(); // the first text at once
    }
    setSize(360.0f, 200.0f);
}

StoryPopup::~StoryPopup() = default;

void StoryPopup::update(float dt) {
    // The wait runs on below zero; onTouchEnd only asks whether it is at or under zero.
    wait_ -= dt;
    if (MovieClip* clip = getClip()) {
        atTurnEnd_ = clip->getCurrentFrame() == clip->getFrameIndexByLabel(story_popup::kTurnEnd);
    }
    Popup::update(dt);
}

void StoryPopup::showPage() {
    // page_ must be a valid index here: the constructor calls only with texts present, and
    // onTouchEnd checks the next index before it steps.
    const String& text = texts_[static_cast<size_t>(page_)];
    if (field_ != nullptr) {
        field_->setTextFitted(text);
        // From where the field was made: pages do not drift.
        field_->setPosition(field_->getX(), fieldY_ + story_popup::kTextDrop - field_->measureTextHeight() * 0.5f);
    }
    if (MovieClip* clip = getClip()) {
        clip->playForwardRange(clip->getFrameIndexByLabel(story_popup::kTurnStart),
                               clip->getFrameIndexByLabel(story_popup::kTurnEnd));
    }
    wait_ = story_popup::kPageWait;
}

bool StoryPopup::onTouchEnd(const TouchEvent& event) {
    if (wait_ <= 0.0f && isOpenOrIdle()) {
        // With three texts, page_ goes 0, 1, 2 and then the closing branch is reached. Without
        // texts, 1 < 0 fails at once, so the first touch may already close.
        if (page_ + 1 < static_cast<int>(texts_.size())) {
            ++page_;
            showPage();
        } else if (atTurnEnd_) {
            close();
        }
    }
    return Popup::onTouchEnd(event);
}

SimpleDialogPanel::SimpleDialogPanel(const String& title, const String& message)
    : Popup(kDefaultKind, storyPopupExport(popup_parts::kQuestionExport)) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    hideUnusedQuestionButtons(*this, false);
    setPopupTexts(*this, title, message);
    setSize(360.0f, 200.0f);
}

SimpleDialogPanel::~SimpleDialogPanel() = default;

void SimpleDialogPanel::onButtonPressed(Button& button) {
    if (&button == closeButton() && isOpenOrIdle()) {
        close(); // nothing more happens on close
    }
}

} // namespace ql
