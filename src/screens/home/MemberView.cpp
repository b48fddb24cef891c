/*
 * Shows one room member at a place of the home screen: model, header label, speech bubble, group
 * badge, cards and name line. setMember stores a copy of the member, refreshes bubble and layout
 * from it, and builds a new model only when the look changed. The per-frame update runs the
 * delayed greeting, the periodic badge refresh and the end of the bubble's hiding. The surrounding
 * clips are looked up by name next to the host clip at each use, so a layout that lacks one skips
 * that part. Views of the same area share its message log and its voice cooldown.
 */
#include "screens/home/MemberView.h"

#include <algorithm>

#include "app/FriendList.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/ModelViewportDisplay.h"
#include "app/SoundManager.h"
#include "core/LocalizedText.h"
#include "core/TextUtilities.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/CharacterData.h"
#include "data/rows/DataTable09.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "home/HomeLogic.h"
#include "net/FieldTable.h"
#include "screens/home/HomeButtonRules.h"
#include "screens/home/HomeCharacterArea.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "ui/ClipSlot.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Texts of the header label and the bubble.
constexpr char kReadyTextKey[] = "home_member_ready";
constexpr char kStatusTextFormat[] = "home_member_status_%d";
constexpr char kPlaceTextKey[] = "home_member_place";
constexpr char kPlacePlaceholder[] = "{n}";
constexpr char kNoteTextKey[] = "home_member_note";
constexpr char kStandingTextKey[] = "home_member_standing";
constexpr char kOwnNameTextKey[] = "home_member_you";
// The home configuration value that moves a question from the player's room mates to the second text
// field with its answer buttons.
constexpr int32_t kAnswerConfig = 17;
// What the second answer button sends.
constexpr int32_t kAnswerMessage = 14778;
// The character's voice line and its bubble sound (the character's sounds A and B, the skin's own first).
constexpr int kVoiceSound = 1;
constexpr int kBubbleSound = 2;

// A null clip, a missing child and a child of another type all give null, so callers need to test
// only the result.
TextField* textChild(MovieClip* clip, int role) {
    return clip != nullptr ? dynamic_cast<TextField*>(clip->getChildByName(homeName(role))) : nullptr;
}

void show(DisplayObject* object, bool visible) {
    if (object != nullptr) {
        object->setVisible(visible);
    }
}

bool isLocalPlayer(const LongId& id) {
    const HomeMode* home = runningHomeMode();
    return home != nullptr && home->playerId() == id;
}

// Read anew on each call, so a changed configuration takes effect at the next refresh or tick.
int32_t answerConfig() {
    const HomeMode* home = runningHomeMode();
    return homeConfigValue(home != nullptr ? &home->logic() : nullptr, kAnswerConfig, 0);
}

// The settings row that lets plain notes (kind 2) into the bubbles; without it only quick messages show.
constexpr char kBubbleNotesSetting[] = "HomeBubbleShowsNotes";

const CharacterData* asCharacter(const GameData* row) { return dynamic_cast<const CharacterData*>(row); }
const Table29Data* asSkin(const GameData* row) { return dynamic_cast<const Table29Data*>(row); }

// A quick message row's kind (table 40; -1 without one).
int32_t rowKind(const GameData* row) {
    const auto* quick = dynamic_cast<const Table40Data*>(row);
    // The -1 matches none of the kinds tested in refreshBubble, so a quick message without a
    // usable row shows no bubble.
    return quick != nullptr ? quick->getKind() : -1;
}

// The row's own text localized (its text key when the row has no text).
String quickMessageText(const GameData* row) {
    const auto* quick = dynamic_cast<const Table40Data*>(row);
    if (quick == nullptr) {
        return String();
    }
    const String& own = quick->getText1();
    const String& key = own.isEmpty() ? quick->getTextKey() : own;
    return localizedTextOr(key.c_str(), key.c_str());
}

// The bubble's answer button of that role: made once over its clip child (the home screen listens to it),
// then found again by its name; null when the bubble has no such child.
Button* makeAnswerButton(HomeLayoutScreen& screen, MovieClip* bubble, int role) {
    if (auto* made = dynamic_cast<Button*>(bubble->getChildByName(homeName(role)))) {
        return made;
    }
    return screen.createButtonOnClip(bubble, String(homeName(role)));
}

