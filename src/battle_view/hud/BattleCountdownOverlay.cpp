/*
 * Builds a small clip file in memory and, from its exports, the start overlay of a battle. The
 * constructor picks a card by game mode, fills it, starts the sparks and the sound, then moves the
 * count-down part out of the card so that the two can be shown separately. After that,
 * showSecondsLeft drives the count-down from the time it is given. The clip file is shared and
 * built once, while each overlay owns its own clips. Part names come from the countdown_overlay
 * constants, used both when building the clips and when looking them up, so the two sides must
 * stay in step.
 */
#include "battle_view/hud/BattleCountdownOverlay.h"

#include <cmath>
#include <vector>

#include "app/SoundManager.h"
#include "battle_view/hud/BattleHud.h"
#include "core/Log.h"
#include "data/LanguageSelection.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table07Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PartsAnimator.h"
#include "ui/PopupManager.h"
#include "ui/ScreenPartClips.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace co = countdown_overlay;

std::shared_ptr<ClipFile> countdownMakeFile() {
    ClipFileWriter w;
    // The card's box runs from -220 to 220 and -90 to 90, symmetric about the origin, so placing
    // the clip at the screen centre also centres the card.
    w.addShape(1, {{-220, -90, 220, 90, 30, 36, 60, 230}});   // card
    w.addShape(2, {{-220, -90, 220, 90, 60, 30, 50, 230}});   // card of modes 12 and 13
    w.addShape(3, {{-36, -36, 36, 36, 240, 220, 120, 255}});  // number plate
    w.addShape(4, {{-10, -10, 10, 10, 255, 240, 170, 255}});  // spark
    w.addShape(5, {{-200, -30, 200, 30, 50, 60, 96, 255}});   // mode strip
    w.addShape(6, {{-120, -4, 120, 4, 200, 200, 220, 255}});  // ring and glow
    w.addTextField(10, String(), {-30, -24, 30, 24});
    w.addTextField(11, String(), {-190, -26, 60, 26});
    w.addTextField(12, String(), {70, -26, 190, 26});
    w.addTextField(13, String(), {-200, -80, 200, -50});
    w.addTextField(14, String(), {-200, -80, 200, -50});
    auto at = [&w](float x, float y) { return w.addMatrix(Matrix2x3{1, 0, 0, 1, x, y}); };
    // The first number of each pair is an index into the timeline's child list, not a shape or
    // timeline id; the second is an index returned by `at`.
    auto frame = [](std::vector<std::pair<int16_t, uint16_t>> placed) {
        ClipFileFrame f;
        for (const auto& [instance, matrix] : placed) f.placements.push_back({instance, matrix, 0xFFFF});
        return f;
    };
    w.addTimeline(20, {{3, "plate"}, {10, co::kNumberField}});
    // Each number has its own place: 1 to 4 stand in a row 100 apart, and 5 sits above the middle
    // at y -90.
    w.addTimelineFrames(21, {{20, co::kCountChildren[0]}, {20, co::kCountChildren[1]}, {20, co::kCountChildren[2]},
                             {20, co::kCountChildren[3]}, {20, co::kCountChildren[4]}},
                        {frame({{0, at(-150, 0)}, {1, at(-50, 0)}, {2, at(50, 0)}, {3, at(150, 0)}, {4, at(0, -90)}})});
    w.addTimeline(22, {{4, "face"}});
    w.addTimeline(23, {{4, "face"}, {22, co::kEffectInner}});
    w.addTimeline(24, {{13, co::kSettingSubParts[0]}, {14, co::kSettingSubParts[1]}});
    w.addTimeline(25, {{5, "bg"}, {11, "title"}, {12, "count"}});
    w.addTimeline(26, {{6, "face"}}, 2);
    // Both cards get the same children under the same names and differ only in the background
    // shape, so the constructor handles either export with the same code.
    for (uint16_t id : {30, 31}) {
        std::vector<ClipFileChild> children{{static_cast<uint16_t>(id == 30 ? 1 : 2), "bg"}, {24, co::kSettingsPart}};
        for (const char* name : co::kModeParts) children.push_back({25, name});
        children.push_back({26, co::kOptionalParts[0]});
        children.push_back({26, co::kOptionalParts[1]});
        children.push_back({23, co::kEffectParts[0]});
        children.push_back({23, co::kEffectParts[1]});
        children.push_back({21, co::kCountdownPart});
        // Indexes follow the order of the pushes above: 0 background, 1 settings, 2 to 6 the mode
        // strips, 7 and 8 ring and glow, 9 and 10 the sparks, 11 the count-down. A child inserted
        // earlier shifts all later indexes. The five strips share one spot because showModeInfo
        // leaves just one visible.
        ClipFileFrame f = frame({{0, 0xFFFF}, {1, 0xFFFF}, {2, at(0, 20)}, {3, at(0, 20)}, {4, at(0, 20)},
                                 {5, at(0, 20)}, {6, at(0, 20)}, {7, at(0, -95)}, {8, at(0, 95)}, {9, at(-180, -60)},
                                 {10, at(180, -60)}, {11, 0xFFFF}});
        w.addTimelineFrames(id, children, {f});
    }
    w.addExport(String(co::kExport), 30);
    w.addExport(String(co::kAltExport), 31);
    // The hint mark: an arrow that bobs over the control it points at.
    w.addShape(7, {{-12, -30, 12, -6, 255, 210, 60, 255}, {-20, -6, 20, 0, 255, 210, 60, 255}});
    // The second frame lifts the arrow by 8, from y -40 to -48, which makes the bob.
    w.addTimelineFrames(32, {{7, "arrow"}}, {frame({{0, at(0, -40)}}), frame({{0, at(0, -48)}})});
    w.addExport(String(co::kHintArrowExport), 32);
    // The marks over the attack and super sticks and the alternative mark: the arrow with its text.
    w.addShape(8, {{-12, -30, 12, -6, 120, 220, 255, 255}, {-20, -6, 20, 0, 120, 220, 255, 255}});
    w.addTextField(15, String(), {-90, -70, 90, -40});
    // Arrow and text use the same offset in each frame, so they move together, with the text box
    // directly above the arrow. The attack and super exports below both point at this timeline.
    w.addTimelineFrames(33, {{7, "arrow"}, {15, co::kHintTextField}}, {frame({{0, at(0, -40)}, {1, at(0, -40)}}),
                                                                     frame({{0, at(0, -48)}, {1, at(0, -48)}})});
    w.addTimelineFrames(34, {{8, "arrow"}, {15, co::kHintTextField}}, {frame({{0, at(0, -40)}, {1, at(0, -40)}}),
                                                                     frame({{0, at(0, -48)}, {1, at(0, -48)}})});
    w.addExport(String(co::kHintArrowAttackExport), 33);
    w.addExport(String(co::kHintArrowSuperExport), 33);
    w.addExport(String(co::kHintArrowAlternativeExport), 34);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(co::kClipFile)));
}

