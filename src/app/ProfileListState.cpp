/*
 * Keeps the list of player profiles in step with the server's messages and answers some of them
 * with a floating text or a further request. handleMessage is the way in: it updates the held
 * profiles, marks the list changed, and calls refresh, which raises the revision and hands back
 * and clears that mark. Follow-up status requests go out only for the selected player. Profiles
 * are owned by the list and are replaced or dropped as messages arrive, so pointers from find
 * should not be kept across messages.
 */
#include "app/ProfileListState.h"

#include <algorithm>

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "app/PlayerRequests.h"
#include "app/ServerFloatingTexts.h"
#include "core/Log.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// The 22xxx types are received and handled below; 12110 and 14113 are the two requests this code
// sends.
constexpr int32_t kProfileOneType = 22100;
constexpr int32_t kProfileStatusType = 22101;
constexpr int32_t kProfileListType = 22102;
constexpr int32_t kProfileStateType = 22104;
constexpr int32_t kProfileStateCheckType = 22105;
constexpr int32_t kProfileTextType = 22106;
constexpr int32_t kProfileValuesType = 22107;
constexpr int32_t kProfileBusyType = 22111;
constexpr int32_t kProfileNoticeType = 22125;
constexpr int32_t kProfileStatusRequestType = 12110;
constexpr int32_t kProfileRequestType = 14113;
// Stored texts name their values by placeholders (never as format strings: the texts come from data).
constexpr const char* kNamePlaceholder = "<NAME>";
constexpr const char* kValuePlaceholder = "<VALUE>";

std::unique_ptr<ProfileListState>& profileListHolder() {
    static std::unique_ptr<ProfileListState> holder;
    return holder;
}

// The home model's config value id, 0 without a running home.
int32_t profileListConfigValue(int32_t id) {
    // Any missing link in the chain from mode manager to model ends in 0, so the limit text of
    // state 6 then shows 0.
    ModeManager* modes = getModeManager();
    const auto* home = modes != nullptr ? dynamic_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
    const HomeContext* context = home != nullptr ? home->logic().getHomeContext() : nullptr;
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    return model != nullptr ? model->getIntValue(id, 0) : 0;
}

} // namespace

ProfileListState* getProfileListState() { return profileListHolder().get(); }

// A second call returns the existing state with its profiles and counters intact; only
// destroyProfileListState gives a fresh start.
ProfileListState& createProfileListState() {
    if (!profileListHolder()) {
        profileListHolder() = std::make_unique<ProfileListState>();
    }
    return *profileListHolder();
}

void destroyProfileListState() { profileListHolder().reset(); }

ProfileListState::ProfileListState() = default;
ProfileListState::~ProfileListState() = default;

// Lists the same nine types that handleMessage has cases for, so a new type needs a line in both.
bool ProfileListState::handles(int32_t type) {
    switch (type) {
    case kProfileOneType:
    case kProfileStatusType:
    case kProfileListType:
    case kProfileStateType:
    case kProfileStateCheckType:
    case kProfileTextType:
    case kProfileValuesType:
    case kProfileBusyType:
    case kProfileNoticeType:
        return true;
    default:
        return false;
    }
}

// Takes ownership and keeps one profile per id. A known player is replaced at the same position,
// which deletes the old record and ends pointers to it; a new one goes to the end. The list counts
// as changed even if the new profile equals the old.
void ProfileListState::store(std::unique_ptr<ProfileDetails> profile) {
    if (profile == nullptr) {
        return;
    }
    changed_ = true;
    for (std::unique_ptr<ProfileDetails>& held : profiles_) {
        if (held->head.id == profile->head.id) {
            held = std::move(profile);
            return;
        }
    }
    profiles_.push_back(std::move(profile));
}

ProfileDetails* ProfileListState::find(const LongId& player) {
    for (const std::unique_ptr<ProfileDetails>& held : profiles_) {
        if (held->head.id == player) {
            return held.get();
        }
    }
    return nullptr;
}

// Answers at once, with the held profile or with a placeholder that has only its id set. The
// placeholder is stored before the request goes out, so asking again for the same player finds it
// and sends nothing. The reference survives growth of the vector, because each profile has its own
// allocation, but not a replacement by store or a new whole list.
ProfileDetails& ProfileListState::requestProfile(const LongId& player) {
    if (ProfileDetails* known = find(player)) {
        return *known;
    }
    auto placeholder = std::make_unique<ProfileDetails>();
    placeholder->head.id = player;
    ProfileDetails& stored = *placeholder;
    profiles_.push_back(std::move(placeholder));
    MessageManager* messages = MessageManager::global();
    auto request = messages != nullptr ? makeCatalogueMessage(kProfileRequestType) : nullptr;
    if (request != nullptr) {
        request->fields().setId("playerId", player);
        request->fields().setNumber("value", 0);
        // release gives the message up to MessagePtr, and the counter rises only when sendMessage
        // reports success.
        if (messages->sendMessage(MessagePtr(request.release()))) {
            ++profileRequestsSent_;
        }
    }
    return stored;
}