// Takes a slot out of the display list and deletes it.
void dropSlot(std::unique_ptr<ClipSlot>& slot) {
    // A slot that was never placed has no parent and is only deleted.
    if (slot != nullptr && slot->getParent() != nullptr) {
        slot->getParent()->removeChild(slot.get());
    }
    slot.reset();
}

} // namespace

bool bubbleShowsNotes() {
    DataTable09* settings = DataTable09::getRegistered();
    const Table03Data* row = settings != nullptr ? settings->findSetting(String(kBubbleNotesSetting), false) : nullptr;
    return row != nullptr && row->boolValue;
}

bool messageIsUnread(const BubbleLog& log, const BubbleMessage* message) {
    if (message == nullptr || message->flagged) {
        return false;
    }
    if (!log.hasReadMarker) {
        return true;
    }
    // Messages are ordered by identityA, then identityB. With the marker at (1, 50), the messages
    // (1, 51) and (2, 0) are unread, while (1, 50) itself is read.
    return message->identityA > log.readMarkerA ||
           (message->identityA == log.readMarkerA && message->identityB > log.readMarkerB);
}

bool messageHasRowKind4(const BubbleMessage& message) { return rowKind(message.row) == 4; }

String senderNameText(const BubbleMessage& message) {
    // Tested before the own-player check, so a message without a name gives an empty text even
    // when the local player sent it.
    if (message.senderName.isEmpty()) {
        return String();
    }
    if (isLocalPlayer(message.sender)) {
        return localizedTextOr(kOwnNameTextKey, "You");
    }
    return stripBlockedCodePointSequence(message.senderName);
}

// The host has to be found first: the bubble, header and info panel are all looked up through its
// parent, and without a host each of those lookups gives null.
MemberView::MemberView(HomeCharacterArea& area, MovieClip* placeClip, const TeamRoom::Member& member, int position)
    : area_(&area), position_(position) {
    if (placeClip != nullptr) {
        host_ = placeClip->findMovieClip(homeName(kHomeCharacterHost));
    }
    if (host_ != nullptr) {
        host_->addChildAt(this, 0);
    }
    if (MovieClip* bubble = bubbleClip()) {
        // Hidden before setMember runs, because refreshBubble takes a visible bubble with nothing
        // to say as one that must play its hiding animation.
        bubble->setVisible(false);
        bubble->gotoAndStop(0);
        answers_[0] = makeAnswerButton(area.screen(), bubble, kHomeBubbleAnswerA);
        answers_[1] = makeAnswerButton(area.screen(), bubble, kHomeBubbleAnswerB);
    }
    if (MovieClip* header = headerClip()) {
        header->setVisible(false);
        if (TextField* text = textChild(header, kHomeCharacterHeaderText)) {
            text->setVisible(true);
        }
    }
    // Comes after the header was hidden above, since the refresh inside decides whether the header
    // shows for this member.
    setMember(member);
    if (MovieClip* header = headerClip()) {
        header->setInteractive(false);
    }
}

std::unique_ptr<MemberView> MemberView::create(HomeCharacterArea& area, MovieClip* placeClip,
                                               const TeamRoom::Member& member, int position) {
    return std::make_unique<MemberView>(area, placeClip, member, position);
}

// The children are owned by smart pointers while the display list refers to them as well, so each
// is taken out of its parent before it is deleted. The name is blanked and the panel hidden
// because both belong to the layout and outlive this view.
MemberView::~MemberView() {
    if (MovieClip* panel = infoPanel()) {
        if (TextField* name = textChild(panel, kHomeCharacterName)) {
            name->setText(String());
        }
        panel->setVisible(false);
    }
    if (model_ != nullptr) {
        removeChild(model_.get());
        model_.reset();
    }
    dropSlot(emblem_);
    for (auto& card : sideCards_) {
        dropSlot(card);
    }
    for (auto& card : itemCards_.cards) {
        card.reset(); // its button leaves the frame clip
    }
    if (Sprite* parent = getParent()) {
        parent->removeChild(this);
    }
}

MovieClip* MemberView::findSiblingClip(const char* name) const {
    Sprite* parent = host_ != nullptr ? host_->getParent() : nullptr;
    // The type test is what makes the static_cast below valid.
    if (parent == nullptr || !parent->isMovieClip()) {
        return nullptr;
    }
    return static_cast<MovieClip*>(parent)->findMovieClip(name);
}

