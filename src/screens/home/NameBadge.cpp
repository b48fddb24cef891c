/*
 * Keeps the player's name, a holds-any label and a row's icon current on the home bar. The
 * constructor shows the name and the label; the icon appears only once rebuildIcon is called. Each
 * refresh uses the home it is given or else the running one. The icon is the only display object
 * owned here.
 */
#include "screens/home/NameBadge.h"

#include "app/HomeShortcuts.h"
#include "app/HomeMode.h"
#include "app/ResourceCounter.h"
#include "home/HomeContext.h"
#include "ui/Button.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"

namespace ql {

NameBadge::NameBadge(Button* button, MovieClip* nameHolder, const char* nameField, MovieClip* badge,
                     const char* placeholder)
    : button_(button), name_(nameHolder, String(nameField)), badge_(badge), placeholder_(placeholder) {
    refreshName();
    refreshCount();
}

NameBadge::~NameBadge() {
    // The icon hangs in the button's clip, so it is taken out of that clip before the member frees
    // it.
    if (icon_ != nullptr) {
        icon_->removeFromParent();
    }
}

void NameBadge::rebuildIcon(const HomeMode* home) {
    // The old icon goes before the checks below, so an early return leaves the button without an
    // icon instead of with an outdated one.
    if (icon_ != nullptr) {
        icon_->removeFromParent();
        icon_.reset();
    }
    if (home == nullptr) {
        home = runningHomeMode();
    }
    MovieClip* clip = button_ != nullptr ? button_->clip() : nullptr;
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const GameData* row = context != nullptr ? context->getRowAt(2) : nullptr;
    if (clip == nullptr || row == nullptr) {
        return;
    }
    constexpr int kTakePlaceholderScale = 2;
    icon_ = DataClipSlot::forRow(row);
    icon_->placeAtPlaceholder(clip, String(kIconPlaceholder), kTakePlaceholderScale, 0);
    if (auto* placeholder = dynamic_cast<MovieClip*>(clip->getChildByName(kIconPlaceholder))) {
        if (DisplayObject* sample = placeholder->getChildByName(kIconSample)) {
            sample->setVisible(false);
        }
    }
}

void NameBadge::refreshName(const HomeMode* home) { name_.refresh(home != nullptr ? home : runningHomeMode()); }

void NameBadge::refreshCount(const HomeMode* home) {
    if (home == nullptr) {
        home = runningHomeMode();
    }
    const int32_t count = trackedResourceCount(home != nullptr ? home->player() : nullptr);
    // The count starts at -1, so a first count of 0 still gets through and sets the "none" label.
    // Without a badge clip the stored count stays unchanged.
    if (count == shownCount_ || badge_ == nullptr) {
        return;
    }
    badge_->gotoAndStopAtLabel(count < 1 ? kNoneLabel : kSomeLabel);
    if (placeholder_ != nullptr) {
        if (DisplayObject* sample = badge_->getChildByName(placeholder_)) {
            sample->setVisible(false);
        }
    }
    shownCount_ = count;
}

} // namespace ql
