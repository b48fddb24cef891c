#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/String.h"

// Small operations of the list screens, card rows and popups:
// - addRangeRows: one row per range of a server data block (from, to, value), the row of a reference
//   value highlighted;
// - RankedListView / arrangeRankedItems: a column of items ordered by one rank and stacked in depth by
//   another;
// - text builders (formatStatLine, formatSignedNumber, makeTextPair), a labelled page button, a clip
//   lookup over a clip list, the availability marker and containsAllItems.
// Main thread only.

namespace ql {

class DisplayObject;
class FieldRecord;
class GameButton;
class IButtonListener;
class ListLayout;
class MovieClip;
class LoadingState;
class Message;
class ScrollView;

namespace list_utilities {
// The range rows: one export for block 2, another for every other block.
inline constexpr const char kRangeClipFile[] = "ui/main.qc";
inline constexpr const char kRangeRowExport[] = "range_table_row";
inline constexpr const char kRangeRowBlock2Export[] = "range_table_row_wide";
inline constexpr int32_t kWideRowBlock = 2;
inline constexpr const char kRangeText[] = "range_text";
inline constexpr const char kValueText[] = "value_text";
inline constexpr const char kHighlight[] = "highlight";
inline constexpr const char kOddBackground[] = "bg_odd";
inline constexpr const char kEvenBackground[] = "bg_even";
// A range from-to; its open end (to = -1) shows this text in the second place.
inline constexpr const char kRangeTemplateKey[] = "TID_RANGE_FROM_TO";
inline constexpr const char kRangeFromPlaceholder[] = "<FROM>";
inline constexpr const char kRangeToPlaceholder[] = "<TO>";
inline constexpr const char kOpenEndText[] = "+";
inline constexpr const char kRangeValueFormat[] = "x%s";
// The stat line: the name's key, the value texts of keys 9, 12 and 16, and the line.
inline constexpr const char kStatNameFormat[] = "TID_STAT_NAME_%d";
inline constexpr const char kStatChoiceFormat[] = "TID_STAT_CHOICE_%d";
inline constexpr int32_t kChoiceStatKeys[] = {9, 12, 16};
inline constexpr const char kStatLineKey[] = "TID_STAT_LINE";
inline constexpr const char kStatNamePlaceholder[] = "<NAME>";
inline constexpr const char kStatValuePlaceholder[] = "<VALUE>";
// formatSignedNumber: the form of a value that is not negative.
inline constexpr const char kUnsignedFormat[] = "+%d";
// storeIntInKeychain: the key is this prefix and the server environment's name.
inline constexpr const char kStoredIntKeyPrefix[] = "group.value.";
// The availability marker's child in the widget's clip.
inline constexpr const char kAvailabilityChild[] = "available";
} // namespace list_utilities

// The range rows' owner: the rows it keeps (in order) and the list they stand in.
struct RangeRowTarget {
    std::vector<std::unique_ptr<MovieClip>>& rows;
    ListLayout& list;
};

// One row per range (from, to, value) of the server data block `blockId` whose value is above 0: its
// range text (a single number when from = to), its value, and the highlight when from <= reference and
// (reference <= to or to = -1); rows not highlighted show the odd or even background by their place. The
// rows are appended to the target's rows and list. Answers the last highlighted row; null when none, or
// when the block is missing or empty.
MovieClip* addRangeRows(RangeRowTarget target, int32_t blockId, int32_t reference);

// An item of a ranked list view: where it stands in the column (displayRank) and in depth (depthRank).
struct RankedItem {
    DisplayObject* object = nullptr; // not owned
    int32_t displayRank = 0;
    int32_t depthRank = 0;
    float rememberedY = 0.0f; // its y in the column
    float targetOffset = 0.0f; // its place in depth order
};

class RankedListView {
public:
    explicit RankedListView(ScrollView* view) : view_(view) {}
    virtual ~RankedListView() = default;

    ScrollView* scrollView() const { return view_; }
    std::vector<RankedItem>& items() { return items_; }
    const std::vector<RankedItem>& items() const { return items_; }
    // What follows an arrangement (the base fits the content size to the items).
    virtual void afterArrange();

private:
    ScrollView* view_ = nullptr; // not owned
    std::vector<RankedItem> items_;
};

// Clears the view's content and puts every item back: in display-rank order as a centred column (each
// item's y the heights before it plus half its own, kept as its remembered y), with target offsets in
// depth-rank order (floored) and child indices in reverse depth order; equal ranks keep their order.
void arrangeRankedItems(RankedListView& list);

// True when every item's id is among the new list's ids (also for no items).
template <class Item, class IdOf>
bool containsAllItems(const std::vector<Item>& items, const std::vector<Item>& newList, IdOf idOf) {
    for (const Item& item : items) {
        bool found = false;
        for (const Item& other : newList) {
            if (idOf(other) == idOf(item)) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// "<name> <value>" by the stat line template: the key's localized name and its value in the map (keys 9,
// 12 and 16 show the localized choice of value - 1). Empty for a key of 0 or less, no map, a key
// without a name text, or a value of 0.
String formatStatLine(const std::map<int32_t, int32_t>* stats, int32_t key);

// A negative value as plain digits; any other through the unsigned format ("+5").
String formatSignedNumber(int32_t value);

// The pair of the text and a copy of `second`.
std::pair<String, String> makeTextPair(const char* text, const String& second);

// A button over the named child of `parent` listening to `page`, its label the localized key. A missing
// child is reported; null then.
GameButton* createLabelledPageButton(IButtonListener* page, MovieClip& parent, const char* childName,
                                     const char* labelKey);

// The named child clip of the first clip of the list that has one; null when none does.
MovieClip* findClipInList(const std::vector<MovieClip*>& clips, const char* name);

// The marker and the clip's availability child show while `flag` is set and home configuration value 15
// is not (either may be null).
void setAvailabilityVisible(DisplayObject* marker, MovieClip* clip, bool flag);

// A group list of values per row (22196) hands its entries to `rebuild` when it carries its list (a list
// received without its entries rebuilds nothing). True when the message is such a list, whether or not it
// carried one; false for any other message. The popups that show such a list rebuild through it.
bool applyListMessage(const Message& message, const std::function<void(const std::vector<FieldRecord>&)>& rebuild);

// The running session's loading state; null without one.
LoadingState* runningLoadingState();

// With a loading state: the value as decimal text in the keychain under the stored prefix joined with the
// name of the loading state's server environment (its slot in use). False without a loading state or
// when the keychain refused it.
bool storeIntInKeychain(int32_t value, const LoadingState* loading = runningLoadingState());

} // namespace ql
