/*
 * Runs the shared text and clip helpers on a real question popup and prints what each left behind.
 * The steps share that popup and partly the same fields, so each result is copied out before the
 * next step overwrites it or the clip swap deletes it. After the popup is closed, two separate
 * checks follow: an image slot stepped by hand through its loading and fade, and the grade sound
 * of the character row used for the amount.
 */
#include "main/HomeTourTextSupport.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/GradeSound.h"
#include "app/HomeMode.h"
#include "app/SoundManager.h"
#include "home/CharacterOrder.h"
#include "app/RowTextSupport.h"
#include "data/DataTables.h"
#include "home/PlayerState.h"
#include "main/HomeTourPopup.h"
#include "ui/ClipSlot.h"
#include "ui/CrossfadeImage.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextClipSupport.h"
#include "ui/TextField.h"

namespace {

void textSupportLine(double seconds, const char* format, auto... values) {
    std::printf("[%7.3f] home popups: ", seconds);
    std::printf(format, values...);
    std::printf("\n");
    std::fflush(stdout);
}

// A missing field reads as an empty text, so the two look alike in the printed line.
std::string textSupportText(const ql::Popup& popup, const char* name) {
    const ql::TextField* field = ql::findPopupField(popup, name);
    return field != nullptr ? field->getText().c_str() : "";
}

// Counts the marked text fields below an object, going down through sprites. A sprite with two
// marked fields and a nested sprite holding one more gives 3; null and other kinds of object give
// 0.
int textSupportMarked(const ql::DisplayObject* object) {
    if (object == nullptr) {
        return 0;
    }
    if (object->isTextField()) {
        return static_cast<const ql::TextField*>(object)->isModelText() ? 1 : 0;
    }
    int marked = 0;
    if (object->isSprite()) {
        const auto* sprite = static_cast<const ql::Sprite*>(object);
        for (int i = 0; i < sprite->getNumChildren(); ++i) {
            marked += textSupportMarked(sprite->getChildAt(i));
        }
    }
    return marked;
}

} // namespace