MovieClip* MemberView::bubbleClip() const { return findSiblingClip(homeName(kHomeCharacterBubble)); }
MovieClip* MemberView::headerClip() const { return findSiblingClip(homeName(kHomeCharacterHeader)); }
MovieClip* MemberView::infoPanel() const { return findSiblingClip(homeName(kHomeCharacterInfo)); }

// A ready member has a label in any case, and the local player has one only when ready. For others
// the status decides: 1 or 16 shows a label, while 2, 3 and 17 or more show none.
bool MemberView::showsHeaderLabel(const TeamRoom::Member& member) const {
    if (member.isReady) {
        return true;
    }
    if (isLocalPlayer(member.id)) {
        return false;
    }
    const int32_t status = member.status();
    return status < 17 && status != 2 && status != 3;
}

// The answer is true when this call went through a model build, and false when the model was left
// alone. The old rows are saved before being overwritten, because the decision further down
// compares them with the new ones.
bool MemberView::setMember(const TeamRoom::Member& member) {
    const bool readyNow = member.isReady;
    // True only on the change from not ready to ready; a member who stays ready does not trigger
    // it again.
    const bool becameReady = !lastReady_ && readyNow;
    lastReady_ = readyNow;
    member_ = member;
    own_ = isLocalPlayer(member.id);
    const GameData* oldCharacter = characterRow_;
    const GameData* oldSkin = skinRow_;
    characterRow_ = member.characterRow;
    skinRow_ = member.skinRow;
    const bool oldVariant = hasVariant_;

    const HomeUiContext* rooms = HomeUiContext::findInstance();
    const TeamRoom* room = rooms != nullptr ? rooms->teamRoom.get() : nullptr;
    if (MovieClip* panel = infoPanel()) {
        panel->setVisible(true);
        if (TextField* name = textChild(panel, kHomeCharacterName)) {
            name->setTextFitted(member.name);
            name->setVisible(!member.name.isEmpty());
        }
        // Measured once per view, so later calls keep the first values even if the panel has moved
        // since. With bounds from 100 to 300 the stored centre is 200.
        if (!placed_) {
            placed_ = true;
            firstX_ = position_ == 0 || panel->getParent() == nullptr ? panel->getX() : panel->getParent()->getX();
            const QuadRect bounds = panel->getBoundsIn(panel->getParent());
            centreX_ = (bounds.left + bounds.right) * 0.5f;
        }
        if (TextField* standing = textChild(panel, kHomeCharacterStanding)) {
            // The standing is the third value; a member with fewer values shows 0.
            const int32_t value = member.values.size() > 2 ? member.values[2] : 0;
            standing->setTextFitted(String::format("%s %d", localizedTextOr(kStandingTextKey, "").c_str(), value));
        }
        // Without a room the count is taken as 1, so the leader mark needs a real room with at
        // least two members.
        const int32_t members = room != nullptr ? static_cast<int32_t>(room->members.size()) : 1;
        show(panel->getChildByName(homeName(kHomeCharacterLeaderMark)), members >= 2 && member.isLeader);
    }
    // Needs member_ to be stored already, since the bubble looks for messages of that member's id.
    // The sound goes with turning ready, not with a new message.
    refreshBubble(becameReady);
    refreshLayout();

    // The model: only a character with a look, and only anew when the character, skin or variant changed.
    const CharacterData* character = asCharacter(characterRow_);
    const Table29Data* skin = asSkin(skinRow_);
    if (skin == nullptr && character != nullptr) {
        // Only the local pointer falls back to the default look. skinRow_ stays as the member had
        // it, so the comparison below works on the member's own rows.
        skin = character->getDefaultAppearance();
    }
    if (character == nullptr || skin == nullptr) {
        return false;
    }
    // Rows are compared by address, not by content. As long as there is no model, the build is
    // tried on each call.
    if (model_ != nullptr && oldCharacter == characterRow_ && oldSkin == skinRow_ && oldVariant == hasVariant_) {
        return false;
    }
    if (model_ != nullptr) {
        // The old model leaves before the host is measured, so it cannot widen the bounds that
        // give the new model its size.
        removeChild(model_.get());
        model_.reset();
    }
    float width = 0.0f;
    if (host_ != nullptr) {
        const QuadRect bounds = host_->getBoundsIn(host_);
        width = bounds.right - bounds.left;
    }
    // The model stands in a square as wide as the host.
    model_ = createModelViewport(kModelViewKind, skin, character, hasVariant_, true, width, width);
    if (model_ != nullptr) {
        // Places start staggered: position 0 has no delay, position 2 waits two steps.
        model_->playAnimation(kIdleAnimation, static_cast<float>(position_) * kEntryDelayStep);
        addChildAt(model_.get(), 0);
    }
    // A new model greets the player after its place's delay (a member that just became ready does not).
    if (!becameReady) {
        // Any value of 0 or more arms the greeting in update. Position 0 gets 0, so the first
        // update with a positive dt already plays it.
        introTimer_ = static_cast<float>(position_) * kEntryDelayStep;
    }
    ++modelBuilds_;
    return true;
}

