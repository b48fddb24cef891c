#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ResourceFileSet.h"
#include "core/String.h"
#include "ui/Button.h"
#include "ui/ListLayout.h"
#include "ui/Popup.h"

// The theme track popup (kind 62): the theme entry's time-limited progress track as a horizontal,
// scrollable list of step widgets (one per profile entry of kinds 20 to 29, in the model's order) with an
// end clip after the last step, the track's title and art, the remaining time, two rows of pips and a
// bottom panel with one button.
//
// The track is built when the message manager holds the theme's track data (themeVariantFrame), at
// construction or on the first frame after it arrives. Without the theme entry the popup shows an empty
// track and no art change; missing children are skipped. Main thread only.

namespace ql {

class MovieClip;
class ProfileEntry;
class ScalableWidget;
class ScrollView;
class TextField;
class ThemeTrackPopup;

namespace theme_track {
inline constexpr int kKind = 62;
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "theme_track_popup";
inline constexpr const char kStepExport[] = "theme_step";
// The name of a step's button, formatted with the step's start.
inline constexpr const char kStepButtonFormat[] = "step_%d";
inline constexpr const char kBottomExport[] = "theme_bottom_panel";
inline constexpr const char kArtExport[] = "theme_track_art";
inline constexpr const char kResourceFile[] = "clips/theme_spring.qc";
// Children of the popup's clip.
inline constexpr const char kArtChild[] = "theme_art";
inline constexpr const char kArtShifted[2][16] = {"art_left", "art_right"};
inline constexpr const char kCountdownChild[] = "countdown";
inline constexpr const char kCountdownField[] = "countdown_text";
inline constexpr const char kHiddenChildren[2][16] = {"loading", "hint"};
inline constexpr const char kTrackLoading[] = "track_loading";
inline constexpr const char kEndHidden[] = "end_hint";
inline constexpr const char kFinalHidden[] = "intro";
// Children of a step widget's clip, the end clip and the bottom panel.
inline constexpr const char kBarChild[] = "bar";
inline constexpr const char kAnchorChild[] = "anchor";
inline constexpr const char kStepText[] = "step_text";
inline constexpr const char kStateLabels[4][8] = {"", "current", "locked", "done"};
inline constexpr const char kEndText[] = "end_text";
inline constexpr const char kEndDone[] = "done_mark";
inline constexpr const char kButtonChild[] = "button";
inline constexpr const char kButtonText[] = "label";
inline constexpr const char kPipGroup[] = "pips";
inline constexpr const char kPipFlash[] = "flash";
inline constexpr const char kPipFormat[] = "pip_%d";
inline constexpr const char kPanelPipFormat[] = "panel_pip_%d";
inline constexpr const char kPipFill[] = "fill";
inline constexpr const char kPipText[] = "pip_text";
inline constexpr const char kPipNumber[] = "pip_number";
inline constexpr const char kPipTouchChildren[2][16] = {"pip_left", "pip_right"};
inline constexpr const char kPipOn[] = "on";
inline constexpr const char kPipOff[] = "off";
inline constexpr const char kGroupCount[] = "count";
inline constexpr const char kGroupBuy[] = "buy";
inline constexpr const char kPanelLabels[3][8] = {"claimed", "full", "open"};
inline constexpr const char kStateTexts[2][16] = {"state_top", "state_bottom"};
inline constexpr const char kStateChild[] = "state";
// Layout of the track (stage units).
inline constexpr float kFirstStepX = 358.4f;
inline constexpr float kTrackHeight = 576.0f;
inline constexpr float kTrackTail = 716.8f;
inline constexpr int kButtonPips = 4;
// The home model's pass value, the configuration value of the panel pips and the key of the home's
// theme state.
inline constexpr int32_t kPassValueId = 28;
inline constexpr int32_t kFullPassValue = 3;
inline constexpr int32_t kPanelPipsId = 10039;
inline constexpr int32_t kThemeStateKey = 70;
inline constexpr int32_t kThemeNumberKey = 71;
// The bubble of the bottom button.
inline constexpr int kBubbleAlign = 33;
inline constexpr float kBubbleWidth = 1073.0f;
inline constexpr int kBubbleStyle = 2;
inline constexpr int kPipButtonId = 1;
inline constexpr int32_t kEntrySeenValue = 1;
// Texts.
inline constexpr const char kCountdownText[] = "TID_THEME_ENDS";
inline constexpr const char kCountdownPrefix[] = "TID_THEME_TIME";
inline constexpr const char kCountdownSuffixes[2][8] = {"_SHORT", "_LONG"};
inline constexpr const char kInnerToken[] = "<INNER>";
inline constexpr const char kClaimedText[] = "TID_THEME_CLAIMED";
inline constexpr const char kButtonTexts[2][24] = {"TID_THEME_PASS_FULL", "TID_THEME_PASS_OPEN"};
inline constexpr const char kBubbleTexts[2][24] = {"TID_THEME_INFO_CHOSEN", "TID_THEME_INFO"};
inline constexpr const char kBubbleTokens[2][12] = {"<SUM>", "<PASS>"};
inline constexpr const char kNumberFormat[] = "%d";
inline constexpr const char kPipsText[] = "TID_THEME_PIPS";
inline constexpr const char kPipsToken[] = "<PIPS>";
inline constexpr const char kStateTextKeys[2][24] = {"TID_THEME_STATE_A", "TID_THEME_STATE_B"};
inline constexpr const char kStateFloatingFormat[] = "theme state %d";
inline constexpr const char kBuyPopupText[] = "TID_THEME_BUY";
inline constexpr const char kRewardToken[] = "<REWARD>";
inline constexpr const char kRowToken[] = "<ROW>";
inline constexpr const char kStatusToken[] = "<STATUS>";
} // namespace theme_track

// One step of the track: the step entry's clip in its state, with its progress text, as a button.
class TrackStepWidget : public Sprite {
public:
    // The widget of the step entry starting at `start` points of the track.
    TrackStepWidget(ThemeTrackPopup& popup, const ProfileEntry& entry, int32_t start);
    ~TrackStepWidget() override;
    // The popup's way of making a step widget.
    static std::unique_ptr<TrackStepWidget> create(ThemeTrackPopup& popup, const ProfileEntry& entry,
                                                   int32_t start) {
        return std::make_unique<TrackStepWidget>(popup, entry, start);
    }

