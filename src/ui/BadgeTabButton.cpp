#include "ui/BadgeTabButton.h"

#include <vector>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/ScreenPartClips.h"

namespace ql {

namespace {

std::shared_ptr<ClipFile> badgeTabMakeFile() {
    ClipFileWriter w;
    w.addShape(1, {{-60, -20, 60, 20, 70, 80, 120, 255}});   // tab face, unchecked
    w.addShape(2, {{-60, -20, 60, 20, 230, 190, 70, 255}});  // tab face, checked
    w.addShape(3, {{-14, -12, 14, 12, 200, 60, 60, 255}});   // badge, plain
    w.addShape(4, {{-14, -12, 14, 12, 250, 120, 40, 255}});  // badge, highlighted
    w.addTextField(10, String(), {-55, -10, 55, 10});        // the tab's label
    w.addTextField(11, String(), {-12, -10, 12, 10});        // the count
    w.addTextField(12, String(), {-40, -30, 40, -14});       // the badge's title
    w.addTextField(13, String(), {-40, 14, 40, 30});         // the badge's note
    const std::vector<ClipFileChild> badgeChildren{{3, "bg"}, {4, "bg"}, {11, badge_tab::kCountField},
                                                   {12, badge_tab::kTitleField}, {13, badge_tab::kNoteField}};
    w.addTimelineFrames(20, badgeChildren,
                        {{{{0, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF}, {4, 0xFFFF, 0xFFFF}},
                          String(badge_tab::kPlainLabel)},
                         {{{1, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF}, {4, 0xFFFF, 0xFFFF}},
                          String(badge_tab::kHighlightLabel)}});
    const std::vector<ClipFileChild> tabChildren{{1, "face"}, {2, "face"}, {10, "label"}, {20, badge_tab::kBadgeChild}};
    const uint16_t badgeAt = w.addMatrix(Matrix2x3{1, 0, 0, 1, 50, -18});
    w.addTimelineFrames(21, tabChildren,
                        {{{{0, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}, {3, badgeAt, 0xFFFF}},
                          String(check_button::kUncheckedLabel)},
                         {{{1, 0xFFFF, 0xFFFF}, {2, 0xFFFF, 0xFFFF}, {3, badgeAt, 0xFFFF}},
                          String(check_button::kCheckedLabel)}});
    w.addExport(String(badge_tab::kExport), 21);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(badge_tab::kClipFile)));
}

} // namespace

std::unique_ptr<MovieClip> makeBadgeTabClip() {
    static const std::shared_ptr<ClipFile> file = badgeTabMakeFile();
    return instantiateScreenPart(String(badge_tab::kClipFile), file, badge_tab::kExport);
}

MovieClip* BadgeTabButton::badge() const {
    MovieClip* owner = getOwnerClip();
    DisplayObject* child = owner != nullptr ? owner->getChildByName(badge_tab::kBadgeChild) : nullptr;
    return child != nullptr && child->isMovieClip() ? static_cast<MovieClip*>(child) : nullptr;
}

void BadgeTabButton::setBadgeLayout(float uncheckedX, float checkedX, float scale) {
    uncheckedX_ = uncheckedX;
    checkedX_ = checkedX;
    badgeScale_ = scale;
    placeBadge();
}

void BadgeTabButton::setCount(int count, bool highlight) {
    count_ = count;
    MovieClip* clip = badge();
    if (clip == nullptr) {
        reportError(String("badge tab: the button's clip has no badge"));
        return;
    }
    clip->gotoAndStopAtLabel(highlight ? badge_tab::kHighlightLabel : badge_tab::kPlainLabel);
    showBadge(highlight || count > 0);
    clip->setChildNumber(badge_tab::kCountField, count);
    clip->setTextFieldText(badge_tab::kTitleField, localizedTextOr(badge_tab::kTitleKey, badge_tab::kTitleKey));
    clip->setTextFieldText(badge_tab::kNoteField, localizedTextOr(badge_tab::kNoteKey, badge_tab::kNoteKey));
    MovieClip::layoutTexts(*clip);
}

void BadgeTabButton::showBadge(bool show) {
    MovieClip* clip = badge();
    if (show) {
        badgeState_ = kBadgeShown;
        if (clip != nullptr) {
            clip->setVisible(true);
            clip->setScale(badgeScale_);
        }
    } else if (badgeState_ <= kBadgeNone) {
        badgeState_ = kBadgeHidden;
        if (clip != nullptr) {
            clip->setVisible(false);
        }
    }
}

void BadgeTabButton::placeBadge() {
    if (MovieClip* clip = badge()) {
        clip->setX(isChecked() ? checkedX_ : uncheckedX_);
        if (badgeState_ == kBadgeShown) {
            clip->setScale(badgeScale_); // a frame change of the tab places its children afresh
        }
    }
}

void BadgeTabButton::applyChecked() {
    CheckButton::applyChecked();
    placeBadge();
}

} // namespace ql
