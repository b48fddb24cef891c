/*
 * Shows the popup and decides, at the press of its main button, between two notices. The count and
 * limit come from a callback at that moment, so they are as fresh as the press. Whichever notice
 * goes up, it is given to the manager before this popup closes itself.
 */
#include "ui/LimitPopup.h"

#include <cmath>

#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

namespace ql {

namespace {

String limitPopupExport() {
    // Runs while the base class's arguments are built, which is the last moment before Popup looks
    // for the export.
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(limit_popup::kExport);
}

} // namespace

String LimitPopup::noticeText(const LimitState& state) {
    return popupPartsText(limit_popup::kNoticeKey, limit_popup::kNoticeText)
        .replace(String("%1"), String::format("%d", state.count))
        .replace(String("%2"), String::format("%d", state.limit));
}

LimitPopup::LimitPopup(PopupManager* manager, std::function<LimitState()> state, std::function<void(Popup&)> handOn)
    : Popup(kDefaultKind, limitPopupExport()), manager_(manager), state_(std::move(state)), handOn_(std::move(handOn)) {
    if (getClip() == nullptr) {
        // main_ stays null here, so onButtonPressed takes its closing branch for whatever button
        // it gets.
        return;
    }
    centrePopupOfParts(*this);
    main_ = addButtonWithId(limit_popup::kMainButton, 0);
    addButtonWithId("cancel_btn", 0);
    setSize(360.0f, 200.0f);
}

LimitPopup::~LimitPopup() = default;

bool LimitPopup::onTouchEnd(const TouchEvent& event) {
    if (manager_ != nullptr) {
        manager_->refreshTopPopupOnly(); // the transient popup goes first
    }
    return Popup::onTouchEnd(event);
}

void LimitPopup::onButtonPressed(Button& button) {
    if (!isOpenOrIdle()) {
        return; // a closing popup acts once
    }
    if (&button != main_ || manager_ == nullptr) {
        close();
        return;
    }
    // Without a callback both numbers are 0, which counts as no limit and leads to the widget
    // branch, as does 5 of 5; 3 of 5 gives the limit notice.
    const LimitState state = state_ ? state_() : LimitState();
    if (state.limit > 0 && state.count < state.limit) {
        manager_->showPopup(std::make_unique<TextPopup>(limit_popup::kNoticeKind, noticeText(state)));
    } else {
        auto notice = std::make_unique<TextPopup>(limit_popup::kNoticeWidgetKind,
                                                  popupPartsText(limit_popup::kWidgetKey, limit_popup::kWidgetText));
        float width = 0, height = 0;
        PopupManager::usableScreen(width, height);
        notice->setPosition(std::floor(width * 0.5f), notice->getY());
        manager_->showPopup(std::move(notice));
        if (Popup* target = manager_->findPopupByType(limit_popup::kTargetKind); target != nullptr && handOn_) {
            handOn_(*target);
        }
    }
    close();
}

} // namespace ql