    ThemeTrackPopup& popup() const { return popup_; }
    int32_t entryKind() const { return entryKind_; }
    // kStepLocked, kStepCurrent or kStepDone (home/ThemeEntry.h).
    int state() const { return state_; }
    int32_t start() const { return start_; }
    int32_t reached() const { return reached_; }
    int32_t end() const { return end_; }
    // The step's button: a game button over the step clip, named for the step's start (kStepButtonFormat).
    GameButton* button() const { return button_.get(); }
    // The step's clip (null when its export is missing).
    MovieClip* clip() const { return clip_; }
    // The width of the named bar child (0 without one).
    float barWidth() const;
    // Places the widget at (x, y) and answers the bar's width there.
    float placeAt(float x, float y);

private:
    ThemeTrackPopup& popup_;
    int32_t entryKind_ = 0;
    int state_ = 0;
    int32_t start_ = 0;
    int32_t reached_ = 0;
    int32_t end_ = 0;
    std::unique_ptr<GameButton> button_;
    MovieClip* clip_ = nullptr; // shown by the button
};

class ThemeTrackPopup : public Popup {
public:
    ThemeTrackPopup();
    ~ThemeTrackPopup() override;
    // A new popup, to be shown through the popup manager.
    static std::unique_ptr<ThemeTrackPopup> create();

    // ---- what the popup manager asks ----
    bool onTouchBegin(const TouchEvent& event) override;
    void update(float dt) override;
    // The forwarding operation closes the popup the way its close button does.
    void closeFromOutside() override { closeViaCloseButton(); }
    bool hasExtraClose() const { return true; }
    // Id 1: whether the pip button exists; other ids: false.
    bool hasButton(int id) const { return id == theme_track::kPipButtonId && pipButton_ != nullptr; }
    void onButtonPressed(Button& button) override;

    // ---- the track ----
    // Acts once: the theme file's art replaces the art child (nothing, the flag clear, without the file).
    void applyThemeArt();
    // Builds the steps and the end clip (only with the track data present), then scrolls to the current
    // step or the end clip.
    void buildTrack();
    // The end clip rebuilt after x (only with the track data present).
    void placeEndClip(float x);
    void updatePips(bool force);
    void scrollTo(float x);
    // Deletes every step widget, last first; steps() is null afterwards.
    void clearSteps();
    // The remaining-time text of the theme.
    void updateCountdown();
    // The popup's button listener.
    void onButton(Button& button);

    const std::vector<std::unique_ptr<TrackStepWidget>>* steps() const { return steps_.get(); }
    MovieClip* endClip() const { return endClip_.get(); }
    MovieClip* endThemedClip() const { return endThemedClip_.get(); }
    ScalableWidget* bottomPanel() const { return bottomPanel_.get(); }
    Button* bottomButton() const { return bottomButton_; }
    Button* pipButton() const { return pipButton_; }
    // The track's list and its scroll view.
    ListLayout* listLayout() const { return list_.get(); }
    ScrollView* list() const { return list_ != nullptr ? &list_->view() : nullptr; }
    bool artApplied() const { return artApplied_; }
    bool isNewTrack() const { return newTrack_; }
    int32_t lastPipCount() const { return lastPipCount_; }
    const LoadedFiles* loadedFiles() const { return loadedFiles_.get(); }
    const HeldName& resourceName() const { return resourceName_; }
    // The scroll target of the last scrollTo.
    float scrollTarget() const { return scrollTarget_; }
    // The x of the end clip (0 without one).
    float endClipX() const;

    // The last theme number a track popup saw (process-wide; survives the popup).
    static int32_t lastSeenNumber();
    static void setLastSeenNumber(int32_t number);

private:
    void replaceArt(const ClipFile& file);
    void shiftArtParts();
    float usableWidth() const;
    float usableHeight() const;

    std::unique_ptr<std::vector<std::unique_ptr<TrackStepWidget>>> steps_;
    std::unique_ptr<ListLayout> list_;
    std::unique_ptr<MovieClip> endClip_;
    std::unique_ptr<MovieClip> endThemedClip_;
    std::unique_ptr<ScalableWidget> bottomPanel_;
    std::unique_ptr<MovieClip> art_; // the art that replaced the art child
    Button* bottomButton_ = nullptr; // the bottom panel's
    Button* pipButton_ = nullptr;    // the bottom panel's
    std::unique_ptr<LoadedFiles> loadedFiles_;
    HeldName resourceName_;
    int32_t lastPipCount_ = 0;
    float scrollTarget_ = 0.0f;
    bool artApplied_ = false;
    bool newTrack_ = false;
};

// Opens the theme event popup when the theme entry's table row exists and the home model accepts the
// entry; false otherwise.
bool showThemeEventPopupIfAvailable();
// The message manager holds the theme's track data.
bool themeTrackEntryReady();
// The home's theme state (0, 2 or another value) and its displayed number.
int32_t themeTrackState();
int32_t themeTrackNumber();

} // namespace ql