// Walks the log from its end, so the first match is the member's latest message. Kind 8 counts in
// any case, kind 2 only with notes allowed. The index is written only on a match; otherwise the
// caller's value stays.
const BubbleMessage* MemberView::newestMessage(const BubbleLog& log, bool withNotes, int* index) const {
    for (int i = static_cast<int>(log.messages.size()) - 1; i >= 0; --i) {
        const BubbleMessage& message = log.messages[static_cast<size_t>(i)];
        if (message.sender == member_.id && (message.kind == 8 || (withNotes && message.kind == 2))) {
            *index = i;
            return &message;
        }
    }
    return nullptr;
}

// Works in two stages: first it picks the bubble's kind and fills the text, then it starts the
// animation and sets visibility. The kind shown before is kept in previous, because a change of
// kind is one of the two reasons to play the opening again.
void MemberView::refreshBubble(bool playSound) {
    const int previous = bubbleKind_;
    if (MovieClip* header = headerClip()) {
        const int sideSize = area_->screen().teamSize();
        // With more than one player per side the header is shown for everyone, because it then
        // carries the place number instead of the ready or status text.
        header->setVisible(showsHeaderLabel(member_) || sideSize > 1);
        if (TextField* text = textChild(header, kHomeCharacterHeaderText)) {
            String label;
            if (sideSize < 2) {
                label = member_.isReady ? localizedTextOr(kReadyTextKey, "Ready")
                                        : localizedTextOr(String::format(kStatusTextFormat, member_.status()).c_str(), "");
            } else {
                // The placeholder doubles as the fallback template. Position 2 gives the number 3,
                // as places are counted from 1 on screen.
                label = localizedTextOr(kPlaceTextKey, kPlacePlaceholder)
                            .replace(String(kPlacePlaceholder), String::format("%d", position_ + 1));
            }
            text->setTextFitted(label);
        }
    }
    MovieClip* bubble = bubbleClip();
    // Without a bubble clip nothing below runs, the sound at the end included.
    if (bubble == nullptr) {
        return;
    }
    TextField* first = textChild(bubble, kHomeBubbleText);
    TextField* second = textChild(bubble, kHomeBubbleText2);
    if (first == nullptr) {
        // A bubble without its text is left as it was.
        bubbleKind_ = kBubbleNone;
        return;
    }
    int kind = kBubbleNone;
    bool fresh = false;
    {
        const BubbleLog& log = area_->bubbleLog;
        int index = -1;
        const bool withNotes = bubbleShowsNotes();
        const BubbleMessage* message = newestMessage(log, withNotes, &index);
        // Reading is judged by place in the log: with the marker at index 3, messages 0 to 3 are
        // read and message 4 is not.
        const bool read = message != nullptr && log.hasReadMarker && log.readMarkerIndex >= index;
        if (message != nullptr && !read) {
            // The identity of the last shown message is remembered so that a refresh with the same
            // message does not replay the opening animation.
            const bool isNew = !hasShownMessage_ || message->identityA != shownIdentityA_ ||
                               message->identityB != shownIdentityB_;
            if (message->kind == 2) {
                // A note has to pass this second test by identity as well; quick messages are
                // judged by the index alone.
                if (messageIsUnread(log, message)) {
                    first->setTextFitted(localizedTextOr(kNoteTextKey, ""));
                    kind = kBubbleText;
                    fresh = previous != kBubbleText || isNew;
                }
            } else {
                const int32_t rowType = rowKind(message->row);
                const String text = quickMessageText(message->row);
                // These kinds are plain statements, and so is a question (kind 7) asked by the
                // local player, who has nothing to answer. An empty text gives no bubble. Kinds
                // not handled here or below, such as 4, leave the bubble empty.
                if (rowType == 0 || rowType == 5 || rowType == 6 || (rowType == 7 && own_)) {
                    first->setTextFitted(text);
                    kind = text.isEmpty() ? kBubbleNone : kBubbleText;
                } else if (rowType == 7) {
                    // A question already shown with answers stays in the second field even if the
                    // configuration has left 1 in the meantime, so its text does not jump between
                    // fields.
                    const bool answers = answerConfig() == 1 || previous == kBubbleAnswer;
                    (answers && second != nullptr ? second : first)->setTextFitted(text);
                    kind = answers ? kBubbleAnswer : kBubbleText;
                }
                fresh = previous != kind || isNew;
            }
            // Remembered only when something is shown; a message that produced no bubble still
            // counts as new at the next refresh.
            if (kind != kBubbleNone) {
                // onButton reads this row to tell whether the bubble holds a question, so a note
                // clears it.
                shownRow_ = message->kind == 8 ? message->row : nullptr;
                hasShownMessage_ = true;
                shownIdentityA_ = message->identityA;
                shownIdentityB_ = message->identityB;
            }
        }
    }
    // Stricter than the choice of text field: the buttons need the configuration at 1 right now,
    // whatever the bubble showed before.
    const bool answers = kind == kBubbleAnswer && answerConfig() == 1;
    if (kind != kBubbleNone && fresh) {
        // The opening runs from frame 0 to the labelled frame and rests there. A clip without the
        // label plays through to its last frame.
        const int shown = bubble->getFrameIndexByLabel(kHomeBubbleShownLabel);
        bubble->playRangeOnce(0, shown >= 0 ? shown : bubble->getFrameCount() - 1);
    }
    // A visible bubble with nothing left to say is not switched off here. It plays on from its
    // current frame to the end and stays visible until tickBubble sees that finished. A message
    // arriving meanwhile sets this flag back to false, so the tick no longer hides the bubble.
    bubbleHiding_ = kind == kBubbleNone && bubble->isVisible();
    if (bubbleHiding_) {
        // Starting at the current frame lets a repeated refresh continue the hiding instead of
        // restarting it; a negative frame counts as 0.
        bubble->playRangeOnce(bubble->getCurrentFrame() < 0 ? 0 : bubble->getCurrentFrame(), bubble->getFrameCount() - 1);
    } else {
        bubble->setVisible(kind != kBubbleNone);
        show(first, kind == kBubbleText);
        show(second, kind == kBubbleAnswer);
        // The buttons are touched only for a fresh bubble. After an answer onButton hides them,
        // and a later refresh of the same question must not bring them back.
        if (fresh) {
            show(answers_[0], answers);
            show(answers_[1], answers);
        }
    }
    if (playSound) {
        playBubbleSound();
    }
    bubbleKind_ = kind;
}