std::unique_ptr<MovieClip> countdownClip(const char* exportName) {
    return instantiateScreenPart(String(co::kClipFile), battleScreenPartsFile(), exportName);
}

} // namespace

// The function-local static is built on the first call, and later calls return the same file.
const std::shared_ptr<ClipFile>& battleScreenPartsFile() {
    static const std::shared_ptr<ClipFile> file = countdownMakeFile();
    return file;
}

// The result indexes both kModeParts and kModeTitleKeys, so the three must keep one order. Mode 9
// gives 2, hence "mode_duo" and its title key; an unlisted mode falls back to the team strip.
int countdownModePart(int32_t gameMode) {
    switch (gameMode) {
    case 6: return 1;
    case 9: return 2;
    case 11: return 3;
    case 8: case 29: return 4;
    default: return 0;
    }
}

// Each sub-part is looked up separately, so a missing one doesn't stop the other from being set.
// With `flag` false, "ja" shows the wide title and hides the latin one.
void showSettingParts(MovieClip* part, bool flag, const String& setting) {
    if (part == nullptr) {
        return;
    }
    const bool wide = setting == String(co::kWideSettingTexts[0]) || setting == String(co::kWideSettingTexts[1]);
    if (DisplayObject* latin = part->getChildByName(co::kSettingSubParts[0])) {
        latin->setVisible(!flag && !wide);
    }
    if (DisplayObject* wideTitle = part->getChildByName(co::kSettingSubParts[1])) {
        wideTitle->setVisible(!flag && wide);
    }
}

