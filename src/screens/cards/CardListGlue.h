#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Quaternion.h"
#include "core/String.h"

// Small operations the card and list screens share, and the callables through which buttons and logic
// events reach them: a flag kept in the keychain, the rotation of a card's model view, numbered slots,
// hover and selection helpers, the group relation of a shown player, the refresh of a card collection,
// the content clip of a bundle's card, a flagged button, the top page of a paged popup, and the
// per-frame ticker of a list of item views. Main thread only.

namespace ql {

class CallbackButton;
class CardListPanel;
class CsvRow;
class ScalableWidget;
class DisplayObject;
class GroupMemberStatus;
class GroupState;
class ItemIconView;
class MovieClip;
class PagedPopup;
class RewardBundle;
class RewardItemView;
class TextField;
class TimedSlotsPopup;

namespace card_glue {
// The keychain flags: the prefix and the names the loading object's index selects.
inline constexpr char kFlagPrefix[] = "card_flag_";
inline constexpr const char* kFlagNames[] = {"intro_seen", "tier_seen", "list_seen"};
// Degrees to radians.
inline constexpr float kDegreesToRadians = 0.017453292f;
// A numbered slot: the child "slot_<n>", its value field (the localised "card.slot.<value>") and its text.
inline constexpr char kSlotFormat[] = "slot_%d";
inline constexpr char kSlotValueField[] = "value";
inline constexpr char kSlotValueKeyFormat[] = "card.slot.%d";
inline constexpr char kSlotTextField[] = "text";
inline constexpr char kMissingSlotFormat[] = "no slot %s in the clip";
// A bundle card's inner content child.
inline constexpr char kBundleContent[] = "content";
// The width of a widget of kind 10.
inline constexpr int kFixedWidthKind = 10;
inline constexpr float kFixedWidth = 250.0f;
// The group relations.
inline constexpr int kNoGroup = 1;
inline constexpr int kOtherGroup = 2;
inline constexpr int kSameGroup = 3;
inline constexpr int kSameGroupFlagged = 4;
} // namespace card_glue

// With a loading index: the keychain entry prefix + the index's name, read as a decimal int; true when
// it is there and not 0. False without an index, for an index without a name and without the entry.
bool readKeychainFlag(std::optional<int> loadingIndex);
// The rotation of three angles in degrees (half angles; x, then y, then z as the product gives).
Quaternion quaternionFromEulerDegrees(float x, float y, float z);

// The owner's child slot_<n>; null with a debug line naming it when missing.
DisplayObject* findNumberedSlot(MovieClip& owner, int n);
// The slot's value field shows the localised card.slot.<value>, its text field the text. The slot, or null.
DisplayObject* fillNumberedSlot(MovieClip& owner, int n, int value, const String& text);

// 0 when kind 0 counts above 0, else 1 when kind 1 does, else 0.
int firstPositiveKind(const std::function<int(int kind)>& countOf);

// Whether a touch is over a widget, kept between touches: a change calls onChange with the new state.
struct HoverState {
    bool over = false;
    std::function<void(bool over)> onChange;
};
// Whether the stage point lies in the widget's stage bounds; onChange hears when that differs from the
// state kept. Returns the new state.
bool updateHoverState(HoverState& state, DisplayObject& widget, float stageX, float stageY);

// The row's index in the rows selected with selectAt; false (nothing selected) when the row is absent.
template <class Row>
bool selectRowItem(const std::vector<Row*>& rows, const Row* row, const std::function<void(int index)>& selectAt) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == row) {
            selectAt(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// 1 when the shown player has no group record; 3 (4 with the screen's flag) when its group is the
// viewer's group; else 2.
int getGroupRelation(const GroupMemberStatus* shownGroup, const GroupState& viewer, bool screenFlag);

// refreshCardCollection (screens/cards/CardListPanel.h), then the open popup of kind 27 refreshed. Whether one was open.
bool refreshAndNotifyKind27(CardListPanel& panel);

// The card clip itself for a featured bundle or one of layout mode 1 or 2; else its inner content child
// (null without one).
DisplayObject* getBundleContentClip(MovieClip& cardClip, const RewardBundle& bundle);
// A callback button on the named child (null, quietly, when it is missing) with its flag member set; its
// press reaches the popup as its other buttons do.
CallbackButton* createFlaggedButton(ScalableWidget& popup, const char* name, uint8_t flag = 1);
// The page id of the popup's top page; 0 with no page.
int getTopPageId(const PagedPopup& popup);
// The popup's list updated (updateList); the popup closed when that succeeded. Whether it did.
template <class Popup, class List>
bool closeAfterListUpdate(Popup& popup, List& list) {
    if (!popup.updateList(list)) {
        return false;
    }
    popup.close();
    return true;
}
// Three text columns of a data row (Title, Description, IconExport); the empty text without the row or
// the column.
namespace card_glue {
inline constexpr char kTitleColumn[] = "Title";
inline constexpr char kDescriptionColumn[] = "Description";
inline constexpr char kIconColumn[] = "IconExport";
} // namespace card_glue
const String& rowTitleText(const CsvRow* row);
const String& rowDescriptionText(const CsvRow* row);
const String& rowIconText(const CsvRow* row);
// The number with the current language's digit grouping.
String formatCount(int n);
// 250 for a widget of kind 10, else 0.
inline float fixedWidthFor(int kind) { return kind == card_glue::kFixedWidthKind ? card_glue::kFixedWidth : 0.0f; }
inline bool hasFlagBit2(uint8_t flags) { return (flags & 0x04u) != 0; }
inline bool isNotKind6(int kind) { return kind != 6; }
// The widget's stored child (storedChild()) joins its clip.
template <class Widget>
bool addStoredChild(Widget& widget) {
    return widget.storedChild() != nullptr && widget.addChildToClip(widget.storedChild());
}
// The owner's linked panel (linkedPanel(), may be null) refreshed.
template <class Owner>
bool updateLinkedPanel(Owner& owner) {
    if (auto* panel = owner.linkedPanel()) {
        panel->refresh();
        return true;
    }
    return false;
}

// ---- callables ----

// cardCollectionRefresher: screens/cards/CardListPanel.h.
// Hands the logic event to the timed-slots popup.
std::function<void()> timedSlotsEventForwarder(TimedSlotsPopup& popup);

// The views of a list of item icons and items, run each frame, and the bundle they show.
class ItemViewsTicker {
public:
    ItemViewsTicker() = default;
    ItemViewsTicker(std::vector<ItemIconView*> icons, std::vector<RewardItemView*> views, const RewardBundle* bundle)
        : icons_(std::move(icons)), views_(std::move(views)), bundle_(bundle) {}

    // Every icon view, then every item view, updated with dt.
    void update(float dt);
    // The bundle holds exactly one entry, of type 4.
    bool showsSingleItem() const;
    // A bundle that is not such a bundle or whose type is not -1.
    bool showsOtherBundle() const;

private:
    std::vector<ItemIconView*> icons_;  // not owned
    std::vector<RewardItemView*> views_; // not owned
    const RewardBundle* bundle_ = nullptr;
};

} // namespace ql
