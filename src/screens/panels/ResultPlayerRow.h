#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "screens/panels/ResultFields.h"

// One player of the battle result popup: its clip in the first banner and, in the second banner, its info
// clip with the name, the shown info box and the details button that, in the popup's details mode, opens
// the confirmation about that player (another player's row only). The popup keeps its rows and updates
// them every frame. Main thread only.

namespace ql {

class Button;
class CompositePanel;
class DisplayObject;
class MovieClip;
class ActionSequence;
class ModelViewport;
class ModelViewportDisplay;
class TextField;

class ResultPlayerRow {
public:
    // The row's clips are "<prefix>" formatted with the slot in each banner; their children by name.
    static constexpr const char* kNameText = "name_text";
    static constexpr const char* kModelHolder = "model_holder";
    static constexpr const char* kLevelBox = "level_box";
    static constexpr const char* kDetailsButton = "row_details_btn";
    // The details button's labels: not yet confirmed, confirmed.
    static constexpr const char* kDetailsLabel = "details";
    static constexpr const char* kDetailsSeenLabel = "details_seen";
    // The badge a marked player's row shows, and the child its reveal hides.
    static constexpr const char* kBadge = "row_badge";
    static constexpr const char* kRankChild = "row_rank";
    // Kind 7's own-side rows: the level gain and the value card, played between two labels.
    // The level box: its caption, the level and the character's value through one pattern, the child shown
    // at the top level and two children it hides.
    static constexpr const char* kCaption = "caption";
    static constexpr const char* kLevelCaptionKey = "TID_RESULT_LEVEL";
    static constexpr const char* kLevelText = "level_text";
    static constexpr const char* kValueText = "value_text";
    static constexpr const char* kLevelPattern = "%d";
    static constexpr const char* kMaxLevelChild = "max_level";
    static constexpr int32_t kMaxLevel = 10;
    static constexpr const char* kLevelBoxHidden[2] = {"level_glow", "level_lock"};
    // The second name field (in its own child) and the colour of the own player's name in a battle of
    // variant 2 (opaque green).
    static constexpr const char* kNameShadow = "name_shadow";
    static constexpr uint32_t kOwnNameColour = 0xff00ff00u;
    static constexpr int32_t kOwnNameVariant = 2;
    // The other boxes a row may show in place of the level box: the extra number (flag B7; the level box's
    // side child hides with it) and the event's box with the tier icon and the level.
    static constexpr const char* kLevelSide = "level_side";
    static constexpr const char* kExtraBox = "extra_box";
    static constexpr const char* kExtraText = "extra_text";
    static constexpr const char* kEventBox = "event_box";
    static constexpr const char* kTierIcon = "tier_icon";
    // The gain texts of kind 7's level gain and value card, and the value card's card.
    static constexpr const char* kGainText = "gain_text";
    static constexpr const char* kPositivePattern = "+%d";
    static constexpr const char* kOtherPattern = "%d";
    static constexpr const char* kCardHolder = "card_holder";
    // The battle modifier that lights the row models.
    static constexpr int32_t kLightModifier = 4;
    static constexpr float kLightRedShare = 0.7f;
    static constexpr const char* kLevelUpChild = "level_up";
    static constexpr const char* kValueCardChild = "value_card";
    static constexpr const char* kGainStartLabel = "gain_start";
    static constexpr const char* kGainEndLabel = "gain_end";
    static constexpr float kLevelUpDelay = 0.2f;
    static constexpr float kValueCardDelay = 0.1f;
    // The model's poses at once: the loss and the win.
    static constexpr int32_t kLosingAnimation = 13;
    static constexpr int32_t kWinningAnimation = 12;
    static constexpr int32_t kModelViewportKind = 6;

    // Which of the player's characters a row shows: the first, but in battle kind 7 one by the slot
    // (opponents: 1 -> 0, 2 -> 1, others 2; own side: 1 -> 1, 2 -> 2, others 0).
    static int32_t characterIndex(int32_t battleKind, int32_t slot, const ResultPlayer& entry);
    // The name a row writes: kind 7 the localized name of the row's character; a name key (a bot's) its
    // localized name; else the player's name.
    static String rowName(int32_t battleKind, int32_t index, const ResultPlayer& entry);

    ResultPlayerRow(CompositePanel& panel, MovieClip* firstBanner, MovieClip* secondBanner, int32_t slot,
                    const ResultPlayer& entry, bool losing, const String& namePrefix);
    virtual ~ResultPlayerRow();
    ResultPlayerRow(const ResultPlayerRow&) = delete;
    ResultPlayerRow& operator=(const ResultPlayerRow&) = delete;

    virtual void update(float dt);
    // The lean of the row's model (the node property of its first model); nothing without a model.
    void setModelProperty(float value);
    // Kind 7's level gain and value card, one after the other (nothing in other kinds).
    void addLevelUpSteps(ActionSequence& sequence) const;
    // The row's model viewport (null without a model).
    ModelViewport* modelViewport() const;
    ModelViewportDisplay* viewportDisplay() const { return viewport_.get(); }
    // While set, the model's opacity follows the row clip's alpha.
    void setTintAlpha(bool on) { tintAlpha_ = on; }
    bool tintAlpha() const { return tintAlpha_; }
    int32_t characterIndex() const { return characterIndex_; }
    MovieClip* badge() const;
    // The value card's button (kind 7's own side with a card tier; null otherwise).
    Button* cardObject() const { return cardObject_.get(); }
    // An object the row keeps until it goes (the event reward section's).
    void setExtraObject(std::unique_ptr<DisplayObject> object);
    DisplayObject* extraObject() const { return extraObject_.get(); }
    // The battle lights its models (modifier 4).
    bool lit() const { return lit_; }
    // On: another player's details button shows at its label and takes touches, the info box hides;
    // off: the button hides and takes none, the info box shows.
    void applyDetailsMode(bool on);

    const ResultPlayer& entry() const { return entry_; }
    MovieClip* mainClip() const { return mainClip_; }
    MovieClip* infoClip() const { return infoClip_; }
    Button* detailsButton() const { return detailsButton_; }
    DisplayObject* shownBox() const { return shownBox_; }
    bool losing() const { return losing_; }
    // The player's details were confirmed (the button keeps its second label).
    bool detailsSeen() const { return detailsSeen_; }
    void markDetailsSeen() { detailsSeen_ = true; }

private:
    CompositePanel* panel_; // the owner
    ResultPlayer entry_;
    MovieClip* mainClip_ = nullptr; // in the banners
    MovieClip* infoClip_ = nullptr;
    DisplayObject* shownBox_ = nullptr;
    Button* detailsButton_ = nullptr; // made by the popup from its parts
    std::unique_ptr<Button> cardObject_;              // on the value card while the row lives
    std::unique_ptr<ModelViewportDisplay> viewport_; // a child of mainClip_ while the row lives
    std::unique_ptr<DisplayObject> extraObject_;
    MovieClip* levelUp_ = nullptr;
    MovieClip* valueCard_ = nullptr;
    int32_t battleKind_ = 0;
    int32_t characterIndex_ = 0;
    bool tintAlpha_ = false;
    bool lit_ = false;
    bool losing_ = false;
    bool detailsSeen_ = false;
};

// Writes a player's name into the holder's named text field; with `own` and `styling` in the own player's
// colour. The field, or null when the holder has none.
TextField* setNameText(MovieClip& holder, const char* field, const String& name, bool own, bool styling);

} // namespace ql