// False means the button is not one of this view's, so the caller can offer it elsewhere. A
// missing answer button is null and never equals the address of a real one.
bool MemberView::onButton(Button& button) {
    if (&button != answers_[0] && &button != answers_[1]) {
        return false;
    }
    // An answer to the shown question: the second one declines it. Either way both buttons go.
    if (&button == answers_[1] && rowKind(shownRow_) == 7) {
        // Only the second button sends anything, and only for a question row. The first one just
        // makes the buttons disappear.
        HomeUiContext::getInstance().sendRoomRequest(kAnswerMessage, [](FieldRecord& fields) {
            fields.setNumber("optionB", 0);
        });
    }
    show(answers_[0], false);
    show(answers_[1], false);
    return true;
}

void MemberView::playBubbleSound() {
    PopupManager* popups = PopupManager::findInstance();
    // Silent while the home screen is hidden or any popup is open. The counter below therefore
    // counts only sounds that were really requested.
    if (!area_->screen().isVisible() || (popups != nullptr && popups->getTopPopup() != nullptr)) {
        return;
    }
    const CharacterData* character = asCharacter(characterRow_);
    if (character == nullptr) {
        return;
    }
    ++bubbleSounds_;
    SoundManager::instance().playSoundEntry(character->getSound(kBubbleSound, asSkin(skinRow_)), -1, -1, 1.0f, 0.0f, 1.0f);
}

