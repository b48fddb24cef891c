#include "app/GroupMemberRow.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "app/SystemAlerts.h"
#include "core/LocalizedText.h"
#include "text/FontManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

struct KeyText {
    const char* key;
    const char* fallback;
};

// The status lines in the order they are tried.
constexpr KeyText kStatusTexts[group_row::kStatusLines] = {
    {"TID_MEMBER_YOU", "You"},
    {"TID_MEMBER_OFFLINE", "Offline"},
    {"TID_MEMBER_ONLINE", "Online"},
    {"TID_MEMBER_IN_BATTLE", "In battle for <TIME>"},
    {"TID_MEMBER_WATCHING", "Watching a battle for <TIME>"},
    {"TID_MEMBER_IN_SHOP", "In the shop"},
    {"TID_MEMBER_EDITING", "Editing a map for <TIME>"},
    {"TID_MEMBER_QUEUED", "Looking for a battle for <TIME>"},
    {"TID_MEMBER_IN_ROOM", "In a team room"},
    {"TID_MEMBER_AWAY", "Away for <TIME>"},
    {"TID_MEMBER_BUSY_FLAGGED", "Busy, not to be disturbed, for <TIME>"},
    {"TID_MEMBER_BUSY", "Busy for <TIME>"},
};
constexpr KeyText kLastSeenTemplate{"TID_LAST_SEEN", "Last seen <WHEN>"};
constexpr KeyText kLastSeenRecently{"TID_LAST_SEEN_RECENTLY", "recently"};
constexpr KeyText kLastSeenDays{"TID_LAST_SEEN_DAYS", "Last seen <N> days ago"};
constexpr KeyText kLastSeenHours{"TID_LAST_SEEN_HOURS", "Last seen <N> hours ago"};

// The localized text of the key; the fallback when no text could be looked up (localize then answers with
// the key itself, which must outlive the answer).
String textOf(const KeyText& text) {
    const String key(text.key);
    const String* found = localize(key);
    return found != nullptr && found != &key ? *found : String(text.fallback);
}

std::unique_ptr<TextField> makeField(float y, int size) {
    auto field = std::make_unique<TextField>();
    field->setFont(FontManager::firstFont());
    field->setBox({0, 0, 240, static_cast<float>(size + 4)});
    field->setFontSize(size);
    field->setY(y);
    field->setTextColour({0.9f, 0.9f, 0.95f, 1.0f});
    return field;
}

bool isBusy(int32_t state) {
    switch (state) {
    case 2: case 3: case 9: case 10: case 11: case 12: case 13:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isOwnPlayerId(const LongId& id) {
    ModeManager* modes = getModeManager();
    const auto* home = modes != nullptr ? dynamic_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
    return home != nullptr && home->player() != nullptr && home->playerId() == id;
}

// ---- GroupMemberRow

GroupMemberRow::GroupMemberRow(const GroupState& group, bool showsNames, int fontSize, float fittedY)
    : group_(group), showsNames_(showsNames), fontSize_(fontSize), fittedY_(fittedY),
      name_(makeField(0.0f, 16)), status_(makeField(20.0f, 12)), lastSeen_(makeField(36.0f, 12)) {
    addChild(name_.get());
    addChild(status_.get());
    addChild(lastSeen_.get());
}

GroupMemberRow::~GroupMemberRow() {
    removeAllChildren();
}

MemberRowRecord MemberRowRecord::of(const GroupMember& member) {
    MemberRowRecord record;
    record.id = member.id();
    record.lastSeenSeconds = member.lastSeenSeconds();
    if (const NamedRowRefs* refs = member.displayRecord()) {
        record.name = refs->name;
        record.namedRowRefs = *refs;
    }
    return record;
}

void GroupMemberRow::setRecord(const MemberRowRecord& record) {
    record_ = std::make_unique<MemberRowRecord>(record);
    refresh();
}

void GroupMemberRow::resetFields() {
    record_.reset();
    name_->setText(String());
    status_->setText(String());
    lastSeen_->setText(String());
    lastFitted_ = String();
    statusLine_ = -1;
}

void GroupMemberRow::refresh() {
    if (record_ == nullptr) {
        return;
    }
    const MemberRowRecord& member = *record_;
    if (showsNames_) {
        name_->setText(member.name);
    }
    const GroupPresence* presence = group_.findPresence(member.id);
    const int32_t state = presence != nullptr ? presence->state : -1;
    const int64_t elapsed = presence != nullptr ? group_.now() + presence->offset - presence->start : 0;
    const bool flagged = presence != nullptr && presence->flagged;
    const bool busy = presence != nullptr && state < 14 && isBusy(state);
    const bool me = isOwnPlayerId(member.id);

    const bool conditions[group_row::kStatusLines] = {
        me,
        !me && presence == nullptr,
        !me && state == 1,
        state == 5,
        state == 4,
        state == 7,
        state == 8,
        state == 14,
        state == 15,
        state == 16,
        !me && busy && flagged,
        busy && !me && !flagged,
    };
    statusLine_ = -1;
    for (int i = 0; i < group_row::kStatusLines; ++i) {
        if (conditions[i]) {
            statusLine_ = i; // a later match overwrites an earlier one
        }
    }
    if (statusLine_ >= 0) {
        const int seconds = static_cast<int>(std::clamp<int64_t>(elapsed, 0, INT32_MAX));
        remainingTimeLabel(status_.get(), true, textOf(kStatusTexts[statusLine_]), group_row::kTimeToken, seconds);
    }

    if (state == -1 || state == 0) {
        const int32_t t = member.lastSeenSeconds;
        const String recently =
            textOf(kLastSeenTemplate).replace(String(group_row::kWhenToken), textOf(kLastSeenRecently));
        if (group_.isListed(member.id)) {
            lastSeen_->setText(recently);
        } else if (t > 0 && t <= 3599) {
            lastSeen_->setText(recently);
        } else if (t >= 86400) {
            lastSeen_->setText(textOf(kLastSeenDays).replace(String(group_row::kValueToken), String() + (t / 86400)));
        } else if (t >= 3600) {
            lastSeen_->setText(textOf(kLastSeenHours).replace(String(group_row::kValueToken), String() + (t / 3600)));
        }
    }
    if (fontSize_ > 0 && !(lastSeen_->getText() == lastFitted_)) {
        lastSeen_->setY(fittedY_);
        lastSeen_->setFontSize(fontSize_);
        lastSeen_->refreshLayout(true, true, true);
        lastFitted_ = lastSeen_->getText();
    }
}

} // namespace ql
