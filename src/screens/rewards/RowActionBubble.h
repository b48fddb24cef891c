#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/ResourceFileSet.h"
#include "ui/DisplayObjectWatch.h"

// The row action bubble: a small pop-out on a card's button that carries a data row (a character or an
// item) and offers two options on it. Pressing the card's button opens or closes the bubble; pressing an
// option opens one of the home's two views of the row. A popup that shows several cards keeps one bubble
// per card and routes its button presses (routeBubbleButton) and, when it wants a tap elsewhere to close
// the open bubble, its touch releases (routeBubbleTouchEnd) to them.
//
// The clip's timeline: its last frame is the closed state (where a new bubble stands); the opening plays
// from kOpenStartLabel to kOpenEndLabel (the open state); the closing plays from kCloseLabel to the last
// frame. Main thread only.

namespace ql {

class Button;
class GameButton;
class GameData;
class MovieClip;
class Popup;
class ScalableWidget;
struct TouchEvent;

namespace row_action_bubble {
inline constexpr char kClipFile[] = "ui/row_action_bubble.qc";
inline constexpr char kExport[] = "row_action_bubble";
inline constexpr char kContentChild[] = "content";
inline constexpr char kTitleField[] = "title";
inline constexpr char kFirstOptionChild[] = "option_view";
inline constexpr char kSecondOptionChild[] = "option_alt";
inline constexpr char kLabelField[] = "label";
inline constexpr char kOpenStartLabel[] = "open_start";
inline constexpr char kOpenEndLabel[] = "open_end";
inline constexpr char kCloseLabel[] = "close_start";
inline constexpr char kTitleKey[] = "TID_ROW_BUBBLE_TITLE";
inline constexpr char kFirstOptionKey[] = "TID_ROW_BUBBLE_VIEW";
inline constexpr char kSecondOptionKey[] = "TID_ROW_BUBBLE_VIEW_ALT";
inline constexpr int kFirstOptionId = 100001;
inline constexpr int kSecondOptionId = 100002;
// Where the bubble stands on its anchor (above the anchor's origin, behind its other children).
inline constexpr float kAnchorX = 0.0f;
inline constexpr float kAnchorY = -30.0f;
// The source codes the offer choice popup and the reward pair choice popup pass with their options.
inline constexpr int kOfferChoiceSource = 14;
inline constexpr int kRewardPairSource = 15;
} // namespace row_action_bubble

// The row a row's options also name: a character's default item; null for other rows.
const GameData* linkedRowOf(const GameData* row);

class RowActionBubble {
public:
    // The bubble's clip loaded from kClipFile / kExport and put on the anchor (kAnchorX, kAnchorY, behind
    // the anchor's other children: in a holder that is the anchor's child 0), owned by the bubble. Without
    // the clip the bubble has no parts and stays closed.
    RowActionBubble(Popup& owner, GameButton& anchor);
    // A clip the creator loaded and places itself (it stays the creator's).
    RowActionBubble(Popup& owner, GameButton& anchor, MovieClip* clip);
    virtual ~RowActionBubble();
    RowActionBubble(const RowActionBubble&) = delete;
    RowActionBubble& operator=(const RowActionBubble&) = delete;

    // Closed: open. Open: close. While an animation runs: nothing.
    void toggle();
    // Plays the opening (kOpenStartLabel to kOpenEndLabel, once) and lets the options take touches.
    void open();
    // Plays the closing (to the last frame, once); the options take no touches.
    void close();
    bool isOpen() const;
    void closeIfOpen();
    // A touch released over the clip stays with the bubble (true); one released elsewhere closes an open
    // bubble (false).
    bool onTouchEnded(const TouchEvent& touch);
    // With a row set: the home's detail view (showRowView) / preview (showRowViewAlt) of the row and its
    // linked row, with the popup's source.
    void runFirstOption(int source);
    void runSecondOption(int source);

    // Each null once it was destroyed: the owner, the anchor or a creator's clip may go before the bubble
    // (the parts inside the clip go with it).
    Popup* owner() const;
    GameButton* anchor() const;
    MovieClip* clip() const;
    ScalableWidget* content() const;
    GameButton* firstOption() const;
    GameButton* secondOption() const;
    bool ownsClip() const { return ownedClip_ != nullptr; }
    // A popup's own mark to tell its bubbles apart (0 for a new bubble).
    int tag = 0;
    // The row the options act on (set by the creator).
    const GameData* row = nullptr;

private:
    void init(Popup& owner, GameButton& anchor, MovieClip* clip, bool addToAnchor);
    GameButton* makeOption(const char* childName, int id, const char* labelKey);
    void deleteOption(GameButton*& option);

    Popup* owner_ = nullptr;
    GameButton* anchor_ = nullptr;
    MovieClip* clip_ = nullptr;
    ScalableWidget* content_ = nullptr; // in the clip, in its content child's place
    GameButton* firstOption_ = nullptr;
    GameButton* secondOption_ = nullptr;
    std::unique_ptr<MovieClip> ownedClip_; // the loaded clip while the bubble put it on the anchor
    // Between the anchor and the owned clip: while the bubble is open it keeps the touches that land on
    // the bubble from reaching the anchor (whose press would close it).
    class TouchHolder;
    std::unique_ptr<TouchHolder> holder_;
    DisplayObjectWatch ownerWatch_;
    DisplayObjectWatch anchorWatch_;
    DisplayObjectWatch clipWatch_;
    HeldName file_;
};

// A popup's button press over its bubbles, in list order: the anchor of a bubble toggles it, refreshes
// the top popup and closes every other open bubble; an option of a bubble runs with the source. True when
// a bubble took the press; the popup's own handling (Popup::onButtonPressed) takes the others.
bool routeBubbleButton(const std::vector<std::unique_ptr<RowActionBubble>>& bubbles, const Button& pressed,
                       int source);
// A popup's touch release goes to every bubble (a tap beside an open one closes it); null entries are
// passed over.
void routeBubbleTouchEnd(const std::vector<std::unique_ptr<RowActionBubble>>& bubbles, const TouchEvent& touch);

} // namespace ql