void MemberView::tickBubble() {
    MovieClip* bubble = bubbleClip();
    // Completes the hiding begun in refreshBubble: the clip is switched off once its play state
    // has passed 1, not earlier, or the closing animation would be cut short.
    if (bubbleHiding_ && bubble != nullptr && bubble->getPlayState() > 1) {
        bubble->setVisible(false);
        bubbleHiding_ = false;
        // With the configuration at 1 the buttons keep their state inside the hidden bubble, and
        // the next fresh refresh sets them.
        if (answerConfig() != 1) {
            show(answers_[0], false);
            show(answers_[1], false);
        }
    }
}

// Voices need a running home mode with a controller, no room view on the screen and no suppression
// set on the area.
bool canPlayCharacterVoice(const HomeCharacterArea& area) {
    const HomeMode* home = runningHomeMode();
    if (home == nullptr || home->controller() == nullptr) {
        return false;
    }
    return !area.screen().hasRoomView() && !area.voiceSuppressed;
}

// The active flag gates the model and the badge timer. The greeting's countdown and the bubble run
// either way, so an inactive view still uses up its greeting.
void MemberView::update(bool active, float dt) {
    if (active && model_ != nullptr) {
        model_->update(dt);
    }
    // A negative timer means no greeting is due. playIntro puts it back to -1, so each arming
    // leads to one greeting.
    if (introTimer_ >= 0.0f) {
        introTimer_ -= dt;
        if (introTimer_ < 0.0f) {
            playIntro(active);
        }
    }
    ScalableWidget::update(dt);
    if (active) {
        badgeTimer_ -= dt;
        // The badge is polled on a timer, which is how changes in the group or friend list reach
        // it without a new setMember call.
        if (badgeTimer_ < 0.0f) {
            refreshGroupBadge();
            badgeTimer_ = kBadgeSeconds;
        }
    }
    tickBubble();
}

void MemberView::playIntro(bool active) {
    introTimer_ = -1.0f;
    if (active && canPlayCharacterVoice(*area_)) {
        // The cooldown belongs to the area, so one voice line mutes the greetings of the other
        // places that fall due while it lasts. Their animation still plays.
        if (area_->voiceCooldown <= 0.0f) {
            if (const CharacterData* character = asCharacter(characterRow_)) {
                SoundManager::instance().playSoundEntry(character->getSound(kVoiceSound, asSkin(skinRow_)), -1, -1, 1.0f,
                                                   0.0f, 1.0f);
            }
            ++voicesPlayed_;
            area_->voiceCooldown = kVoiceCooldownSeconds;
        }
    } else {
        // A greeting that may not speak starts the cooldown as well, which keeps the following
        // places quiet too.
        area_->voiceCooldown = kVoiceCooldownSeconds;
    }
    lastAnimation_ = active ? kIntroAnimation : kIdleAnimation;
    if (model_ != nullptr && model_->viewport() != nullptr) {
        if (ModelView* view = model_->firstModel()) {
            // An active view asks for the intro with the idle animation to follow; an inactive one
            // asks for idle with nothing after it.
            view->setAnimation(lastAnimation_, active ? kIdleAnimation : -1, active, -1.0f);
        }
    }
}

