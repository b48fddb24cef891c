#pragma once

#include <cstdint>
#include <functional>

#include "core/String.h"
#include "ui/Popup.h"

// The entry list popup (kind 89): a text listing the entries of the message manager's entry list (its
// live records: id = primary, value = secondary, load = c, kind = d, flag, time = stamp in milliseconds,
// name = textB), rebuilt every frame, and three buttons that send the list's requests: a plain request
// (39003 with 0, 0, -1), the pick of an entry (39003 with 1, a mode and the entry's id) and the switch of
// the list's sort order (the manager sorts by value or by id, and 39004 with -1 goes out). The popup keeps
// no copy of the list. Main thread only.

namespace ql {

class GameButton;
class MessageManager;
struct SortableRecord;

namespace entry_list_popup {
inline constexpr int kKind = 89;
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "entry_list_popup";
// The list's background, which grows with the usable height beyond the design height.
inline constexpr const char kListBackground[] = "list_bg";
inline constexpr const char kListText[] = "list_text";
inline constexpr const char kHint[] = "hint";
inline constexpr const char kButtonsPart[] = "buttons";
inline constexpr const char kPlainButton[] = "plain_btn";
inline constexpr const char kSortButton[] = "sort_btn";
inline constexpr const char kPickButton[] = "pick_btn";
inline constexpr float kDesignHeight = 576.0f;
// The fixed texts: the close button's, the hint's and the three buttons' labels.
inline constexpr const char kCloseLabel[] = "Close";
inline constexpr const char kHintText[] = "Plain: any entry. Pick: the best entry. Sort: by value or by id.";
inline constexpr const char kPlainLabel[] = "Plain";
inline constexpr const char kSortLabel[] = "Sort";
inline constexpr const char kPickLabel[] = "Pick";
// The list text.
inline constexpr const char kEmptyText[] = "No entries";
inline constexpr const char kHeaderFormat[] = "Entries: %d\n";
// id, name, amount, unit, load, shown value, mark, extra.
inline constexpr const char kLineFormat[] = "%d %s %d%s load %d value %d%s%s\n";
inline constexpr const char kSecondsUnit[] = "s";   // an age of a minute or less
inline constexpr const char kMinutesUnit[] = "min"; // up to an hour, in whole minutes
inline constexpr const char kLongUnit[] = "s+";     // beyond an hour, in seconds to the whole minute
inline constexpr const char kNotedUnit[] = "n";     // an entry with a note
inline constexpr const char kMark[] = " *";
// A note's first and second numbers, its count and its mark.
inline constexpr const char kNoteFormat[] = " (%d/%d x%d%s)";
// The pick: the smallest value among the entries loaded below the first limit, else the oldest among
// those below the second.
inline constexpr int32_t kValueLoadLimit = 11;
inline constexpr int32_t kTimeLoadLimit = 15;
} // namespace entry_list_popup

class EntryListPopup final : public Popup {
public:
    QL_POPUP_CLASS(EntryListPopup, Popup, "entry_list_requests")

    // The wall clock the ages and the pick's mode are read from, in milliseconds since 1970.
    using Clock = std::function<int64_t()>;

    explicit EntryListPopup(Clock clock = Clock());
    ~EntryListPopup() override;

    // Shows the list text of the program's message manager (none: the empty text); no open or close
    // animation runs.
    void update(float dt) override;
    void onButtonPressed(Button& button) override;

    // The list text of the manager's entries at the time (whole seconds since 1970).
    static String buildListText(const MessageManager& manager, int64_t nowSeconds);
    // The entry the pick chooses, null when none qualifies.
    static const SortableRecord* pickEntry(const MessageManager& manager);
    // The mode sent for an entry of the kind at the time (whole seconds).
    static int32_t pickMode(int32_t kind, int64_t nowSeconds);

    GameButton* plainButton() const { return plainButton_; }
    GameButton* sortButton() const { return sortButton_; }
    GameButton* pickButton() const { return pickButton_; }
    bool sortByValue() const { return sortByValue_; }

private:
    int64_t nowSeconds() const;
    void sendPlain() const;
    void sendPick() const;
    void switchSort();

    Clock clock_;
    GameButton* plainButton_ = nullptr;
    GameButton* sortButton_ = nullptr;
    GameButton* pickButton_ = nullptr;
    bool sortByValue_ = false;
};

} // namespace ql
