#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/TeamRoom.h"
#include "screens/rewards/GearSlotCard.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"

// One character of the home screen's team, standing on one of the three character places (0 centre, 1
// left, 2 right): the character's 3-D model in a viewport, the header label and speech bubble above it
// (siblings of its host clip in the place) and the info panel with the member's name, standing and leader
// mark. It shows a member record, a room member or the solo record the home builds in the same form, and
// rebuilds its model only when the character, the skin or the model's variant changed. Main thread only.

namespace ql {

class ClipSlot;
class HomeCharacterArea;
class ModelViewportDisplay;
class MovieClip;
class TextField;

// A quick message of the room's log as the bubble reads it: kind 2 (a plain note) or 8 (a table-40 row
// with its value), its sender, its identity (two ints, ordered), the row, the value and the sender's name.
struct BubbleMessage {
    int32_t kind = 0;
    LongId sender;
    int32_t identityA = 0;
    int32_t identityB = 0;
    const GameData* row = nullptr; // table 40
    int32_t value = 0;
    int32_t entryKind = 0;
    LongId target;
    String senderName;
    bool flagged = false;
};

// The log the bubbles read: the messages in arrival order and the read marker (the identity and log
// position of the last message the player has seen; none while hasReadMarker is clear).
struct BubbleLog {
    std::vector<BubbleMessage> messages;
    bool hasReadMarker = false;
    int32_t readMarkerA = 0;
    int32_t readMarkerB = 0;
    int32_t readMarkerIndex = -1;
};

// Whether the bubbles show plain notes (kind 2) besides quick messages: the settings flag
// HomeBubbleShowsNotes of table 9 (off without the row).
bool bubbleShowsNotes();
// The message exists, is not flagged and is newer than the log's read marker.
bool messageIsUnread(const BubbleLog& log, const BubbleMessage* message);
// The message's quick-message row is of kind 4.
bool messageHasRowKind4(const BubbleMessage& message);
// The sender's name as a bubble shows it: empty without one, the "you" text for the local player, else
// the name without the blocked code-point sequence.
String senderNameText(const BubbleMessage& message);

class MemberView final : public ScalableWidget {
public:
    static constexpr float kVoiceCooldownSeconds = 1.5f;
    static constexpr float kBadgeSeconds = 1.0f;
    static constexpr float kEntryDelayStep = 0.3f;
    // The model's animations: the intro (then the idle one) while active, the idle one otherwise.
    static constexpr int kIntroAnimation = 6;
    static constexpr int kIdleAnimation = 7;
    static constexpr int kModelViewKind = 6;
    // Bubble kinds: what the bubble shows.
    enum BubbleKind : int { kBubbleNone = 0, kBubbleText = 1, kBubbleCharacter = 2, kBubbleEntry = 3, kBubbleItem = 4,
                            kBubbleAnswer = 5 };

    // The view goes into the place's host clip as its first child; the header and bubble are found beside it.
    MemberView(HomeCharacterArea& area, MovieClip* placeClip, const TeamRoom::Member& member, int position);
    static std::unique_ptr<MemberView> create(HomeCharacterArea& area, MovieClip* placeClip,
                                              const TeamRoom::Member& member, int position);
    ~MemberView() override;

    // The buttons of a view report to the home screen, which hands them to onButton.
    void onButtonPressed(Button&) override {}
    // A press on one of the bubble's answer buttons (false for any other button): the second one, under a
    // question (a quick message of kind 7), sends 14778 with optionB false; both buttons are hidden.
    bool onButton(Button& button);
    Button* answerButton(int i) const { return answers_[static_cast<size_t>(i)]; }

    // The named clip beside the host clip (a child of the host's parent clip); null when there is none.
    MovieClip* findSiblingClip(const char* name) const;
    MovieClip* bubbleClip() const;
    MovieClip* headerClip() const;
    MovieClip* infoPanel() const;

