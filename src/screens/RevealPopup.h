#pragma once

#include <memory>

#include "app/ModelPopupLinks.h"
#include "scene3d/ModelHolder.h"
#include "ui/ClipSoundCues.h"
#include "ui/Popup.h"

// The reveal popup (kind 152): a model behind a curtain of light. Its centre clip plays with the sounds
// its frame labels name. The timer runs down; in the frame it reaches 0 the model viewport plays the reveal
// animation (with its follower), the first model plays its sound and the popup starts its reveal step. The
// model's glow (its node's scalar) is the time left x 1500. The viewport's holder runs every frame after
// that. While it is open the music is turned down (from 1.0 to 0.4 over 2 s), and the popup follows the
// running home's model events (it closes when the home leaves); when it goes, it leaves the model's event
// list and the music fades from its current level back to 1.0 over a second.

namespace ql {

class GameData;
class HomeMode;
class MovieClip;

class RevealPopup : public Popup {
public:
    static constexpr int kKind = 152;
    static constexpr int kRevealAnimation = 19;
    static constexpr int kRevealAnimationMode = 3; // the animation that follows the reveal
    static constexpr float kRevealBlend = -1.0f;   // the animation's own cross-fade
    static constexpr float kSoundVolume = 1.3f;
    static constexpr float kRevealStep = 0.8f;
    static constexpr float kGlowPerSecond = 1500.0f;
    // The music's fade while the popup is open, and back when it goes.
    static constexpr float kMusicFadeFrom = 1.0f;
    static constexpr float kMusicFadeTo = 0.4f;
    static constexpr float kMusicFadeSeconds = 2.0f;
    static constexpr float kMusicRestoreLevel = 1.0f;
    static constexpr float kMusicRestoreSeconds = 1.0f;
    // The centre clip: a built-in clip whose labels name the curtain's sound rows.
    static constexpr const char kClipFile[] = "builtin/reveal_popup.qc";
    static constexpr const char kCentreExport[] = "reveal_centre";
    // The centre clip's glow (hidden), the corner clips and their buttons: skip (id 0) starts the reveal at
    // once, continue (id 1) closes the popup; the sound row played as it opens.
    static constexpr const char kShineInstance[] = "shine";
    static constexpr const char kTopRightExport[] = "reveal_top_right";
    static constexpr const char kBottomRightExport[] = "reveal_bottom_right";
    static constexpr const char kSkipButton[] = "skip_btn";
    static constexpr const char kContinueButton[] = "continue_btn";
    static constexpr const char kOpenSound[] = "reveal_open";

    // `soundRow` (may be null) is the model's sound row; the viewport gets one model. The popup follows the
    // events of `home` (null: the running home).
    RevealPopup(float revealSeconds, const GameData* soundRow, HomeMode* home = nullptr);
    ~RevealPopup() override;
    void update(float dt) override;
    bool acceptsItemKind(int) const override { return false; }
    bool keepsHomeElementsVisible() const override { return false; }

    // The centre clip (null when it could not be made) and its sound cues.
    MovieClip* centreClip() const { return centre_.get(); }
    const ClipSoundCues* soundCues() const { return cues_.get(); }
    // Whether the popup follows a home model's events.
    bool followsModel() const { return events_.isLinked(); }
    // The corner clips and their buttons (null when a clip could not be made).
    MovieClip* topRightClip() const { return topRight_.get(); }
    MovieClip* bottomRightClip() const { return bottomRight_.get(); }
    Button* skipButton() const { return skip_; }
    Button* continueButton() const { return continue_; }
    bool openSoundPlayed() const { return openSoundPlayed_; }
    // What the corner buttons do: 0 skips to the reveal, 1 closes.
    void onRevealButton(int id);

    ModelViewport viewport;
    float revealTimer = 0.0f;
    // What the reveal started: the sounds played and the reveal step.
    int revealStarts = 0;
    int soundsPlayed = 0;
    float revealStep = 0.0f;

private:
    const GameData* soundRow_ = nullptr;
    std::unique_ptr<MovieClip> centre_;
    std::unique_ptr<MovieClip> topRight_;
    std::unique_ptr<MovieClip> bottomRight_;
    Button* skip_ = nullptr;     // owned by the popup's actions
    Button* continue_ = nullptr;
    bool openSoundPlayed_ = false;
    std::unique_ptr<ClipSoundCues> cues_;
    ModelPopupLink events_;
};

// Kind 152 in the popup kind registry (a 1 s reveal without a sound row); again: nothing.
void registerRevealPopupKind();

} // namespace ql
