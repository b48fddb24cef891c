#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/DisplayObject.h"

// The small menu of player actions that home screens open beside a player or an entry: a column of action
// buttons (the panels), each known by a panel id from 8000 to 8028, shown in one of two speech-bubble frames
// (the upper or the lower one, chosen when the set opens) that pop in and out with a small overshoot.
// Every owner makes its own set and adds the panels it needs once; afterwards it opens the set for a
// target, compares a pressed button with getPanel and asks which panels cannot be used now. Presses go to
// the owner's listener like those of any other button. Main thread only.

namespace ql {

class Button;
class GameButton;
class IButtonListener;
class MovieClip;
class TextField;

// One speech-bubble frame of a panel set: an export of the panel clip file (the upper or the lower bubble)
// with its backing, text field and arrow. The backing is stretched to the bubble's height less the text's
// box height; the bubble's width is the clip's width less that height. Made hidden.
class PanelBubble : public ScalableWidget {
public:
    explicit PanelBubble(bool upper);
    ~PanelBubble() override;

    // Places the bubble beside `target`: the centre of the target's stage bounds in the bubble's parent
    // space, lifted so that the bubble's bottom stays kBottomMargin inside the usable screen (x moved only
    // with useX, to the centre plus xOffset); the arrow goes to min(h - 80, -lift) and is shown.
    void placeAtTarget(DisplayObject& target, bool useX, float xOffset);
    // The arrow at min(h - 80, -lift), shown: it keeps pointing at what the bubble was lifted from.
    void placeArrow(float lift);
    // The height the bubble is placed by: its backing's (the whole bubble's without one).
    float bubbleHeight() const;

    bool isUpper() const { return upper_; }
    DisplayObject* background() const { return background_; }
    TextField* textField() const { return text_; }
    MovieClip* arrow() const { return arrow_; }
    float bubbleWidth() const { return width_; }

private:
    bool upper_ = false;
    DisplayObject* background_ = nullptr; // children of the clip
    TextField* text_ = nullptr;
    MovieClip* arrow_ = nullptr;
    float width_ = 0.0f;
};

class HomePanelSet {
public:
    static constexpr int kFirstId = 8000;
    static constexpr int kSlotCount = 29;
    // The panel whose clip frame above 0 marks it as unavailable (its clip shows a pending state).
    static constexpr int kFramedPanel = 8001;
    // Shown only while table 9's setting SettingPanelShown is on.
    static constexpr int kSettingPanel = 8001;
    static bool settingPanelAllowed();
    // The int tag of every panel (no slot index).
    static constexpr int32_t kPanelTag = 0xFFFF;
    // A bubble's bottom stays this far inside the usable screen; its arrow this far above its bottom.
    static constexpr float kBottomMargin = 40.0f;
    static constexpr float kArrowMargin = 80.0f;
    // After stacking, the open frame's backing is the panels' height plus this.
    static constexpr float kStackMargin = 24.0f;
    // The show progress moves by this much per second.
    static constexpr float kTransitionRate = 5.0f;
    // The frames: 0 the lower bubble, 1 the upper one.
    static constexpr int kLowerFrame = 0;
    static constexpr int kUpperFrame = 1;

    // The two frames go under `parent` (may be null) at once, hidden; the panel container joins a frame
    // when the set opens. Every panel gets `listener`.
    HomePanelSet(IButtonListener* listener, Sprite* parent);
    virtual ~HomePanelSet();
    HomePanelSet(const HomePanelSet&) = delete;
    HomePanelSet& operator=(const HomePanelSet&) = delete;

    // The export of the panel clip file a panel id's button shows: fourteen ids have their own, 8017 and
    // 8018 share one, every other id takes the common one.
    static const char* panelExport(int id);
    // A new button showing the id's export (null for an id outside the range).
    static std::unique_ptr<GameButton> createPanelButton(int id);

    // Adds the panel of an id once, titled `title` (null: the id's default text key
    // "home.panel.<id>"): ids outside 8000..8028 are ignored (null); a second add reports an error and
    // keeps the first panel. Panel 8001 is visible only while the panel setting is set.
    GameButton* addPanel(int id, const String* title = nullptr);
    // The panel of an id; null outside the range and for an id not added.
    GameButton* getPanel(int id) const;
    // False outside the range and for an empty slot; else whether the panel is dimmed (the disabled render
    // flag), in the disabled button state, or (panel 8001 only) its clip stands past its first frame.
    bool isSlotUnavailable(int id) const;