void MemberView::refreshGroupBadge() {
    MovieClip* badge = findSiblingClip(homeName(kHomeCharacterBadge));
    if (badge == nullptr) {
        return;
    }
    const GroupState& group = GroupState::getInstance();
    const char* label = kHomeBadgeOtherLabel;
    const GameData* emblem = nullptr;
    // Group membership wins over friendship, so a friend in the same group gets the group label. A
    // friend counts only with entry status 4; everyone else gets the other label. Only the group
    // case can have an emblem, and only while the group has its live object.
    if (group.hasMember(member_.id)) {
        label = kHomeBadgeGroupLabel;
        emblem = group.hasLiveObject() ? group.record()->badgeRow : nullptr;
    } else if (const FriendList* friends = getFriendList()) {
        const FriendEntry* entry = friends->find(member_.id);
        if (entry != nullptr && entry->status == 4) {
            label = kHomeBadgeFriendLabel;
        }
    }
    badgeLabel_ = label;
    badge->gotoAndStopAtLabel(label);
    // The badge is refreshed periodically, so an unchanged emblem row keeps its slot instead of
    // being rebuilt each time.
    if (emblem_ != nullptr && emblem_->getDataRow() == emblem) {
        return;
    }
    dropSlot(emblem_);
    DisplayObject* placeholder = badge->getChildByName(homeName(kHomeCharacterBadgeIcon));
    // The placeholder only marks the spot, so it is hidden whether or not an emblem takes its
    // place.
    show(placeholder, false);
    if (emblem != nullptr && placeholder != nullptr) {
        emblem_ = std::make_unique<ClipSlot>(emblem);
        emblem_->placeAtPlaceholder(badge, String(homeName(kHomeCharacterBadgeIcon)), 2, 0);
    }
}

void MemberView::refreshSideCards() {
    static const HomeRole kPlaces[2] = {kHomeSideCard1, kHomeSideCard2};
    for (size_t i = 0; i < 2; ++i) {
        MovieClip* placeholder = findSiblingClip(homeName(kPlaces[i]));
        if (placeholder == nullptr) {
            continue;
        }
        const GameData* entry = member_.sideEntries[i];
        if (entry == nullptr) {
            placeholder->setVisible(false);
            continue;
        }
        placeholder->setVisible(true);
        auto& card = sideCards_[i];
        // Read before the old card is dropped, so the replacement continues on the same frame. If
        // the old card stood on frame 5, the new one is set to 5; without an old card it starts at
        // 0.
        const int frame = card != nullptr && card->getClip() != nullptr ? card->getClip()->getCurrentFrame() : 0;
        dropSlot(card);
        card = std::make_unique<ClipSlot>(entry);
        if (Sprite* parent = placeholder->getParent(); parent != nullptr && parent->isMovieClip()) {
            card->placeAtPlaceholder(static_cast<MovieClip*>(parent), String(homeName(kPlaces[i])), 2, 0);
        }
        // The clip may be missing, and a negative frame is raised to 0.
        if (card->getClip() != nullptr) {
            card->getClip()->gotoAndStop(std::max(0, frame));
        }
        if (MovieClip* effect = placeholder->findMovieClip(homeName(kHomeSideCardEffect))) {
            effect->playRangeOnce(0, effect->getFrameCount() - 1);
        }
    }
}

void MemberView::refreshLayout() {
    MovieClip* frame = findSiblingClip(homeName(kHomeCharacterFrame));
    bool changed = false;
    if (frame != nullptr) {
        const bool firstItem = member_.itemRows[0] != nullptr;
        const bool secondItem = member_.itemRows[1] != nullptr;
        const int side = member_.sideEntries[1] != nullptr ? 2 : member_.sideEntries[0] != nullptr ? 1 : 0;
        // Any side entry selects the fourth label, whether one or two are set. Otherwise the
        // number of items picks it: none gives label 0, one item in either slot gives 1, both give
        // 2.
        const char* label = side > 0 ? kHomeFrameLabels[3] : kHomeFrameLabels[(firstItem ? 1 : 0) + (secondItem ? 1 : 0)];
        const int index = frame->getFrameIndexByLabel(label);
        // A layout without the label hides the frame and leaves infoState_ alone, so the next
        // valid label is compared with the last one that was shown.
        frame->setVisible(index >= 0);
        frame->setDimmed(index < 0);
        if (index >= 0) {
            frame->gotoAndStop(index);
            changed = index != infoState_;
            infoState_ = index;
        }
    }
    itemCards_.cardClip = frame;
    itemCards_.places = {homeName(kHomeItemCard4), homeName(kHomeItemCard5)};
    itemCards_.index = position_;
    itemCards_.currentPlayer = showsLocalPlayer();
    // Both cards get the same changed flag, which is true only when the frame moved to another
    // label in this call. A row that is no Table23Data is passed as null.
    refreshCharacterItemCard(itemCards_, dynamic_cast<const Table23Data*>(member_.itemRows[0]), 4, changed);
    refreshCharacterItemCard(itemCards_, dynamic_cast<const Table23Data*>(member_.itemRows[1]), 5, changed);
    refreshSideCards();
    centreNameLine();
}

