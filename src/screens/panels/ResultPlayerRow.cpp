#include "screens/panels/ResultPlayerRow.h"

#include "screens/panels/CompositePanel.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"

namespace ql {

ResultPlayerRow::ResultPlayerRow(CompositePanel& panel, MovieClip* firstBanner, MovieClip* secondBanner,
                                 int32_t slot, const ResultPlayer& entry, bool losing, const String& namePrefix)
    : panel_(&panel), entry_(entry), losing_(losing) {
    const String name = String::format(namePrefix.c_str(), static_cast<int>(slot));
    mainClip_ = firstBanner != nullptr ? firstBanner->findMovieClipByString(name) : nullptr;
    if (mainClip_ != nullptr) {
        mainClip_->setVisible(true);
    }
    infoClip_ = secondBanner != nullptr ? secondBanner->findMovieClipByString(name) : nullptr;
    if (infoClip_ == nullptr) {
        return;
    }
    infoClip_->setVisible(true);
    infoClip_->setTextFieldText(kNameText, entry_.name);
    // A row past the player's characters shows nothing of it.
    if (entry_.characterCount <= 0) {
        if (mainClip_ != nullptr) {
            mainClip_->setChildVisible(kModelHolder, false);
        }
        infoClip_->setVisible(false);
        return;
    }
    detailsButton_ = panel.findButtonIn(String(kDetailsButton), infoClip_);
    if (detailsButton_ != nullptr) {
        detailsButton_->setVisible(false);
        detailsButton_->setInteractive(false);
    }
    DisplayObject* level = infoClip_->getChildByName(kLevelBox);
    shownBox_ = level != nullptr && level->isVisible() ? level : nullptr;
}

ResultPlayerRow::~ResultPlayerRow() {
    panel_ = nullptr;
    mainClip_ = nullptr;
    infoClip_ = nullptr;
}

void ResultPlayerRow::update(float) {}

void ResultPlayerRow::applyDetailsMode(bool on) {
    if (detailsButton_ == nullptr) {
        return;
    }
    if (on) {
        const bool other = !entry_.isOwn;
        detailsButton_->setVisible(other);
        detailsButton_->setInteractive(other);
        if (other) {
            if (MovieClip* clip = detailsButton_->getOwnerClip()) {
                clip->gotoAndStopAtLabel(detailsSeen_ ? kDetailsSeenLabel : kDetailsLabel);
            }
        }
    } else {
        detailsButton_->setVisible(false);
        detailsButton_->setInteractive(false);
    }
    if (shownBox_ != nullptr) {
        shownBox_->setVisible(!on);
    }
}

} // namespace ql
