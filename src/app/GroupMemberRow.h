#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/GroupState.h"
#include "core/LongId.h"
#include "core/String.h"
#include "home/PayloadRecords.h"
#include "ui/DisplayObject.h"

// The rows of the group member list: a member's name, what the member is doing now (from the group's
// presence records) and when the member was last seen.

namespace ql {

class TextField;

// Whether the id is the player's own (the running home's player); false without a running home.
bool isOwnPlayerId(const LongId& id);

// A member as the list shows it: the shown fields of a group member.
struct MemberRowRecord {
    // The shown fields of a member of the group state's member list (its display name, with its refs).
    static MemberRowRecord of(const GroupMember& member);

    LongId id;
    String name;
    int32_t lastSeenSeconds = 0; // seconds since the member was last seen (0 or less: unknown)
    // The member's name with its two row references, when the record holds one.
    std::optional<NamedRowRefs> namedRowRefs;

    // The record's references are cleared and dropped, then the given ones (none for null) are held.
    void setNamedRowRefs(std::unique_ptr<NamedRowRefs> refs) {
        if (namedRowRefs.has_value()) {
            namedRowRefs->reset();
        }
        namedRowRefs.reset();
        if (refs != nullptr) {
            namedRowRefs = std::move(*refs);
        }
    }
};

namespace group_row {
inline constexpr const char kTimeToken[] = "<TIME>";
inline constexpr const char kValueToken[] = "<N>";
inline constexpr const char kWhenToken[] = "<WHEN>";
inline constexpr int kStatusLines = 12;
} // namespace group_row

class GroupMemberRow : public Sprite {
public:
    // `fontSize` above 0: the last-seen field is set to that size at `fittedY` whenever its text changes.
    GroupMemberRow(const GroupState& group, bool showsNames, int fontSize = 0, float fittedY = 0.0f);
    ~GroupMemberRow() override;

    // Takes a copy of the member (the previous one goes) and refreshes.
    void setRecord(const MemberRowRecord& record);
    const MemberRowRecord* record() const { return record_.get(); }
    // No member, no texts.
    void resetFields();
    // Shows the member's name, status and last-seen time (nothing without a member).
    void refresh();

    TextField& nameField() const { return *name_; }
    TextField& statusField() const { return *status_; }
    TextField& lastSeenField() const { return *lastSeen_; }
    // The status line the last refresh chose (0 to 11; -1 none).
    int statusLine() const { return statusLine_; }

private:
    const GroupState& group_;
    bool showsNames_;
    int fontSize_;
    float fittedY_;
    std::unique_ptr<MemberRowRecord> record_;
    std::unique_ptr<TextField> name_;
    std::unique_ptr<TextField> status_;
    std::unique_ptr<TextField> lastSeen_;
    String lastFitted_;
    int statusLine_ = -1;
};

} // namespace ql
