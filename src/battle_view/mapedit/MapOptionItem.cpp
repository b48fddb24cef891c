/*
 * Builds an option's widget from its exported clip and keeps the toggle in step with the editor's
 * option set. The constructor fills in the texts, toggle and picture once; after that a press
 * changes the set and refresh() reads it back. Clip parts that are not found are skipped, leaving
 * the rest usable.
 */
#include "battle_view/mapedit/MapOptionItem.h"

#include "battle_view/view/MapScreenClips.h"
#include "core/LocalizedText.h"
#include "tilemap/MapEditController.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

MapOptionItem::MapOptionItem(int32_t value, MapEditController* editor) : value_(value), editor_(editor) {
    using namespace map_option_item;
    setExportName(String(map_screen_clips::kOptionItemExport));
    setClip(createMapScreenClip(String(map_screen_clips::kOptionItemExport)));
    setInteractive(true);
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    toggleClip_ = clip->findMovieClip(kToggleName);
    if (toggleClip_ != nullptr) {
        if (TextField* on = toggleClip_->findTextField(kOnLabelField)) on->setText(localized(String(kOnLabelKey)));
        if (TextField* off = toggleClip_->findTextField(kOffLabelField)) off->setText(localized(String(kOffLabelKey)));
        toggleClip_->gotoAndStop(0);
    }
    toggle_ = createGameButton(kToggleName);
    refresh();
    if (TextField* text = clip->findTextField(kValueField)) text->setText(String::format(kValueFormat, value));
    if (TextField* text = clip->findTextField(kCaptionField)) text->setText(String::format(kCaptionFormat, value));
    MovieClip* place = clip->findMovieClip(kPicturePlace);
    if (place == nullptr) {
        return;
    }
    const float placeHeight = place->getHeight(); // measured while shown: a hidden clip has no size
    // The placeholder stays hidden even when no picture is found below.
    place->setVisible(false);
    const String pictureExport = String::format(map_screen_clips::kOptionPictureFormat, value);
    if (!mapScreensClipFile().hasExport(pictureExport)) {
        return;
    }
    std::unique_ptr<MovieClip> picture = createMapScreenClip(pictureExport);
    if (picture == nullptr) {
        return;
    }
    const float height = picture->getHeight();
    // Scaled by height alone, keeping the proportions: a picture 160 high in a place 80 high gets
    // scale 0.5. A height of zero leaves the scale as it is.
    if (height > 0.0f && placeHeight > 0.0f) {
        picture->setScale(placeHeight / height);
    }
    picture->setPosition(place->getX(), place->getY());
    picture_ = picture.get();
    if (!addChildToClip(picture_)) {
        // The picture is deleted on this return, so the plain pointer must not be left showing it.
        picture_ = nullptr;
        return;
    }
    ownedPicture_ = std::move(picture);
}

MapOptionItem::~MapOptionItem() {
    // The picture is the clip's child but the item's to delete: off the display list first.
    if (ownedPicture_ != nullptr) {
        ownedPicture_->removeFromParent();
    }
}

void MapOptionItem::refresh() {
    if (value_ < 0) {
        return;
    }
    // Without an editor nothing is chosen and the toggle shows frame 1.
    chosen = editor_ != nullptr && editor_->optionSet().contains(value_);
    if (toggleClip_ != nullptr) {
        toggleClip_->gotoAndStop(chosen ? 0 : 1);
    }
}

void MapOptionItem::onButtonPressed(Button& button) {
    if (&button != toggle_ || editor_ == nullptr || value_ < 0) {
        return;
    }
    // Only a real change of the set marks the map dirty. The toggle is then redrawn from the set
    // itself, so a refused change leaves it correct.
    const bool changed = chosen ? editor_->removeOptionId(value_) : editor_->addOptionId(value_);
    if (changed) {
        editor_->markDirty();
    }
    refresh();
}

} // namespace ql
