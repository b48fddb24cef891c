#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "screens/home/GroupMemberListView.h"

// Operations the card and list screens share: building children on a clip, finding children across
// several clips, stacking a scroll page's sections, easing a group of items, splitting a link text,
// building sample and timed offers, and a few small accessors. Main thread only (stopWorker excepted).

namespace ql {

class Button;
class ClipWidget;
class CsvRow;
class DisplayObject;
class HomePanelSet;
class IButtonListener;
class MovieClip;
class Popup;
class RewardBundle;
class ScalableWidget;
class ScrollView;
class Sprite;
class StringPair;
class TextField;
struct RewardEntry;

namespace card_utils {
// The clip file sub-widgets are made from.
inline constexpr char kSubWidgetClipFile[] = "ui/main.qc";
// A labelled button's text child.
inline constexpr char kLabelChild[] = "label";
// A numbered button: its child "button_<n>", its label key "card.button.<n>" in the child "label".
inline constexpr char kNumberedChildFormat[] = "button_%d";
inline constexpr char kNumberedLabelFormat[] = "card.button.%d";
// The suffixed text, written as it stands (not translated): the format takes the text at {text}, then
// come the two texts and one of the two endings.
inline constexpr char kSuffixFormat[] = "[{text}]";
inline constexpr char kSuffixFirst[] = " ";
inline constexpr char kSuffixSecond[] = "-";
inline constexpr char kSuffixEndingOn[] = " +";
inline constexpr char kSuffixEndingOff[] = " -";
// The name of a named pair.
inline constexpr char kPairName[] = "text";
// A member row: its name field and its own-player marker.
inline constexpr char kMemberNameField[] = "name";
inline constexpr char kOwnMarker[] = "own_marker";
// The line a section placed after one that was not ready writes.
inline constexpr char kLateSectionLine[] = "section placed after a pending one";
// The first section's top.
inline constexpr float kSectionTop = 8.0f;
// A timed offer's end time.
inline constexpr int32_t kTimedBundleSeconds = 3600;
// The sample offers: their table, price and time steps, and the flag values of single and paired offers.
inline constexpr int32_t kSampleOfferTable = 29;
inline constexpr int32_t kSampleOfferPriceStep = 10;
inline constexpr int32_t kSampleOfferTimeStep = 3600;
inline constexpr int32_t kSingleOfferFlag = 123;
inline constexpr int32_t kPairedOfferFlag = 345;
// The reward type of an item entry.
inline constexpr int32_t kItemEntryType = 4;
// A link text: "<main>|<rest>", the main part "<head>:<word>".
inline constexpr char kLinkRestSeparator = '|';
inline constexpr char kLinkWordSeparator = ':';
inline constexpr char kLinkRequestWord[] = "request";
inline constexpr const char* kLinkPageWords[] = {"page", "profile", "shop", "news"};
inline constexpr char kLinkMissingRestLine[] = "link request without a target";
} // namespace card_utils

// ---- building children ----

// A scalable widget around the export of the sub-widget clip file, added to the parent (which takes it
// as a child; the caller owns it). A widget without its clip when the export is missing.
std::unique_ptr<ScalableWidget> makeSubWidget(Sprite& parent, const String& exportName);
// A button on the widget's named child whose label text child shows the localised label (null when
// the child is missing).
Button* makeLabelledButton(ClipWidget& widget, const char* childName, const String& labelKey);
// A button on the widget's named child that the owner listens to (null when the child is missing).
Button* makeListenedButton(IButtonListener& owner, ClipWidget& widget, const char* childName);
// The child button_<n> of the popup's clip is shown and becomes the button of id n, its label child
// showing the localised card.button.<n>. Null when the child is missing.
Button* makeNumberedButton(Popup& panel, int number);
// The child's horizontal scale becomes scale x usable / width: usable = screen width - (left + right
// inset) / scale, or, with safeArea, screen width + 2 x the larger inset - that inset sum. The main
// stage gives the screen; nothing without a stage, the child, or a width.
void stretchChildToScreenWidth(MovieClip& clip, const char* childName, bool safeArea);

// ---- finding children ----

// The first named child found in the clips, in their order (null clips skipped).
DisplayObject* findChildInClips(std::span<MovieClip* const> clips, const char* name);
// The first item whose id() equals the id; null when none.
template <class Item>
Item* findItemById(const std::vector<Item*>& items, const LongId& id) {
    for (Item* item : items) {
        if (item != nullptr && item->id() == id) {
            return item;
        }
    }
    return nullptr;
}

// ---- lists ----

// Every item's close(), then the owner's finishClosing().
template <class Owner>
void closeAllItems(Owner& owner) {
    for (auto* item : owner.items()) {
        if (item != nullptr) {
            item->close();
        }
    }
    owner.finishClosing();
}

// A section of a stacked page: updated with the frame time once it is ready, placed by its object.
class StackedSection {
public:
    virtual ~StackedSection() = default;
    virtual bool isReady() const = 0;
    virtual void update(float dt) = 0;
    virtual DisplayObject& object() = 0;
};

// A page of sections stacked in a scroll view: a header, the sections, a footer, and the empty room left
// below the last one.
struct SectionStack {
    ScrollView* view = nullptr;
    DisplayObject* header = nullptr;
    DisplayObject* footer = nullptr;
    std::vector<StackedSection*> sections;
    float margin = 0.0f;
};

// The view's content emptied; from y = 8 the header, every ready section (updated with dt) and, when a
// section was not ready, the footer followed by the pending sections (updated), each centred at half the
// emptied content's width (the view's content width) and at half its height below the last. A ready section after a pending one writes a debug line. The content
// is measured again and its rectangle's bottom extended by the margin. Returns the y below the last.
float stackSections(SectionStack& stack, float dt);

// An item eased between two heights: its own easing hook takes a, its y moves from startY to endY.
struct EasedItem {
    DisplayObject* object = nullptr;
    float startY = 0.0f;
    float endY = 0.0f;
    std::function<void(float)> ease; // the item's own easing (none: only its height moves)
};
// p clamped to 0..1; a = p + p((1 - p)(p - (1 - p))), q = p^2; each item's ease(a) runs and its y =
// (1 - q) startY + q endY.
void easeItems(std::span<EasedItem> items, float progress);

// ---- offers ----

// A bundle of the entry: price 0, state 2, the end time 3600 seconds, bundle kind 2 with the flag, else 1.
std::unique_ptr<RewardBundle> makeTimedBundle(std::unique_ptr<RewardEntry> entry, bool flag);
// Sample offers from the item rows (table 29), the last row first: price starts at n x 10 - 10, the end
// time at n x 3600 - 3600, both falling by a step per row. An item row with a partner, not locked, and
// with an owner it is not the default item of, becomes a one-entry offer (offer type 0, state at least
// 1, id 123); every second one also a two-entry offer of it and the one before (id 345). Stops after
// `count` offered rows. Returns how many offers were added.
int makeSampleOffers(std::vector<std::unique_ptr<RewardBundle>>& offers, int count);
// The rows asked for by the sample-offer setting: 1 gives 30, 2 gives 50, any other value 2.
int sampleOfferCountFor(int setting);

// ---- text ----

// A split link text: its kind (-1 unknown, 0 empty, 1 a request with its target in rest, 2 a page), the
// part before the rest separator and the part after it.
struct LinkText {
    String text;
    int kind = -1;
    String main;
    String rest;
};
void parseLinkText(LinkText& link, const String& text);
// The stored format filled with the text, then the two stored texts and the ending of the flag (stored
// texts as they stand: none is looked up as a translation key).
String buildSuffixedText(const String& text, bool flag);
// The pair becomes the stored name (first) and a copy of the text (second).
void initNamedPair(StringPair& storage, const String& text);
// Element `index` of the row's array column; -1 or an index past the array gives the first element.
const String& getRowArrayString(const CsvRow& row, int column, int index);

// ---- rows and menus ----

// A member of a list: the name, the player id and a second id.
struct MemberRecord {
    String name;
    LongId firstId;
    LongId secondId;
};
// The row's name field shows the name; the own marker is shown only for the own player. Returns the
// record's second id (the row keeps it).
LongId fillMemberRow(MovieClip& row, const MemberRecord& member, const LongId& ownPlayer);
// With the row's menu flag: the owner's menu opens beside the row (no target id, the upper frame) and
// the row is remembered. Whether it opened.
bool openOwnerMenuAtRow(HomePanelSet& menu, DisplayObject& row, bool menuFlag, DisplayObject** rememberedRow);
// The group member list's opener: the owner's menu at the list's main button.
GroupMemberListView::OwnerMenuOpener groupMemberMenuOpener(HomePanelSet& menu, DisplayObject** rememberedRow);

// When a popup of kind 27 is open it is refreshed; then the owner's runPendingListStep().
bool refreshOpenPopupOfKind27();
template <class Owner>
void refreshOpenPopup27(Owner& owner) {
    refreshOpenPopupOfKind27();
    owner.runPendingListStep();
}

// A worker with a stop flag and two condition variables its threads wait on.
struct StoppableWorker {
    std::atomic<bool> stop{false};
    std::condition_variable work;
    std::condition_variable done;
};
// The stop flag set, then every waiter of both variables woken.
void stopWorker(StoppableWorker& worker);

// ---- small checks ----

// A callable that closes the popup it captured (a popup that is gone by then is not touched).
std::function<void()> popupCloser(Popup& popup);

inline int32_t minutesToSeconds(int32_t minutes) { return minutes * 60; }
// A state of 0, 2 or 3 with a second value of 1.
inline bool isOpenStateWithOne(int32_t state, int32_t value) {
    return (state == 0 || state == 2 || state == 3) && value == 1;
}

} // namespace ql
