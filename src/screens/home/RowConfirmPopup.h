#pragma once

#include <cstdint>
#include <memory>

#include "screens/ScreenNames.h"
#include "ui/Popup.h"

// The popup of kind 64 that a character view opens for a character row (table 16): a title, a text that
// names the character, a confirm button (id 1) and a cancel button (id 2), each with its sound, and the
// clip's close button (no label). The player's entry for the character is the running home context's entry for the
// row, else the home model's first-list entry. A GlobalId without a table-16 row logs a line and closes the
// popup at once. The ids are registered for onActionButton; what they do is the confirmation's own
// step, not built here. Main thread only.

namespace ql {

class GameData;
class HomeModelItem;
struct RowIntPair;

enum RowConfirmPopupRole : int {
    kRowConfirmContent,
    kRowConfirmTitle,
    kRowConfirmBody,
    kRowConfirmOk,
    kRowConfirmCancel,
    kRowConfirmClose,
    kRowConfirmPrice,
    kRowConfirmBadge,
    kRowConfirmRoleCount
};

namespace row_confirm {
inline constexpr const char kClipFile[] = "builtin/row_confirm_popup.qc";
inline constexpr const char kExport[] = "row_confirm_popup";
inline constexpr int32_t kRowTable = 16;
inline constexpr int kOkId = 1;
inline constexpr int kCancelId = 2;
inline constexpr const char kTitleKey[] = "row_confirm.title";
// The body's template: {what} takes the action text, {name} the character's localized name.
inline constexpr const char kBodyKey[] = "row_confirm.body";
inline constexpr const char kActionKey[] = "row_confirm.action";
inline constexpr const char kWhatMark[] = "{what}";
inline constexpr const char kNameMark[] = "{name}";
inline constexpr const char kOkSound[] = "button_confirm";
inline constexpr const char kCancelSound[] = "button_cancel";
} // namespace row_confirm

// The player's entry for a character row: the running home context's item (HomeContext::findEntryForRow);
// when the context has none, the home model's entry for the row (HomeModel::findEntryForRow, its row
// entries). Both empty without a row, or when neither has it.
struct HomeRowEntry {
    const HomeModelItem* item = nullptr;
    const RowIntPair* modelEntry = nullptr;
};
HomeRowEntry homeEntryForRow(const GameData* row);

const ScreenLayoutNames& rowConfirmPopupNames();
const char* rowConfirmPopupName(int role);

class RowConfirmPopup final : public Popup {
public:
    static constexpr int kKind = 64;

    explicit RowConfirmPopup(int32_t globalId);
    // The popup for the character row of the GlobalId (closed at once without that row).
    static std::unique_ptr<RowConfirmPopup> create(int32_t globalId);

    const GameData* row() const { return row_; }
    // The player's entry for the row: the context's item, else (none there) the home model's row entry.
    const HomeModelItem* entry() const { return entry_.item; }
    const RowIntPair* modelEntry() const { return entry_.modelEntry; }

private:
    const GameData* row_ = nullptr;
    HomeRowEntry entry_;
};

// Registers kind 64 as made by its opener (RowConfirmPopup::create with the row's GlobalId).
void registerRowConfirmPopupKind();

} // namespace ql
