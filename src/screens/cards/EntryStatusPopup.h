#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// The entry status popup (kind 85): what a listed player's (a group member's) status is, the name of the
// role the entry carries (1 to 8) under a fixed text, with two buttons that both close it. The entry
// browser's status action opens it for an entry. Main thread only.

namespace ql {

class HomeModel;
class ProfileSummary;

namespace entry_status {
inline constexpr const char kClipFile[] = "builtin/entry_status.qc";
inline constexpr const char kExport[] = "entry_status_popup";
inline constexpr const char kHeading[] = "heading";
inline constexpr const char kHeadingKey[] = "TID_ENTRY_STATUS_HEADING";
inline constexpr const char kStatusText[] = "status_text";
inline constexpr const char kOkButton[] = "ok_btn";
inline constexpr const char kOkLabelKey[] = "TID_ENTRY_STATUS_OK";
inline constexpr const char kCloseButton[] = "close_btn";
inline constexpr const char kHiddenChildren[3][16] = {"info_part", "back_part", "extra_part"};
// The role names by role index 1 to 8; with home model value 10040 at 1 each has an alternative
// (kAltRoleFormat over the key) used when the texts give it a text of its own.
inline constexpr const char kRoleKeys[8][24] = {"TID_ROLE_1", "TID_ROLE_2", "TID_ROLE_3", "TID_ROLE_4",
                                                 "TID_ROLE_5", "TID_ROLE_6", "TID_ROLE_7", "TID_ROLE_8"};
inline constexpr const char kAltRoleFormat[] = "%s_ALT";
inline constexpr int32_t kAltRoleModelValue = 10040;
inline constexpr int kOkId = 1;
} // namespace entry_status

// The key of the role's name (not localized): the table's key for 1 to 8, its alternative when the model's
// value 10040 is 1 and the texts hold one; empty for any other index.
String roleNameKey(int32_t role, const HomeModel* model);

class EntryStatusPopup final : public Popup {
public:
    QL_POPUP_CLASS(EntryStatusPopup, Popup, "entry_status")
    static constexpr int kKind = 85;

    // The popup for the entry: its role is the entry's value.
    static std::unique_ptr<EntryStatusPopup> create(const ProfileSummary& entry);
    explicit EntryStatusPopup(int32_t role);

    int32_t role() const { return role_; }
    // The id button (the first dialog button) closes the popup.
    void onActionButton(Button* button, int id) override;

private:
    int32_t role_ = 0;
};

} // namespace ql