BattleCountdownOverlay::BattleCountdownOverlay(const Battle& battle) : battle_(battle) {
    // 2. The card: the second export for game modes 12 and 13, at the centre of the usable screen.
    exportName_ = String(battle.gameMode == 12 || battle.gameMode == 13 ? co::kAltExport : co::kExport);
    main_ = countdownClip(exportName_.c_str());
    // Without a clip the overlay stays empty: countdown_ is null and channel_ is -1, and
    // showModeInfo and showSecondsLeft then return early.
    if (main_ == nullptr) {
        return;
    }
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    main_->setPosition(width * 0.5f, height * 0.5f);
    main_->setFlagRecursive(1);
    main_->gotoAndStop(0);
    main_->setInteractive(false);
    showSettingParts(main_->findMovieClip(co::kSettingsPart), false, currentLanguageCode());
    showModeInfo();
    // main_ keeps ownership; the child list receives a raw pointer.
    addChild(main_.get());
    for (int i = 0; i < 2; ++i) {
        optionalParts_[i] = main_->findMovieClip(co::kOptionalParts[i]);
        if (optionalParts_[i] != nullptr) {
            optionalParts_[i]->gotoAndStop(0);
        }
    }
    // 3. The sparks start their effects for the battle object where they sit.
    if (battle.objectId >= 0 && battle.createEffectAtClip) {
        // One row serves both sparks, and if it isn't found neither starts.
        const Table07Data* row = findInTable7(String(co::kEffectRow), nullptr);
        for (const char* name : co::kEffectParts) {
            MovieClip* part = main_->findMovieClip(name);
            if (part == nullptr || row == nullptr) {
                continue;
            }
            if (battle.createEffectAtClip(battle.objectId, row, *part)) {
                // Entries count started effects, not sparks: if the left one fails and the right
                // one starts, the right one's inner clip is at index 0.
                effectClips_.push_back(part->findMovieClip(co::kEffectInner));
            }
        }
    }
    // 4. The start sound; its channel is kept.
    if (const Table04Data* sound = findInTable4(String(co::kSoundRow), nullptr)) {
        if (SoundEntry* entry = SoundManager::instance().playSoundEntry(sound, -1, -1, 1.0f, 0.0f, 1.0f)) {
            channel_ = entry->id;
        }
    }
    // 5. The count-down, taken out of the card and placed like it, stopped and hidden; its children show 1 to 5.
    if (MovieClip* countdown = main_->findMovieClip(co::kCountdownPart)) {
        std::unique_ptr<DisplayObject> taken = main_->removeChildInstance(countdown);
        // The cast is valid because the removed object is the very MovieClip found above.
        // Ownership passes from the card to countdownOwned_, and countdown_ is just a shortcut to
        // it.
        countdownOwned_.reset(static_cast<MovieClip*>(taken.release()));
        countdown_ = countdownOwned_.get();
        // Outside the card it no longer inherits the card's position, so it needs the screen
        // centre itself.
        countdown_->setPosition(width * 0.5f, height * 0.5f);
        countdown_->stopAllRecursive();
        countdown_->setFlagRecursive(1);
        // Hidden matches the initial shownNumber_ of 0; showSecondsLeft relies on this, as it does
        // nothing when the number is unchanged.
        countdown_->setVisible(false);
        for (int n = 0; n < 5; ++n) {
            if (MovieClip* child = countdown_->findMovieClip(co::kCountChildren[n])) {
                child->setTextFieldText(co::kNumberField, String::valueOf(n + 1));
            }
        }
        addChild(countdown_);
    } else {
        reportError(String("countdown overlay: the clip has no count-down part"));
    }
}

BattleCountdownOverlay::~BattleCountdownOverlay() {
    for (std::unique_ptr<PartsAnimator>& animator : animators_) {
        if (animator != nullptr) {
            // This calls the animator's own reset, not the smart pointer's; the animators are
            // deleted by the clear below, before the clips are released.
            animator->reset();
        }
    }
    animators_.clear();
    ownedObjects_.clear();
    ownedClips_.clear();
    countdownOwned_.reset();
    main_.reset();
    effectClips_.clear();
    countdown_ = nullptr;
    // Only forgets the channel id; nothing here stops the sound.
    channel_ = -1;
    flags_ = 0;
}

void BattleCountdownOverlay::showModeInfo() {
    if (main_ == nullptr) {
        return;
    }
    const int shown = countdownModePart(battle_.gameMode);
    // Visits every strip, so a repeated call also hides one shown earlier; texts are written only
    // to the visible strip.
    for (int i = 0; i < co::kModePartCount; ++i) {
        MovieClip* part = main_->findMovieClip(co::kModeParts[i]);
        if (part == nullptr) {
            continue;
        }
        part->setVisible(i == shown);
        if (i == shown) {
            part->setTextFieldText("title", battleHudText(co::kModeTitleKeys[i]));
            part->setTextFieldText("count", String::valueOf(battle_.playerCount));
        }
    }
}

void BattleCountdownOverlay::showSecondsLeft(float seconds) {
    // Rounds up, so a number stays for the full second before it: 5.0 and 4.2 give 5, 4.0 gives 4,
    // 0.3 gives 1. At 0 or below, or above 5, the result is 0, meaning hidden.
    const int number = seconds > 0.0f && seconds <= 5.0f ? static_cast<int>(std::ceil(seconds)) : 0;
    // Calls with an unchanged number end here, so this can be called every frame. With no
    // count-down part, shownNumber_ stays 0.
    if (countdown_ == nullptr || number == shownNumber_) {
        return;
    }
    shownNumber_ = number;
    countdown_->setVisible(number > 0);
    for (int n = 0; n < 5; ++n) {
        if (MovieClip* child = countdown_->findMovieClip(co::kCountChildren[n])) {
            // Child n stands for number n + 1, so at most one is visible, and with number 0 none
            // is.
            child->setVisible(n + 1 == number);
        }
    }
}

} // namespace ql
