#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "net/CatalogueMessage.h"

// The question a list screen asks before it acts on another player: a plain popup naming the player, whose
// confirm button sends the action's message to the server and whose other button only closes it. Main
// thread only.

namespace ql {

class Popup;

// What the asking screen knows of the action: the player, the ids the action is about, the player's name
// and a second text.
struct ConfirmActionRecord {
    LongId targetId;
    std::vector<int32_t> ids;
    String name;
    String text2;
};

// Builds the action's message for the player from the record's ids (null: the action has no message).
using ConfirmMessageBuilder =
    std::function<std::unique_ptr<CatalogueMessage, MessageDeleter>(const std::vector<int32_t>& ids, const LongId& target)>;

namespace player_action_confirm {
inline constexpr char kClipFile[] = "ui/main.qc";
inline constexpr char kExport[] = "player_action_confirm";
inline constexpr char kTitle[] = "title";
inline constexpr char kTitleKey[] = "TID_PLAYER_ACTION_CONFIRM_TITLE";
inline constexpr char kText[] = "text";
inline constexpr char kTextKey[] = "TID_PLAYER_ACTION_CONFIRM_TEXT";
inline constexpr char kNameToken[] = "<NAME>";
inline constexpr char kConfirmButton[] = "confirm_btn";
inline constexpr char kConfirmKey[] = "TID_PLAYER_ACTION_CONFIRM_YES";
inline constexpr char kCancelButton[] = "cancel_btn";
inline constexpr char kCancelKey[] = "TID_PLAYER_ACTION_CONFIRM_NO";
// Hidden: the first before the cancel button is made, the other two after.
inline constexpr char kHiddenFirst[] = "extra_icon";
inline constexpr const char* kHiddenAfter[2] = {"extra_badge", "extra_info"};
} // namespace player_action_confirm

// Asks about the action: nothing without a builder or a record, or when the record lacks its player, its
// ids or a name. Otherwise a plain popup of the base kind shows the title and the text with the player's
// name; its confirm button sends the built message (through the pages' sender) and closes, its cancel
// button closes. The popup shown (owned by the popup manager), or null.
Popup* showConfirmAction(const ConfirmMessageBuilder& builder, const ConfirmActionRecord* record);

} // namespace ql
