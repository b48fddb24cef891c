#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/StreamList.h"

// The stream list's card classes, one per kind of entry (createStreamCard picks them). Each picks its
// export of the cards' clip file (stream_card_clips in content/tools/make_content.py), shows its texts and
// answers presses on itself and its buttons. Main thread only.
//
// Entry fields the cards read beyond the base: a join request (3) its message text2, handler's name text3
// and state value3 (1 pending, 2 accepted, else declined); an event notice (4) its code value3 and its
// target's name link.text; a quick message (8) its table-40 row, target otherId, reward kind value3 and
// value value4 (the row's text key is its Text1, an animation's export its Text2); an invitation (77) the
// inviting room otherId and the number value3.

namespace ql {

class AvatarView;
class DataClipSlot;
class Popup;
class RowClipSprite;
class TabPage;
class Table40Data;

// The pages and popups the cards open, made by the screens (the client installs them at start); a view
// without its maker is not opened. The profile page of a player in a page mode; the character popup of a
// table-16 row; the item popup of a reward message's entry.
struct StreamCardViews {
    std::function<std::unique_ptr<TabPage>(const LongId& player, int32_t mode)> profilePage;
    std::function<std::unique_ptr<Popup>(const GameData& characterRow)> characterPopup;
    std::function<std::unique_ptr<Popup>(const FieldRecord& entry)> itemPopup;
};
void setStreamCardViews(StreamCardViews views);
const StreamCardViews& streamCardViews();

namespace stream_cards {
inline constexpr char kClipFile[] = "ui/main.qc";
inline constexpr int32_t kJoinRequest = 3;
inline constexpr int32_t kRowText = 6;
inline constexpr int32_t kInvite = 77;
// The configuration value that opens the confirm question's buttons.
inline constexpr int32_t kConfirmConfig = 17;
// Seconds an invitation card waits before it may ask to join again.
inline constexpr float kJoinCooldown = 1.0f;
// A character's export in the cards' clip file: this prefix, its row's clip export from the eleventh
// character on, this suffix.
inline constexpr char kCharacterPrefix[] = "stream_character_";
inline constexpr char kCharacterSuffix[] = "_card";
// The mode of the profile page a join request's profile button opens.
inline constexpr int32_t kProfilePageMode = 2;
// A join request's avatar: the row A of the entry's name record (the player's icon row).
const GameData* requestAvatarRow(const FieldRecord& entry);
// The state of a character message's character (the frame of its state clip): 1 when the running home
// holds the player's entry for the character's row, else 0.
int32_t characterEntryState(const GameData* characterRow);
} // namespace stream_cards

// The table-40 row of a type-8 entry (null without one).
const Table40Data* streamEventRow(const FieldRecord& entry);

// Chat texts (2), row texts (6) and quick messages of kinds 0, 5 and 6 (8): the text with the texts merged
// into the card, one a line. Four exports: own and other's, for the group and for the room chat.
class ChatTextCard : public StreamCard {
public:
    explicit ChatTextCard(bool roomList) : roomList_(roomList) {}
    void setEntry(FieldRecord entry) override;
    String getQuotedText() const override { return text_; }
    // Appends a chat text (the shown text is rebuilt).
    void mergeEntry(FieldRecord entry);
    const String& text() const { return text_; }
    // Cleared by the bubble layout for a text of pictographs only (shown at twice the size), else set.
    bool mergeable() const { return mergeable_; }

private:
    bool roomList_;
    bool mergeable_ = true;
    String text_;
};

// Event notices (4): the code's text with the target's and the sender's names; codes with their own layout
// (isPlainNoticeCode false) take the second export.
bool isPlainNoticeCode(int32_t code);
class EventNoticeCard : public StreamCard {
public:
    void setEntry(FieldRecord entry) override;
    const String& text() const { return text_; }

private:
    String text_;
};

// Join requests (3): pending, with accept, decline and profile buttons; handled, the accepted or declined
// layout with the handling member's name.
class JoinRequestCard : public StreamCard {
public:
    void setEntry(FieldRecord entry) override;
    void update(float dt) override;
    // Accept and decline answer the pending request (14321 with the entry's id); any other press, the
    // profile button's too, is the base press.
    void press(Button& pressed) override;
    // What the accept (true) or decline button does: without the permission or outside the home a floating
    // text says so; a pending request is answered. True when the answer went out.
    bool answer(bool accept);
    int32_t state() const;
    GameButton* acceptButton() const { return accept_; }
    GameButton* declineButton() const { return decline_; }
    GameButton* profileButton() const { return profile_; }
    // The sender's avatar in the profile button (null once the request is handled).
    const AvatarView* avatar() const { return avatar_.get(); }
    ~JoinRequestCard() override;
    bool buttonsShown() const { return buttonsShown_; }
    bool buttonsEnabled() const { return buttonsEnabled_; }
    const String& resultText() const { return resultText_; }
    const String& messageText() const { return messageText_; }

private:
    GameButton* accept_ = nullptr;
    GameButton* decline_ = nullptr;
    GameButton* profile_ = nullptr;
    std::unique_ptr<AvatarView> avatar_;
    bool buttonsShown_ = true;
    bool buttonsEnabled_ = false;
    String resultText_;
    String messageText_;
};

// Quick messages of kind 1 (8): the target's text and the character of the entry's value.
class CharacterEventCard : public StreamCard {
public:
    void setEntry(FieldRecord entry) override;
    void refresh() override { showState(); }
    void press(Button& pressed) override;
    void showState();
    const String& targetText() const { return targetText_; }
    // The character export (empty without the character's row).
    const String& characterExport() const { return characterExport_; }
    // The character's row (null without one) and the frame its state clip shows (-1 before).
    const GameData* characterRow() const { return characterRow_; }
    int32_t shownState() const { return shownState_; }
    ~CharacterEventCard() override;

private:
    String targetText_;
    String characterExport_;
    const GameData* characterRow_ = nullptr;
    int32_t shownState_ = -1;
    std::unique_ptr<DataClipSlot> character_;
};

// Quick messages of kinds 2 and 4 (8): a reward of the entry's reward kind (value3) and value (value4).
// The value names a location row (table 15) whose table-48 mode is the item type; reward kinds 12 and 13
// show the home model's profile entry of that id; kinds 14, 15, 17 and 18 without a row wait (pending)
// until the profile entry of their id is there.
class RewardEventCard : public StreamCard {
public:
    // The exports of the item's place (in the cards' clip file) and the item's parts.
    static constexpr char kItemPlace[] = "item_place";
    static constexpr char kItemExport[] = "stream_reward_item";
    static constexpr char kEventExport[] = "stream_reward_event";
    static constexpr char kPointsExport[] = "stream_reward_points";
    static constexpr char kTokensExport[] = "stream_reward_tokens";