    // Opens the set for a player beside `anchor`: false (nothing changes) for the player's own id (a
    // floating text says so) and when the set shows `second` already. Otherwise the chosen frame shows at
    // scale 1 and the other hides, both ids are kept, the panels are stacked in the frame and the frame is
    // placed beside the anchor. With closeOverlays the home's overlays close first.
    bool showForPlayer(const LongId& player, const LongId& second, DisplayObject& anchor, bool closeOverlays,
                       bool upper);
    // The plain open for a target at an anchor: a second open for the same target does nothing (false).
    bool openAt(const LongId& target, DisplayObject& anchor, bool upper);
    // The list screens' open for a target (and an optional second id) beside `anchor`; true when it opened.
    // Refused (false) for the id 0, for the player's own id when the low byte of `checks` is set (a floating
    // text shows selfText, or the stored notice when it is empty), and when the set is open for the same
    // target (no second id given) or the same second id; only this last refusal closes the set, and only
    // with `toggle` (the other refusals leave it as it was). With `toggle` the home screen is refreshed
    // first. The side: with the 0x100 bit of `checks` the upper frame when the anchor's centre plus that
    // frame's width stays inside the usable width, else the lower; without it the upper frame when the
    // anchor's centre less that width is below 0. The chosen frame shows at scale 1 from progress 0 and is
    // placed beside the anchor (`placement` moves x too, by `offset`). With showRelation the relationship
    // panel (8004) is shown and refreshed, else hidden.
    static constexpr int kSelfCheck = 0xFF;
    static constexpr int kSideByRightEdge = 0x100;
    bool openForTarget(const LongId& target, const LongId* second, const String& text, DisplayObject& anchor,
                       bool showRelation, bool toggle, bool placement, float offset, int checks,
                       const String& selfText, const String& text2);
    // Opens for an entry of a list: the entry's id is compared and kept; the frame is placed at (x, y) of
    // the parent, half the anchor's width to the side of the frame, its arrow at the top. With
    // closeOverlays, while the home mode is the current mode, the top popup is refreshed first. False when
    // the set shows that entry already.
    bool showForEntry(const LongId& entry, DisplayObject& anchor, bool closeOverlays, bool upper, float x, float y);
    // Forgets the target and the ids and clears the open flag (the frames shrink away in updateTransition).
    void close();
    // close, and both frames hidden at once.
    void closeNow();
    // Open and one frame visible.
    bool isOpen() const;
    const LongId* target() const { return target_ ? &*target_ : nullptr; }
    const LongId* secondId() const { return second_ ? &*second_ : nullptr; }

    // The visible panels in a column under the open frame's text field (the anchor): each centred on the
    // field's centre x, the first one's top at the field's top and each next one's at the bottom of the one
    // before; then the frame's backing is stretched to the panels' total height plus kStackMargin. Without
    // an open frame or its field the column hangs from the container's origin and no backing changes.
    void stackPanels();
    // The frame the panel container is in (the one an open showed last); null before any open.
    PanelBubble* frameHoldingPanels() const;
    // When open with a frame visible: its pointer clip stops at frame 0 (flag) or 1.
    void showPointerFlag(bool flag);
    // Per frame: the show progress moves towards 1 while open and towards 0 while closed (both frames
    // hidden when it would fall below 0); each visible frame takes the eased progress as its scale.
    void updateTransition(float dt);
    float showProgress() const { return progress_; }
    // The target's relationship panel (8004) for the target shown: enabled only with a target.
    void refreshTargetButton();

    // The height a bubble is placed by: its backing's (the whole frame's without one).
    static float bubbleHeight(const ScalableWidget& frame);

    Sprite& container() { return container_; }
    PanelBubble* frame(int which) const { return which == kUpperFrame ? upper_.get() : lower_.get(); }
    int panelCount() const { return static_cast<int>(panels_.size()); }
    const String& text(int which) const { return texts_[which == 0 ? 0 : 1]; }

private:
    PanelBubble* openFrame(bool upper);
    void setFrameShown(PanelBubble* frame, bool shown);

    IButtonListener* listener_ = nullptr; // not owned
    Sprite* parent_ = nullptr;            // not owned
    std::unique_ptr<PanelBubble> upper_;
    std::unique_ptr<PanelBubble> lower_;
    Sprite container_;
    std::array<GameButton*, kSlotCount> slots_{};
    std::vector<std::unique_ptr<GameButton>> panels_; // in the order added
    std::optional<LongId> target_;
    std::optional<LongId> second_;
    std::optional<LongId> third_;
    bool open_ = false;
    std::array<String, 2> texts_;
    float progress_ = 0.0f;
};

} // namespace ql