// Changes only this view's copy of the member, so the next setMember replaces it. Slots out of
// range are ignored.
void MemberView::setSideEntry(int slot, const GameData* entry) {
    if (slot < 0 || slot >= static_cast<int>(member_.sideEntries.size())) {
        return;
    }
    member_.sideEntries[static_cast<size_t>(slot)] = entry;
    refreshLayout();
}

// Like setSideEntry, this edits the copy only. The layout refresh is needed because the number of
// items also picks the frame's label.
void MemberView::setItemRow(int slot, const GameData* item) {
    if (slot < 0 || slot >= static_cast<int>(member_.itemRows.size())) {
        return;
    }
    member_.itemRows[static_cast<size_t>(slot)] = item;
    refreshLayout();
}

// Keeps the name's visual centre fixed while its text changes. Say the base x is 10 and the first
// bounds run from 10 to 110: the centre is 60 and the offset 50. A shorter name from 10 to 70 has
// its centre at 40, so x becomes 10 + 50 - 30 = 30 and the name spans 30 to 90, centred on 60
// again.
void MemberView::centreNameLine() {
    MovieClip* panel = infoPanel();
    TextField* name = textChild(panel, kHomeCharacterName);
    if (name == nullptr || name->getParent() == nullptr) {
        return;
    }
    if (!nameLaidOut_) {
        // The line is centred where the layout centred it first.
        nameLaidOut_ = true;
        nameBaseX_ = name->getX();
        const QuadRect first = name->getBoundsIn(name->getParent());
        nameOffset_ = (first.left + first.right) * 0.5f - nameBaseX_;
    }
    // The bounds move with x, so the field goes back to its base before measuring; otherwise the
    // last shift would be counted again.
    name->setX(nameBaseX_);
    const QuadRect bounds = name->getBoundsIn(name->getParent());
    name->setX(nameBaseX_ + nameOffset_ - ((bounds.left + bounds.right) * 0.5f - nameBaseX_));
}

// Scales the view evenly to fit inside the target's box and then centres it there. The target's
// size is taken in its own coordinates, without its scale.
void MemberView::fitTo(const DisplayObject& target) {
    auto& self = static_cast<DisplayObject&>(*this);
    const QuadRect own = self.getBoundsIn(this);
    const QuadRect goal = const_cast<DisplayObject&>(target).getBoundsIn(const_cast<DisplayObject*>(&target));
    const float ownWidth = (own.right - own.left) * getScaleX();
    const float ownHeight = (own.bottom - own.top) * getScaleY();
    // Written as a negated comparison so that a NaN size is refused along with zero. An empty view
    // keeps its scale and position, and the divisions below stay defined.
    if (!(ownWidth > 0.0f) || !(ownHeight > 0.0f)) {
        return;
    }
    // The smaller ratio wins, so neither side exceeds the box. Own size 50 by 100 at scale 2 is
    // 100 by 200; for a goal of 200 by 300 the ratios are 2 and 1.5, and the new scale is 1.5 * 2
    // = 3.
    const float scale = std::min((goal.right - goal.left) / ownWidth, (goal.bottom - goal.top) / ownHeight) * getScaleX();
    setScale(scale, scale);
    float stageX = 0.0f;
    float stageY = 0.0f;
    // The goal's centre goes through stage coordinates because view and target may have different
    // parents. Without a parent the stage values are used directly.
    target.localToGlobal((goal.left + goal.right) * 0.5f, (goal.top + goal.bottom) * 0.5f, stageX, stageY);
    float localX = stageX;
    float localY = stageY;
    if (Sprite* parent = getParent()) {
        parent->globalToLocal(stageX, stageY, localX, localY);
    }
    // Measured after the scaling, since that moves the centre. The view is then shifted by the
    // distance between the two centres, which works wherever its origin lies within its bounds.
    const QuadRect now = getBoundsIn(getParent());
    setPosition(getX() + localX - (now.left + now.right) * 0.5f, getY() + localY - (now.top + now.bottom) * 0.5f);
}

} // namespace ql