    void setEntry(FieldRecord entry) override;
    // Retries a pending reward kind with the profile entry of its id.
    void update(float dt) override;
    // Opens the entry's item popup (forced) when the entry names an item and the home UI context's entry
    // flag is set.
    void press(Button& pressed) override;
    // The item's place takes the clip of the reward kind (see the .cpp): 20 to 29 the table-49 row of
    // the profile entry of that id, 14 and 15 the event's tickets, 18 points, 17 tokens, any other the
    // item of the item type's table-48 row.
    void showItem(int32_t kind, int32_t itemType, const String& text);
    bool isKind4() const { return kind4_; }
    int32_t pendingKind() const { return pendingKind_; }
    // The clip in the item's place (null before showItem; the card's clip owns it), its title and count.
    MovieClip* item() const { return item_; }
    const String& itemTitle() const { return itemTitle_; }
    const String& itemCount() const { return itemCount_; }
    // Whether the entry's value names a location row (the item check of the press).
    bool namesItem() const;

private:
    bool retry(int32_t kind);
    bool kind4_ = false;
    int32_t pendingKind_ = -1;
    MovieClip* item_ = nullptr;
    String itemTitle_;
    String itemCount_;
};

// Quick messages of kinds 3 and 8 (8): an animated clip in the card's placeholder: the row clip of the
// table-52 row the entry's value names, its parts playing, else the clip the table-40 row names, played
// once.
class AnimatedEventCard : public StreamCard {
public:
    void setEntry(FieldRecord entry) override;
    // Also steps the row clip's parts.
    void update(float dt) override;
    // The clip that replaced the placeholder (null before; the clip owns it).
    MovieClip* animation() const { return animation_; }
    // The row clip that replaced the placeholder (null before or without a table-52 row; the clip owns it).
    RowClipSprite* rowClip() const { return rowClip_; }

private:
    MovieClip* animation_ = nullptr;
    RowClipSprite* rowClip_ = nullptr;
};

// Quick messages of kind 7 (8): a question with two answer buttons while configuration value 17 is on.
class ConfirmEventCard : public StreamCard {
public:
    void setEntry(FieldRecord entry) override;
    void update(float dt) override;
    // The first answer sends 14778 with 0; any press hides both buttons.
    void press(Button& pressed) override;
    bool answersShown() const { return answersShown_; }
    GameButton* answerButton(int index) const { return answers_[index]; }
    const String& text() const { return text_; }

private:
    GameButton* answers_[2] = {nullptr, nullptr};
    float grown_ = 0.0f;
    bool answersShown_ = false;
    String text_;
};

// Invitations (77): the invitation's text and a join button.
class InviteCard : public StreamCard {
public:
    void setEntry(FieldRecord entry) override;
    // Asks to join the inviting room (14358) unless a room is held or the join cooldown runs.
    void press(Button& pressed) override;
    const String& text() const { return text_; }
    GameButton* joinButton() const { return join_; }

private:
    GameButton* join_ = nullptr;
    String text_;
};

} // namespace ql
