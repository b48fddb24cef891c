#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// The battle's start overlay in screen pixels: the mode's information card at the centre of the usable
// screen (the card of game modes 12 and 13 is the second export), two sparks that start effects where they
// sit, the start sound, and the count-down whose numbers 5 to 1 show over the last five seconds of the
// intro. The battle screen makes it when the battle starts and drops it once the intro is over.

namespace ql {

class MovieClip;
class PartsAnimator;
class Table07Data;

namespace countdown_overlay {
inline constexpr const char kClipFile[] = "builtin/battle_screen_parts.qc";
inline constexpr const char kExport[] = "battle_countdown";
inline constexpr const char kAltExport[] = "battle_countdown_alt"; // game modes 12 and 13
inline constexpr const char kSettingsPart[] = "settings";
inline constexpr const char* kSettingSubParts[2] = {"latin_title", "wide_title"};
// The setting texts (language codes) that show the wide title instead of the latin one.
inline constexpr const char* kWideSettingTexts[2] = {"zh", "ja"};
inline constexpr int kModePartCount = 5;
inline constexpr const char* kModeParts[kModePartCount] = {"mode_team", "mode_solo", "mode_duo", "mode_bounty",
                                                          "mode_shared"};
inline constexpr const char* kModeTitleKeys[kModePartCount] = {"TID_COUNTDOWN_MODE_TEAM", "TID_COUNTDOWN_MODE_SOLO",
                                                              "TID_COUNTDOWN_MODE_DUO", "TID_COUNTDOWN_MODE_BOUNTY",
                                                              "TID_COUNTDOWN_MODE_SHARED"};
inline constexpr const char* kOptionalParts[2] = {"ring", "glow"};
inline constexpr const char* kEffectParts[2] = {"spark_left", "spark_right"};
inline constexpr const char kEffectInner[] = "inner";
inline constexpr const char kEffectRow[] = "countdown_flash"; // table 7
// The looping glow (table 7) under the count-down's numbers: it starts with the first number and, when the
// intro is over, stops looping and runs out while its looping sounds are cut at once.
inline constexpr const char kGlowRow[] = "countdown_glow";
inline constexpr const char kSoundRow[] = "battle_countdown";  // table 4
inline constexpr const char kCountdownPart[] = "countdown";
inline constexpr const char* kCountChildren[5] = {"count_1", "count_2", "count_3", "count_4", "count_5"};
inline constexpr const char kNumberField[] = "number";
// The guided battle's hint mark over a control, in the same file.
inline constexpr const char kHintArrowExport[] = "hint_arrow";
// The marks over the attack stick, the super stick and the alternative mark, each with its text field.
inline constexpr const char kHintArrowAttackExport[] = "hint_arrow_attack";
inline constexpr const char kHintArrowSuperExport[] = "hint_arrow_super";
inline constexpr const char kHintArrowAlternativeExport[] = "hint_arrow_alternative";
inline constexpr const char kHintTextField[] = "text";
inline constexpr const char kHintTextKey[] = "TID_GUIDE_HINT_MARK";
inline constexpr const char kHintAlternativeTextKey[] = "TID_GUIDE_HINT_MARK_ALTERNATIVE";
// The marks' text: centred on both axes.
inline constexpr uint8_t kHintTextAlignFlags = 34;
} // namespace countdown_overlay

class ClipFile;

// The battle screen's built-in clip file (the start overlay's cards and the hint mark), registered on
// first use.
const std::shared_ptr<ClipFile>& battleScreenPartsFile();

// The index of the mode part of a game mode: 1 showdown (6), 2 duo showdown (9), 3 bounty (11), 4 the
// modes 8 and 29 (they share one), 0 every other.
int countdownModePart(int32_t gameMode);

// Shows or hides the two setting sub-parts of `part` by the setting text: the wide title for the texts
// kWideSettingTexts, the latin one for any other; with `flag` set both hide. Nothing for a null part.
void showSettingParts(MovieClip* part, bool flag, const String& setting);

class BattleCountdownOverlay : public Sprite {
public:
    // What the overlay reads of the battle: its game mode and player count, the battle object whose
    // effects the sparks start (-1: none, no sparks), and how an effect starts at a clip (true when one
    // started; null: none).
    struct Battle {
        int32_t gameMode = 0;
        int32_t playerCount = 0;
        int32_t objectId = -1;
        std::function<bool(int32_t objectId, const Table07Data* row, MovieClip& clip)> createEffectAtClip;
    };

    explicit BattleCountdownOverlay(const Battle& battle);
    ~BattleCountdownOverlay() override;

    // Hides the mode parts and shows and fills the one of the battle's game mode.
    void showModeInfo();
    // The count-down shows the number of the whole seconds left (1 to 5) while 0 < seconds <= 5, else hides.
    void showSecondsLeft(float seconds);

    MovieClip* mainClip() const { return main_.get(); }
    MovieClip* countdown() const { return countdown_; }
    const String& exportName() const { return exportName_; }
    int soundChannel() const { return channel_; }
    int effectsStarted() const { return static_cast<int>(effectClips_.size()); }
    // The inner clip of the spark whose effect started `index`-th.
    MovieClip* effectClip(int index) const { return effectClips_[static_cast<size_t>(index)]; }
    int shownNumber() const { return shownNumber_; }

private:
    Battle battle_;
    String exportName_;
    std::unique_ptr<MovieClip> main_;
    std::unique_ptr<MovieClip> countdownOwned_; // the count-down part, taken out of the main clip
    MovieClip* countdown_ = nullptr;
    std::vector<std::unique_ptr<MovieClip>> ownedClips_;
    std::vector<std::unique_ptr<DisplayObject>> ownedObjects_;
    std::vector<std::unique_ptr<PartsAnimator>> animators_;
    std::vector<MovieClip*> effectClips_; // per effect started (the battle's effect list owns the effects)
    MovieClip* optionalParts_[2] = {nullptr, nullptr};
    uint16_t flags_ = 0;
    int channel_ = -1;
    int shownNumber_ = 0;
};

} // namespace ql
