#pragma once

#include <cstdint>
#include <memory>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/ClipWidget.h"

// One of the four slots below the home's character places: a room invitation that waits (state 0: the
// invited player and the inviting member, "invited" beside the name) or the request this player sent
// (state 1: the asked player, "requested"). Its action button withdraws what it shows: an invitation
// through 14367 with the invited player, a sent request through 14880, which also forgets it. The slot is
// built around its clip of the home layout. Main thread only.

namespace ql {

class Button;
class MovieClip;
class TextField;
struct TeamRoomInvite;

class InviteSlot final : public ScalableWidget {
public:
    static constexpr int kEmpty = -1;
    static constexpr int kInvitation = 0;
    static constexpr int kRequest = 1;
    static constexpr const char kInvitedTextKey[] = "home_invite_slot_invited";
    static constexpr const char kRequestedTextKey[] = "home_invite_slot_requested";

    // Takes the layout clip over (it stays where it was); a clip without the action child has no button.
    explicit InviteSlot(std::unique_ptr<MovieClip> clip);
    // The slot in place of the named clip child of `parent` (which then owns it); null without one.
    static InviteSlot* createInPlaceOf(MovieClip& parent, const char* name);
    ~InviteSlot() override;

    void onButtonPressed(Button& button) override;
    void showInvite(const TeamRoomInvite& invite);
    void showRequest(const LongId& player, const String& text);

    int state() const { return state_; }
    const LongId* firstId() const { return first_.get(); }
    const LongId* secondId() const { return second_.get(); }
    Button* actionButton() const { return action_; }
    // The name field's text (empty when the slot shows none) and the state line.
    const String& keptText() const { return kept_; }
    TextField* nameField() const;
    TextField* stateField() const;

private:
    void attachButton();
    void showText(const String& text, const char* stateKey, const char* fallback);

    std::unique_ptr<LongId> first_;
    std::unique_ptr<LongId> second_;
    int state_ = kEmpty;
    Button* action_ = nullptr; // owned by the clip
    String kept_;
};

} // namespace ql
