#include "screens/home/NameBadge.h"

#include "app/HomeShortcuts.h"
#include "app/HomeMode.h"
#include "app/ResourceCounter.h"
#include "ui/MovieClip.h"

namespace ql {

NameBadge::NameBadge(Button* button, MovieClip* nameHolder, const char* nameField, MovieClip* badge,
                     const char* placeholder)
    : button_(button), name_(nameHolder, String(nameField)), badge_(badge), placeholder_(placeholder) {
    refreshName();
    refreshCount();
}

void NameBadge::refreshName(const HomeMode* home) { name_.refresh(home != nullptr ? home : runningHomeMode()); }

void NameBadge::refreshCount(const HomeMode* home) {
    if (home == nullptr) {
        home = runningHomeMode();
    }
    const int32_t count = trackedResourceCount(home != nullptr ? home->player() : nullptr);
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