void runHomeTourTextSupport(ql::HomeMode& home, double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    if (popups == nullptr) {
        return;
    }
    ql::Popup* popup = openHomeTourPopup(
        std::make_unique<ql::Popup>(ql::popup_parts::kQuestionKind, ql::String(ql::popup_parts::kQuestionExport)));
    if (popup == nullptr) {
        textSupportLine(seconds, "text support: popup not opened");
        return;
    }
    ql::centrePopupOfParts(*popup);
    ql::MovieClip* clip = popup->getClip();
    ql::setWidgetText(popup->content(), "title", ql::indexDisplayName(0));
    // Copied now because the player's name is written into the same "title" field further down.
    const std::string title = textSupportText(*popup, "title");
    ql::TextField* message = ql::findPopupField(*popup, "message");
    float moved = 0.0f;
    float textHeight = 0.0f;
    if (message != nullptr) {
        message->setText(ql::indexDisplayName(7));
        textHeight = message->measureTextHeight();
        // The position before aligning is kept so that the shift can be printed: from y 40 to y 65
        // it reads 25.
        const float y = message->getY();
        ql::alignTextToBottom(message);
        moved = message->getY() - y;
    }
    // The amount on the ok label: one more than the player holds of the first character row is red.
    const ql::GameData* row = ql::DataTables::getRow(16, 0);
    // Without a player the count is 0, so the label asks for 1. With 4 held it asks for 5, one
    // more than can be paid.
    const int32_t held = home.player() != nullptr ? home.player()->getCount(row) : 0;
    ql::TextField* amount = ql::findPopupField(*popup, "ok_label");
    bool red = false;
    if (amount != nullptr) {
        ql::setAffordableCountText(amount, held + 1, 0xFF20C040, row, nullptr, home.player());
        // Components are floats, hence the tolerances. The normal colour passed in, 0xFF20C040,
        // has no zero byte, so it cannot be taken for pure red.
        red = std::fabs(amount->getTextColour()[1]) < 1e-6f && amount->getTextColour()[0] > 0.99f;
    }
    // Bound to the content's inner clip; refresh then replaces the index name in "title" with the
    // player's.
    ql::PlayerInfoField name(popup->content() != nullptr ? popup->content()->getClip() : nullptr, ql::String("title"));
    name.refresh(&home);
    const std::string shownName = textSupportText(*popup, "title");
    // The info button's place shows the fallback clip, whose hit-area field gives it a hit rectangle.
    ql::ClipSlot* slot = ql::loadRowClipSlot(nullptr, *clip, ql::String("info_btn"), true, false);
    ql::MovieClip* fallback = slot != nullptr ? slot->getClip() : nullptr;
    ql::setHitRectFromNamedField(fallback);
    ql::MovieClip* inner = popup->content() != nullptr ? popup->content()->getClip() : nullptr;
    ql::markModelTextFieldsRecursive(inner);
    // This counts all marked fields in the clip, including any that were marked before the call
    // above.
    const int marked = textSupportMarked(inner);
    // What the old clip shows is read now: the swap below deletes it with its fields and slots.
    const std::string messageText = message != nullptr ? message->getText().c_str() : "";
    const float messageBox = message != nullptr ? message->getBoxHeight() : 0.0f;
    const std::string fallbackName = fallback != nullptr ? fallback->getExportName().c_str() : "none";
    const bool fallbackHit = fallback != nullptr && fallback->hasHitRect();
    // Cleared so that nothing after the swap can reach into the deleted clip through these
    // pointers.
    message = nullptr;
    fallback = nullptr;
    // The popup's clip swapped for the titled popup's; its mark stops at the marked frame (entry kind 8).
    const bool swapped = ql::loadPopupClip(*popup, ql::String(ql::Popup::kPopupClipFile), ql::String("titled_popup"));
    // Looked for in the new clip, and just when the swap worked; without a mark the frame is
    // printed as -1.
    ql::MovieClip* mark = swapped && popup->getClip() != nullptr ? popup->getClip()->findMovieClip("mark") : nullptr;
    ql::showClipForRowKind(8, mark);
    textSupportLine(seconds,
                    "text support: title \"%s\" then the player's \"%s\", message \"%s\" (%.0f high in a box of %.0f) moved down %.0f, amount %d %s, "
                    "fallback %s (hit area %s), %d model text(s) marked; clip swapped %s, mark at frame %d",
                    title.c_str(), shownName.c_str(), messageText.c_str(), static_cast<double>(textHeight),
                    static_cast<double>(messageBox), static_cast<double>(moved), held + 1, red ? "red" : "in its colour",
                    fallbackName.c_str(), fallbackHit ? "set" : "none", marked, swapped ? "yes" : "no",
                    mark != nullptr ? mark->getCurrentFrame() : -1);
    popup->close();
    // An image slot over the home: the fallback clip until the texture file is found (after two frames), then
    // the image fades in.
    {
        ql::CrossfadeImage slot(ql::instantiatePopupPart(ql::text_clip_support::kFallbackExport),
                                ql::String("textures/hero.png"), 2);
        popups->addChild(&slot);
        int placeholderFrames = 0;
        float faded = 0.0f;
        // Idle alone does not end the loop, since the slot must also have its image. If the
        // texture does not turn up, the loop gives up after 60 frames, which is two seconds.
        for (int frame = 0; frame < 60 && (slot.state() != ql::CrossfadeImage::kIdle || slot.image() == nullptr); ++frame) {
            // The placeholder is counted before the update and the image after it, so the frame
            // that swaps them can count for both. An image present after 12 updates gives 0.40 s.
            placeholderFrames += slot.placeholder() != nullptr ? 1 : 0;
            slot.update(1.0f / 30.0f);
            faded += slot.image() != nullptr ? 1.0f / 30.0f : 0.0f;
        }
        textSupportLine(seconds, "crossfade image: placeholder for %d frame(s), image %s at alpha %.1f after %.2f s",
                        placeholderFrames, slot.image() != nullptr ? "shown" : "missing",
                        static_cast<double>(slot.image() != nullptr ? slot.image()->getAlpha() : 0.0f),
                        static_cast<double>(faded));
        // The slot is a local of this block, so it must leave the popup manager's children before
        // the block ends.
        popups->removeChild(&slot);
    }
    // The grade sound of the same character row.
    const ql::SoundManager& sounds = ql::SoundManager::instance();
    // Taken before playing, because a rise in the count is what tells a new sound from one already
    // playing.
    const int64_t before = sounds.playCount();
    const bool played = ql::playGradeSound(row, 1.0f);
    const int grade = row != nullptr ? ql::getItemClass(row) : -1;
    // The name is that of the newest playing sound if the count rose and it has a row. Otherwise
    // the name belonging to the grade is printed, or "no sound" if there is none; a missing row
    // gives grade -1.
    textSupportLine(seconds, "grade sound of %s: grade %d, %s (%s)", row != nullptr ? row->getNameString().c_str() : "none",
                    grade, played ? "played" : "not played",
                    sounds.playCount() > before && !sounds.playing().empty() && sounds.playing().back().row != nullptr
                        ? sounds.playing().back().row->getNameString().c_str()
                        : (ql::gradeSoundName(grade) != nullptr ? ql::gradeSoundName(grade) : "no sound"));
}
