/*
 * Builds two ready-made clips from exported parts: a countdown that is handed to a bubble, and an
 * announcement that is handed to the caller. Both stop with null when the part cannot be made,
 * before anything is shown or played. The texts are set after the clip exists, and their placement
 * comes from the fields' own boxes.
 */
#include "ui/ScreenWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/StringBuilder.h"
#include "data/rows/Table01Data.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScreenTextHelpers.h"
#include "ui/TextField.h"
#include "ui/TransientPopup.h"

namespace ql {

MovieClip* showCountdownBubble(TransientPopup& bubble, int target, int current) {
    registerPopupParts();
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(String(Popup::kPopupClipFile), String(countdown_bubble::kExport));
    if (clip == nullptr) {
        return nullptr;
    }
    setUpPopupFields(*clip);
    // The difference as it is (a target already passed shows below zero), kept within an int.
    const int64_t difference = std::clamp<int64_t>(static_cast<int64_t>(target) - current, INT32_MIN, INT32_MAX);
    const String text = popupPartsText(countdown_bubble::kKey, countdown_bubble::kText)
                            .replace(String(countdown_bubble::kToken),
                                     formatNumber(static_cast<int>(difference), languageGroupsDigits()));
    if (TextField* field = setClipFieldText(clip.get(), countdown_bubble::kField, String())) {
        field->setLayoutOption(1);
        field->setText(text);
        // Measured once the text is in place, since the width is that of the current text. The box
        // only grows: a shorter text leaves both its width and the field's position alone.
        const float width = field->measureTextWidth();
        if (width > field->getBoxWidth()) {
            field->setBoxWidth(width);
            field->setPosition(field->getX() - width * 0.5f, field->getY());
        }
    }
    // The bubble takes ownership here and the local pointer becomes empty, so the result has to
    // come from addListItem. The cast relies on it returning the clip it was given.
    return static_cast<MovieClip*>(bubble.addListItem(std::move(clip)));
}

std::unique_ptr<MovieClip> showAnnouncement(const String& fileName, const std::function<void(const String&)>& playSound) {
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(fileName, String(announcement::kExport));
    if (clip == nullptr) {
        return nullptr;
    }
    // The last frame is count - 1, so 30 frames play 0 to 29; a count of 0 still gives the valid
    // range 0 to 0.
    clip->playRangeOnce(0, std::max(clip->getFrameCount() - 1, 0));
    if (playSound) {
        playSound(String(announcement::kSound));
    }
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    if (TextField* top = clip->findTextField(announcement::kTopField)) {
        top->setAlignFlags(announcement::kTopAlignFlags);
        top->setText(String());
        // Subtracting the box's left and top places its edges, not the field's origin. With a
        // usable width of 960, a box 301 wide and left at 2, x is floor(329.5) - 2 = 327, which
        // puts the left edge on the whole pixel 329.
        top->setPosition(std::floor((width - top->getBoxWidth()) * 0.5f) - top->getBox().left, -top->getBox().top);
    }
    if (TextField* bottom = clip->findTextField(announcement::kBottomField)) {
        bottom->setAlignCode(announcement::kBottomAlignCode);
        bottom->setText(String());
        bottom->setPosition(std::floor((width - bottom->getBoxWidth()) * 0.5f) - bottom->getBox().left,
                            height - bottom->getBox().bottom);
    }
    return clip;
}

} // namespace ql