    // Shows the member; true when the model was rebuilt.
    bool setMember(const TeamRoom::Member& member);
    // The header label and the speech bubble anew (from the area's log); with playSound the bubble sound.
    void refreshBubble(bool playSound);
    // The header label shows for a ready member; else not for the local player, and for another member
    // whose status is below 17 and neither 2 nor 3.
    bool showsHeaderLabel(const TeamRoom::Member& member) const;
    // Per frame: the model, the intro timer, the bubble's fade-out and (active) the badge timer.
    void update(bool active, float dt);
    void playIntro(bool active);
    // The bubble that played out is hidden.
    void tickBubble();
    // The group badge: the group's label for a member of the player's group, else the friend or other label.
    void refreshGroupBadge();
    const char* badgeLabel() const { return badgeLabel_; }
    // The group's emblem on the badge (null without one).
    const ClipSlot* emblem() const { return emblem_.get(); }
    // The character's two side entries on their placeholders beside the view (hidden without an entry).
    void refreshSideCards();
    const ClipSlot* sideCard(int i) const { return sideCards_[static_cast<size_t>(i)].get(); }
    // The item card of parameter 4 (i 0) or 5 (i 1) in the character frame; null without an item.
    const GearSlotCard* itemCard(int i) const { return itemCards_.cards[static_cast<size_t>(i)].get(); }
    // The frame's label for the items and side entries, the item cards (built anew when the frame's label
    // changed), the side cards and the name line.
    void refreshLayout();
    void centreNameLine();
    // Scales the view to fit the target's bounds and centres it on them.
    void fitTo(const DisplayObject& target);

    // The key of a member's label: with the home's map entry selected its map key; with either variant
    // the index's key of one of three tables (variant A clear: the first; both: the second; only A: the
    // third); else the index's plain key. An index above 2 is reported and counts as 0.
    static const char* labelKey(bool variantA, bool variantB, int index);
    // The view's member is the player.
    bool showsLocalPlayer() const;

    int position() const { return position_; }
    const TeamRoom::Member& member() const { return member_; }
    // The character's choice of a side slot (0 or 1) or its item row of a slot (0: param 4, 1: param 5)
    // changed: the view shows it (its frame and side cards again). Other slots are ignored.
    void setSideEntry(int slot, const GameData* entry);
    void setItemRow(int slot, const GameData* item);
    bool isOwn() const { return own_; }
    const GameData* characterRow() const { return characterRow_; }
    const GameData* skinRow() const { return skinRow_; }
    ModelViewportDisplay* model() const { return model_.get(); }
    int modelBuilds() const { return modelBuilds_; }
    int bubbleKind() const { return bubbleKind_; }
    bool bubbleHiding() const { return bubbleHiding_; }
    float introTimer() const { return introTimer_; }
    // What is left of the intro's delay (negative: no intro pending). A new model sets it to its place's delay.
    float entryDelay() const { return introTimer_; }
    int bubbleSounds() const { return bubbleSounds_; }
    int voicesPlayed() const { return voicesPlayed_; }
    int lastAnimation() const { return lastAnimation_; }
    void setIntroTimer(float seconds) { introTimer_ = seconds; }

private:
    void playBubbleSound();
    const BubbleMessage* newestMessage(const BubbleLog& log, bool withNotes, int* index) const;

    HomeCharacterArea* area_ = nullptr;
    MovieClip* host_ = nullptr;
    std::unique_ptr<ModelViewportDisplay> model_; // shown as the view's first child
    int position_ = 0;
    float actionDelay_ = -1.0f;
    float introTimer_ = -1.0f;
    float badgeTimer_ = 0.0f;
    bool bubbleHiding_ = false;
    std::array<Button*, 2> answers_{}; // owned by the bubble clip
    const GameData* shownRow_ = nullptr; // the quick message's row the bubble shows (table 40)
    bool lastReady_ = false;
    bool own_ = false;
    bool hasVariant_ = false;
    TeamRoom::Member member_;
    const GameData* characterRow_ = nullptr;
    const GameData* skinRow_ = nullptr;
    int infoState_ = -1;
    const char* badgeLabel_ = nullptr;
    std::unique_ptr<ClipSlot> emblem_;
    std::array<std::unique_ptr<ClipSlot>, 2> sideCards_;
    CharacterItemCards itemCards_;
    int bubbleKind_ = kBubbleNone;
    int32_t shownIdentityA_ = 0;
    int32_t shownIdentityB_ = 0;
    bool hasShownMessage_ = false;
    float firstX_ = 0.0f;
    float centreX_ = 0.0f;
    bool placed_ = false;
    bool nameLaidOut_ = false;
    float nameBaseX_ = 0.0f;
    float nameOffset_ = 0.0f;
    int modelBuilds_ = 0;
    int bubbleSounds_ = 0;
    int voicesPlayed_ = 0;
    int lastAnimation_ = -1;
};

} // namespace ql