// Reading the change mark also clears it, so a second call straight after answers false. The
// revision rises on each call, changed or not.
bool ProfileListState::refresh() {
    ++revision_;
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

void ProfileListState::floatText(const String& text, uint32_t argb) {
    // Recorded first, so the last text and colour are known even when no popup manager exists to
    // show them.
    lastText_ = text;
    lastColour_ = argb;
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingTextCentred(text, argb);
    }
}

void ProfileListState::floatText(const char* key, const char* english, uint32_t argb) {
    floatText(localizedOrEnglish(key, english), argb);
}

void ProfileListState::sendStatusRequest(const LongId& player) {
    // The zero test matters by itself: with nothing selected, a message carrying a zero id would
    // otherwise match the empty selection.
    if (selected_.isZero() || !(player == selected_)) {
        return;
    }
    MessageManager* messages = MessageManager::global();
    auto request = messages != nullptr ? makeCatalogueMessage(kProfileStatusRequestType) : nullptr;
    if (request == nullptr) {
        return;
    }
    request->fields().setId("playerId", player);
    if (messages->sendMessage(MessagePtr(request.release()))) {
        ++statusRequestsSent_;
    }
}

void ProfileListState::handleMessage(int32_t type, FieldRecord& fields) {
    // Every one of them but the whole list and the two value updates leads with a status.
    const bool hasStatus = type != kProfileListType && type != kProfileValuesType && type != kProfileBusyType;
    // The types without a status field read as 0 here.
    const auto status = hasStatus ? static_cast<int32_t>(fields.number("status")) : 0;
    switch (type) {
    case kProfileOneType: {
        // The profile popup (kind 82) has no screen here; the list keeps the profile. With the flag clear
        // the list also asks again about that player.
        if (status != 0) {
            // A refused profile changes nothing: the held one stays and no request follows.
            return;
        }
        const FieldValue& field = fields.at("profile");
        // Checks that a record is there before reading it; without one, the whole list is asked
        // for instead of a single player.
        ProfileDetails* details =
            field.present && !field.records.empty() ? profileDetails(fields.record("profile")) : nullptr;
        if (details == nullptr) {
            PlayerRequestState::instance().request(nullptr);
            return;
        }
        const LongId player = details->head.id;
        // The details belong to the message's fields, so the list stores its own clone.
        store(details->clone());
        PlayerRequestState::instance().request(&player);
        return;
    }
    case kProfileStatusType:
    case kProfileTextType:
        refresh();
        PlayerRequestState::instance().request(nullptr); // the whole list is asked for again
        return;
    case kProfileListType: {
        PlayerRequestState::instance().onAnswered(); // the answer to the last ask: the next may go out
        // Frees every held profile, placeholders included; references from find and requestProfile
        // end here.
        profiles_.clear();
        for (FieldRecord& holder : fields.at("profiles").records) {
            // An entry that yields no details is skipped, so the list can end up shorter than the
            // message.
            if (ProfileDetails* details = profileDetails(holder)) {
                profiles_.push_back(details->clone());
            }
        }
        changed_ = true;
        ++listUpdates_;
        if (!selected_.isZero() && find(selected_) == nullptr) {
            selected_ = LongId(); // the shown player left the list
        }
        // The pending action is used once: 1 counts an opening, 2 refreshes, and -1 means none. It
        // goes back to -1 below so that the next list does not repeat it.
        if (pendingAction_ == 1) {
            ++listOpens_;
        } else if (pendingAction_ == 2) {
            refresh();
        } else if (pendingAction_ != -1) {
            debugLog(String::format("profile list: unknown pending action %d", pendingAction_));
        }
        pendingAction_ = -1;
        return;
    }
    case kProfileStateType: {
        const LongId player = fields.at("player").id;
        // Status 0 and 3 both bring a new value, but only 0 asks for the player's status and ends
        // without a text. Status 3 goes on to the switch and gets the default text; status 4
        // leaves the profile alone and only shows its text.
        if (status == 0 || status == 3) {
            if (ProfileDetails* held = find(player)) {
                held->values[0] = static_cast<int32_t>(fields.number("value"));
                changed_ = true;
            }
            refresh();
            if (status == 0) {
                sendStatusRequest(player);
            }
        }
        if (status == 0) {
            return;
        }
        switch (status) {
        case 4:
            floatText("TID_PROFILE_STATE_4", "The player is busy", kRed);
            break;
        case 5:
            floatText("TID_PROFILE_STATE_5", "The player is away", kRed);
            break;
        case 6:
            floatText(localizedOrEnglish("TID_PROFILE_STATE_6", "The limit is <VALUE>")
                          .replace(String(kValuePlaceholder),
                                   String::format("%d", profileListConfigValue(kLimitConfigId))),
                      kRed);
            break;
        case 7: {
            // The second key's text stands in when the first comes back empty.
            const String first = localizedOrEnglish("TID_PROFILE_STATE_7", "");
            floatText(first.isEmpty() ? localizedOrEnglish("TID_PROFILE_STATE_7_DEFAULT", "Not possible now") : first,
                      kRed);
            break;
        }
        default:
            floatText("TID_PROFILE_STATE_DEFAULT", "Something went wrong", kRed);
            break;
        }
        return;
    }
    case kProfileStateCheckType: {
        // The value is taken whatever the status says; the status only decides which text follows.
        if (ProfileDetails* held = find(fields.at("player").id)) {
            held->values[0] = static_cast<int32_t>(fields.number("value"));
            changed_ = true;
        }
        refresh();
        if (status == 3) {
            floatText("TID_PROFILE_CHECK_3", "The player cannot be reached", kRed);
        } else if (status != 0) {
            floatText("TID_PROFILE_CHECK_DEFAULT", "The player did not answer", kRed);
        }
        return;
    }
    case kProfileValuesType: {
        const LongId player = fields.at("player").id;
        ProfileDetails* held = find(player);
        const auto state = static_cast<int32_t>(fields.number("state"));
        bool stateChanged = false;
        if (held != nullptr) {
            // Compared before the values are overwritten. With state 2 held and 5 received it is
            // true, and the selected player's status is asked for; a received 6 or 7 is stored
            // without a request. For a player not in the list it stays false.
            stateChanged = held->values[0] != state;
            held->values = {state, static_cast<int32_t>(fields.number("value2")),
                            static_cast<int32_t>(fields.number("value3")), static_cast<int32_t>(fields.number("value4")),
                            static_cast<int32_t>(fields.number("value5"))};
            changed_ = true;
        }
        refresh();
        if (stateChanged && state != 6 && state != 7) {
            sendStatusRequest(player);
        }
        return;
    }
    case kProfileBusyType: {
        const LongId player = fields.at("player").id;
        ProfileDetails* held = find(player);
        // A player not in the list gets no new entry, text or request; only the revision moves on.
        if (held == nullptr) {
            refresh();
            return;
        }
        const int32_t a = static_cast<int32_t>(fields.number("a"));
        const int32_t b = static_cast<int32_t>(fields.number("b"));
        // Worked out before the three writes below, which would hide the difference. With 3, 10,
        // 20 held, a message with a 10 and b 20 adds no change, while b 21 does. A change still
        // waiting from an earlier message is kept.
        changed_ = changed_ || held->values[0] != 3 || held->values[1] != a || held->values[2] != b;
        held->values[0] = 3;
        held->values[1] = a;
        held->values[2] = b;
        // The text appears only when something changed, so a repeated message stays silent. An
        // earlier change not yet refreshed also lets it through.
        if (refresh()) {
            const String name = held->head.name != nullptr ? *held->head.name : String();
            floatText(localizedOrEnglish("TID_PROFILE_BUSY", "<NAME> is in a battle").replace(String(kNamePlaceholder), name),
                      kWhite);
        }
        // Sent even when the values were the same, though still only for the selected player.
        sendStatusRequest(player);
        return;
    }
    case kProfileNoticeType: {
        const FieldValue& textField = fields.at("text");
        String text = textField.present ? textField.text : String();
        // The name comes from the message, else from the held profile, else from a general
        // wording, so the placeholder is not filled from an empty message text.
        if (text.isEmpty()) {
            const ProfileDetails* held = find(fields.at("player").id);
            text = held != nullptr && held->head.name != nullptr ? *held->head.name
                                                                  : localizedOrEnglish("TID_PROFILE_SOMEONE", "A player");
        }
        // The held profiles are not touched here. With the text "Rex", status 1 floats "Rex
        // declined" in orange and status 0 "Rex accepted" in white, if the English texts are used.
        const String line = status != 0 ? localizedOrEnglish("TID_PROFILE_NOTICE_REFUSED", "<NAME> declined")
                                         : localizedOrEnglish("TID_PROFILE_NOTICE", "<NAME> accepted");
        floatText(line.replace(String(kNamePlaceholder), text), status != 0 ? kOrange : kWhite);
        return;
    }
    default:
        return;
    }
}

} // namespace ql
