#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "app/KeyListsTaker.h"
#include "ui/ClipWidget.h"
#include "ui/Popup.h"

// Two popups that show data rows as item widgets in a scrolling area.
//
// The row details popup (kind 168) lists the entries of one data row (one item per filled column: its
// name and its value) under the row's localised title. Touching it refreshes the home screen; each frame
// it steps its open animation, its scroll view and its items. Closing it releases its items, the last
// first, before its scroll view goes.
//
// The item strip popup (kind 114) shows one item per row side by side on a horizontal strip. Touching it
// refreshes the top popup. Its deletion drops the items (the last first), empties the strip and deletes
// what it holds. Main thread only.

namespace ql {

class GameData;
class MovieClip;
class ScrollView;

namespace row_details {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "row_details_popup";
inline constexpr const char kItemExport[] = "row_details_item";
inline constexpr const char kTitleField[] = "row_title";
inline constexpr const char kTitleIcon[] = "title_icon";
inline constexpr const char kInnerFrame[] = "inner_frame";
inline constexpr const char kEntriesArea[] = "entries_area";
inline constexpr const char kEmptyText[] = "empty_text";
inline constexpr const char kItemName[] = "name";
inline constexpr const char kItemValue[] = "value";
inline constexpr float kItemSpacing = 4.0f;
} // namespace row_details

namespace item_strip {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "item_strip_popup";
inline constexpr const char kContentExport[] = "item_strip_content";
inline constexpr const char kStripArea[] = "strip_area";
inline constexpr float kDefaultSpacing = 12.0f;
} // namespace item_strip

// One item of the two popups: a widget on the item clip that shows a name and a value.
class DetailItem : public ScalableWidget {
public:
    DetailItem(const String& name, const String& value);
    ~DetailItem() override;
    // Per frame, while its popup shows it.
    void update(float dt) override;
    // Leaves the scroll view that showed it (its place in its popup's list given).
    void release(int index, ScrollView* view);
    float seconds() const { return seconds_; }

    // Told of every release (tests and tools watch the order); none by default.
    using ReleaseWatcher = std::function<void(const DetailItem& item, int index, ScrollView* view)>;
    static ReleaseWatcher& releaseWatcher();

private:
    float seconds_ = 0.0f;
};

class RowDetailsPopup final : public Popup {
public:
    QL_POPUP_CLASS(RowDetailsPopup, Popup, "row_details")
    static constexpr int kKind = 168;

    explicit RowDetailsPopup(const GameData* row);
    ~RowDetailsPopup() override;

    bool onTouchBegin(const TouchEvent& event) override;
    void update(float dt) override;
    bool closesOnOutsideTap() const override { return false; }
    bool isModal() const override { return true; }
    // The items released (the last first) and dropped.
    void clearItems();

    const GameData* row() const { return row_; }
    ScrollView* scrollView() const { return scrollView_.get(); }
    const std::vector<std::unique_ptr<DetailItem>>& items() const { return items_; }
    Button* dialogButton() const { return dialogButton_; }

private:
    // One item per filled column of the row, one under the other.
    void fill();

    const GameData* row_ = nullptr;
    std::unique_ptr<ScrollView> scrollView_;
    std::vector<std::unique_ptr<DetailItem>> items_;
    Button* dialogButton_ = nullptr;
};

// Shows the row's details popup (no flags). False without a popup manager or when it refused the popup.
bool showRowDetailsPopup(const GameData* row);

// Kind 114 is also the popup of the group's tiers: the server's keyed number lists (22173) are handed to
// the open one through IKeyListsTaker.
class ItemStripPopup final : public Popup, public IKeyListsTaker {
public:
    using PopupTagOwner = ItemStripPopup;
    static constexpr PopupInterfaceTag kPopupInterface{"item_strip"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        if (&tag == &IKeyListsTaker::kPopupInterface) {
            return static_cast<IKeyListsTaker*>(this);
        }
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    static constexpr int kKind = 114;

    // One item per row (named by its localised text key), side by side.
    static std::unique_ptr<ItemStripPopup> create(const std::vector<const GameData*>& rows);
    ItemStripPopup();
    ~ItemStripPopup() override;

    bool onTouchBegin(const TouchEvent& event) override;
    void update(float dt) override;
    bool closesOnOutsideTap() const override { return false; }
    bool isModal() const override { return false; }
    // The tier rows these lists would update are not part of the strip yet: the message is taken and
    // deleted (counted), and nothing on the popup changes.
    void takeKeyLists(MessagePtr message) override;
    int keyListsTaken() const { return keyListsTaken_; }

    MovieClip* content() const { return content_.get(); }
    ScrollView* strip() const { return strip_.get(); }
    const Array<DetailItem*>& items() const { return items_; }
    float spacing() const { return spacing_; }
    Button* dialogButton() const { return dialogButton_; }

private:
    void addItems(const std::vector<const GameData*>& rows);

    std::unique_ptr<MovieClip> content_;
    std::unique_ptr<ScrollView> strip_;
    std::unique_ptr<Sprite> extra_; // the strip's end marker
    Array<DetailItem*> items_;      // owned
    float spacing_ = -1.0f;
    float stripWidth_ = 0.0f;
    int32_t firstShown_ = 0;
    Button* dialogButton_ = nullptr;
    int keyListsTaken_ = 0;
};

} // namespace ql
