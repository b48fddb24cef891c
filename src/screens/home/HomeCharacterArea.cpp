/*
 * Shows up to three characters on the home screen, the local player's in the centre and two at the
 * sides, together with the invite slots beside them. refreshTeam does the main work: it reads the
 * selected rows, takes the members from the team room or builds solo records without one, hands
 * them to assign, and only then fills the slots, since these depend on which side views exist.
 * Between refreshes, update advances the views and watchMessageLog renews their bubbles when the
 * team's log changes. The free functions compute a group's shortfall, pick whom to invite and send
 * the room choice.
 */
#include "screens/home/HomeCharacterArea.h"

#include <algorithm>
#include <limits>

#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "app/LazyPanel.h"
#include "data/GameData.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "net/FieldTable.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/InviteSlot.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql {

namespace {

// The item rows a character carries (the player's table-23 rows of these parameters).
constexpr int32_t kItemParams[2] = {4, 5};

// A member button clicks while its place shows a character (a plain button has no sound of its own).
void setMemberSound(Button* button, const String& sound) {
    // Only a GameButton can hold a sound; another button type, or null, is passed over.
    if (auto* game = dynamic_cast<GameButton*>(button)) {
        game->setSound(sound);
    }
}

} // namespace

int32_t groupValueDifference(const GroupState* group) {
    const GroupPresence* record = group != nullptr ? group->getOwnPresence() : nullptr;
    if (record == nullptr) {
        return 0;
    }
    const int64_t difference = record->start - record->offset;
    // Clamped before narrowing, so a difference beyond 32 bits stops at the limit and keeps its
    // sign instead of wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(difference, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t groupShortfall(const GroupState* group) { return groupShortfallOf(groupValueDifference(group)); }

int32_t groupShortfallOf(int32_t difference) {
    // A difference of -30 is a shortfall of 30, and 5 or 0 is none. The smallest int32 has no
    // positive counterpart, so negating it would overflow; it becomes the largest value.
    return difference <= 0 ? (difference == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max()
                                                                                : -difference)
                           : 0;
}

const InviteCandidate* firstInviteCandidate(const InviteCandidateList& list) {
    const InviteCandidate* first = nullptr;
    for (const InviteCandidate& candidate : list.candidates) {
        const bool isTarget = candidate.id == list.target;
        // A taken candidate still counts when it is the list's target and targetAllowed is set.
        // Being hidden, or having neither flagA nor flagB, rules out the target too.
        const bool eligible = (!candidate.taken || (isTarget && list.targetAllowed)) && !candidate.hidden &&
                              (candidate.flagA || candidate.flagB);
        if (!eligible) {
            continue;
        }
        // The target wins wherever it stands: with eligible A, B and target C the result is C, and
        // A is returned only when the loop ends without an eligible target. The pointer leads into
        // the list, so it is valid only as long as the list is unchanged.
        if (isTarget) {
            return &candidate;
        }
        if (first == nullptr) {
            first = &candidate;
        }
    }
    return first;
}

bool inviteFirstCandidate(const InviteCandidateList& list, const std::function<void()>& done) {
    const InviteCandidate* chosen = firstInviteCandidate(list);
    if (chosen == nullptr) {
        return false;
    }
    const LongId id = chosen->id;
    const bool invited = HomeUiContext::getInstance().invitePlayer(id, chosen->flagA);
    // The callback runs only after a successful invitation, and an empty one is allowed.
    if (invited && done) {
        done();
    }
    return invited;
}

bool requestRoomChoice(int position) {
    const HomeUiContext* rooms = HomeUiContext::findInstance();
    if (rooms == nullptr || rooms->teamRoom == nullptr) {
        return false;
    }
    HomeMode* home = runningHomeMode();
    if (home != nullptr) {
        // Pending home commands go out before the room request that follows.
        home->sendPendingCommands(false);
    }
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const GameData* row = nullptr;
    if (context != nullptr) {
        // Positions other than 1 and 2 use row 0, as does a side position without a row. The
        // request keeps the position asked for: position 2 without its own row sends row 0's id
        // with valueA 2. Without any row the id is 0.
        row = (position == 1 || position == 2) ? context->getRowAt(position) : nullptr;
        if (row == nullptr) {
            row = context->getRowAt(0);
        }
    }
    const int32_t chosen = row != nullptr ? row->getGlobalId() : 0;
    return HomeUiContext::getInstance().sendRoomRequest(14354, [chosen, position](FieldRecord& fields) {
        fields.setNumber("rowB", chosen);
        fields.setNumber("valueA", position);
    });
}

HomeCharacterArea::HomeCharacterArea(HomeLayoutScreen& screen) : screen_(&screen) {
    for (int i = 0; i < 3; ++i) {
        places_[static_cast<size_t>(i)] = screen.findPartChild(homeName(kHomeCharacterPlaces[i]));
    }
    for (int i = 0; i < 4; ++i) {
        const ScreenChildName* name = homeLayoutNames().find(kHomeInviteSlots[i]);
        MovieClip* holder = name != nullptr ? screen.holderOf(*name) : nullptr;
        if (holder != nullptr && holder->findMovieClip(name->name) != nullptr) {
            // The slot replaces the named clip in its holder; a layout without that clip leaves
            // the entry null, which later code checks. Slots start hidden and refreshTeam shows
            // those in use.
            slots_[static_cast<size_t>(i)] = InviteSlot::createInPlaceOf(*holder, name->name);
        }
        if (InviteSlot* slot = slots_[static_cast<size_t>(i)]) {
            slot->setVisible(false);
        }
    }
}

HomeCharacterArea::~HomeCharacterArea() {
    // Releasing the views here, in the destructor's body, means they go while the area's other
    // members still exist.
    for (auto& view : owned_) {
        view.reset();
    }
}

// Builds the record a place shows without a room. It reads selected_, so refreshTeam must fill
// that first. Each place carries the local player's id when a home is running, but only place 0
// gets the name; a place without a row keeps a null character and null item rows.
TeamRoom::Member HomeCharacterArea::soloRecord(int place) const {
    TeamRoom::Member record;
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const GameData* row = static_cast<size_t>(place) < selected_.size() ? selected_[static_cast<size_t>(place)] : nullptr;
    if (home != nullptr) {
        record.id = home->playerId();
    }
    record.characterRow = row;
    if (player != nullptr) {
        record.values = {player->getLevel(row), 0, 0};
        if (place == 0) {
            record.name = player->getName();
        }
        for (int i = 0; i < 2; ++i) {
            record.itemRows[static_cast<size_t>(i)] = row != nullptr ? player->findTable23Row(kItemParams[i], row) : nullptr;
        }
    }
    if (context != nullptr && row != nullptr) {
        for (int i = 0; i < 2; ++i) {
            record.sideEntries[static_cast<size_t>(i)] = context->findSelectedForRow(row, i);
        }
    }
    return record;
}

// Makes one place match its member: null drops the view and silences the side button, a first
// member creates the view, and a later one updates the existing view instead of rebuilding it.
// Position 0 is the centre and has no member button to set.
void HomeCharacterArea::assign(int position, const TeamRoom::Member* member) {
    auto& view = owned_[static_cast<size_t>(position)];
    if (member == nullptr) {
        view.reset();
        if (position > 0) {
            if (Button* button = screen_->memberButton(position)) {
                setMemberSound(button, String());
            }
        }
        return;
    }
    if (view == nullptr) {
        view = MemberView::create(*this, place(position), *member, position);
    } else {
        view->setMember(*member);
    }
    if (position > 0) {
        if (Button* button = screen_->memberButton(position)) {
            setMemberSound(button, getGameButtonSound());
        }
    }
}

void HomeCharacterArea::refreshTeam(bool immediate) {
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    // At least 1, so selected_[0] exists below even when the screen reports a team of 0.
    const int n = std::clamp(screen_->teamSize(), 1, 3);
    selected_.assign(static_cast<size_t>(n), nullptr);
    for (int i = 0; i < n; ++i) {
        selected_[static_cast<size_t>(i)] = context != nullptr ? context->getRowAt(i) : nullptr;
    }
    if (Button* choice = screen_->findRoleButton(kHomeCharacterChoiceButton)) {
        choice->setVisible(screen_->selectedEntry() != nullptr && selected_[0] != nullptr);
    }

    // The places grow with the screen's height; the side ones move out as they do.
    const Stage* stage = mainStage();
    const float height = stage != nullptr ? stage->usableHeight() : 0.0f;
    // The relative growth over the design height: a stage 10 percent taller gives 0.1, and one of
    // design height or without a known height gives 0, which leaves scale and position as laid
    // out.
    const float s = (height > 0.0f ? height : kDesignHeight) / kDesignHeight - 1.0f;
    // The layout's x positions are taken once, before the first shift. Reading them again on a
    // later refresh would add the shift to an already moved place.
    if (!basesTaken_) {
        basesTaken_ = true;
        for (int i = 0; i < 3; ++i) {
            baseX_[static_cast<size_t>(i)] = place(i) != nullptr ? place(i)->getX() : 0.0f;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (MovieClip* clip = place(i)) {
            const float scale = 1.0f + (i == 0 ? kCentreScaleStep : kSideScaleStep) * s;
            clip->setScale(scale, scale);
            if (i > 0) {
                clip->setX(baseX_[static_cast<size_t>(i)] + (i == 1 ? -kSideShift : kSideShift) * s);
            }
            clip->setVisible(true);
        }
    }

    const HomeUiContext* rooms = HomeUiContext::findInstance();
    const TeamRoom* room = rooms != nullptr ? rooms->teamRoom.get() : nullptr;
    std::array<const TeamRoom::Member*, 3> members{};
    if (room != nullptr) {
        int side = 1;
        for (const TeamRoom::Member& member : room->members) {
            if (home != nullptr && member.id == home->playerId()) {
                members[0] = &member;
            } else if (side < 3) {
                // Other members take places 1 and 2 in the room's order; further ones are not
                // shown.
                members[static_cast<size_t>(side++)] = &member;
            }
        }
        // Without the local player among the members the centre keeps what it showed.
        if (members[0] != nullptr) {
            assign(0, members[0]);
        }
    } else {
        soloRecords_.clear();
        for (int i = 0; i < n; ++i) {
            soloRecords_.push_back(soloRecord(i));
        }
        // A second loop on purpose: push_back may move the records, so their addresses are taken
        // only once the vector is complete.
        for (int i = 0; i < n; ++i) {
            members[static_cast<size_t>(i)] = &soloRecords_[static_cast<size_t>(i)];
        }
        assign(0, members[0]);
    }
    for (int i = 1; i < 3; ++i) {
        // An empty side place loses its view here, and the layout's own member child is hidden so
        // that it does not show in the view's stead.
        assign(i, members[static_cast<size_t>(i)]);
        if (members[static_cast<size_t>(i)] == nullptr && place(i) != nullptr) {
            static const HomeRole kMemberChildren[3] = {kHomeCentreMember, kHomeLeftMember, kHomeRightMember};
            if (DisplayObject* child = place(i)->getChildByName(homeName(kMemberChildren[i]))) {
                child->setVisible(false);
            }
        }
    }

    // Invite slots: a sent request takes slot 0; else the room's pending invitations fill the free ones.
    slotShown_.fill(false);
    if (rooms != nullptr && rooms->invitedPlayerId() != nullptr) {
        if (InviteSlot* slot = inviteSlot(0)) {
            slot->showRequest(*rooms->invitedPlayerId(), rooms->invitedText);
            slotShown_[0] = true;
        }
    } else if (room != nullptr && !room->invites.empty()) {
        std::vector<int> own;
        std::vector<int> others;
        // Slots 0 and 2 belong to side place 1, slots 1 and 3 to place 2, and only a place without
        // a view offers its pair. Invitations to the local player use 0 and 1, those to others 2
        // and 3. With place 1 occupied, the first invitation to another player therefore lands in
        // slot 3.
        if (view(1) == nullptr) {
            own.push_back(0);
            others.push_back(2);
        }
        if (view(2) == nullptr) {
            own.push_back(1);
            others.push_back(3);
        }
        size_t nextOwn = 0;
        size_t nextOther = 0;
        for (const TeamRoomInvite& invite : room->invites) {
            const bool mine = home != nullptr && invite.invitedId == home->playerId();
            std::vector<int>& free = mine ? own : others;
            size_t& next = mine ? nextOwn : nextOther;
            // An invitation without a free slot of its kind is skipped, but the loop goes on
            // because a later one may be of the other kind.
            if (next >= free.size()) {
                continue;
            }
            const int index = free[next++];
            if (InviteSlot* slot = inviteSlot(index)) {
                slot->showInvite(invite);
                slotShown_[static_cast<size_t>(index)] = true;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (InviteSlot* slot = inviteSlot(i)) {
            slot->setVisible(slotShown_[static_cast<size_t>(i)]);
        }
    }

    // The centre place opens up while a side place shows a character.
    if (MovieClip* centre = place(0)) {
        // The last frame is the open state: a clip of 10 frames goes to frame 9, and back to 0
        // when both sides are empty. The maximum keeps a clip without frames at 0.
        const int target = view(1) != nullptr || view(2) != nullptr ? std::max(0, centre->getFrameCount() - 1) : 0;
        if (immediate) {
            centre->gotoAndStop(target);
        } else {
            centre->playRangeOnce(std::max<int>(0, centre->getCurrentFrame()), target);
        }
    }
}

void HomeCharacterArea::refreshTeamViews() {
    for (int i = 0; i < 3; ++i) {
        if (MemberView* shown = view(i)) {
            shown->refreshBubble(false);
        }
    }
    screen_->refreshMemberInfoButtons();
}

void HomeCharacterArea::watchMessageLog() {
    const LazyPanel* panel = getLazyPanelB();
    const LazyStreamList* log = panel != nullptr ? panel->getTeamPart() : nullptr;
    // Either number changing triggers one refresh; both are then stored, so an unchanged log costs
    // only this comparison.
    if (log == nullptr || (log->lastIndex == seenLogLast_ && log->readCount == seenLogCount_)) {
        return;
    }
    seenLogLast_ = log->lastIndex;
    seenLogCount_ = log->readCount;
    refreshTeamViews();
}

bool HomeCharacterArea::onViewButton(Button& button) {
    for (int i = 0; i < 3; ++i) {
        // The first view that handles the button ends the search, and false tells the caller that
        // no view took it.
        if (MemberView* shown = view(i); shown != nullptr && shown->onButton(button)) {
            return true;
        }
    }
    return false;
}

void HomeCharacterArea::update(float dt) {
    if (voiceCooldown > 0.0f) {
        // Stops at zero: 0.1 left with a step of 0.25 gives 0, not a negative rest.
        voiceCooldown = std::max(0.0f, voiceCooldown - dt);
    }
    const PopupManager* popups = PopupManager::findInstance();
    // A hidden screen or an open popup makes the views inactive, yet they are still updated with
    // the elapsed time.
    const bool active = screen_->isVisible() && (popups == nullptr || popups->getTopPopup() == nullptr);
    for (int i = 0; i < 3; ++i) {
        if (MemberView* shown = view(i)) {
            shown->update(active, dt);
        }
    }
}

} // namespace ql
