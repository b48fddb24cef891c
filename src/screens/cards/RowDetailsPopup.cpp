// The row details popup and the item strip popup.
#include "screens/cards/RowDetailsPopup.h"

#include <cmath>
#include <utility>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/LocalizedText.h"
#include "data/CsvTable.h"
#include "data/GameData.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"

namespace ql {

namespace {

// The placeholder hidden and a scroll view over its rectangle beside it.
std::unique_ptr<ScrollView> scrollViewOn(MovieClip* clip, const char* name) {
    // A missing clip, an unknown name, or a placeholder whose parent is not a sprite gives null,
    // so callers must test the result before using the view.
    DisplayObject* placeholder = clip != nullptr ? clip->getChildByName(name) : nullptr;
    if (placeholder == nullptr || placeholder->getParent() == nullptr || !placeholder->getParent()->isSprite()) {
        return nullptr;
    }
    std::unique_ptr<ScrollView> view = ScrollView::createFromBounds(*placeholder);
    placeholder->setVisible(false);
    // In the placeholder's place among its siblings: what the clip draws after it (its buttons) stays
    // above the scrolled content and takes its touches.
    auto* parent = static_cast<Sprite*>(placeholder->getParent());
    // The parent gets a raw pointer while the caller keeps ownership through the returned
    // unique_ptr, so the view has to leave its parent before it is deleted. With the placeholder
    // at index 3 the view goes in at 4.
    parent->addChildAt(view.get(), parent->getChildIndex(placeholder) + 1);
    return view;
}

// Takes the view apart from the inside out: its content is let go, it leaves its parent, and only
// then is it deleted. The pointer is null afterwards, so a second call does nothing.
void dropView(std::unique_ptr<ScrollView>& view) {
    if (view != nullptr) {
        view->clearContent();
        view->removeFromParent();
        view.reset();
    }
}

} // namespace

// ---- the item

DetailItem::DetailItem(const String& name, const String& value)
    : ScalableWidget(String(row_details::kClipFile), String(row_details::kItemExport)) {
    if (MovieClip* clip = getClip()) {
        clip->setTextFieldText(row_details::kItemName, name);
        clip->setTextFieldText(row_details::kItemValue, value);
    }
}

DetailItem::~DetailItem() = default;

// Only adds up the time the item has been stepped; the base class's update is not called.
void DetailItem::update(float dt) { seconds_ += dt; }

void DetailItem::release(int index, ScrollView* view) {
    // The watcher is told first, while the item is still in the view. An empty function tests
    // false and is skipped.
    if (const ReleaseWatcher& watcher = releaseWatcher()) {
        watcher(*this, index, view);
    }
    // A null view is allowed. The item is only taken out here; deleting it is left to the popup
    // that owns it.
    if (view != nullptr) {
        view->removeContent(this);
    }
}

DetailItem::ReleaseWatcher& DetailItem::releaseWatcher() {
    // One watcher shared by all items, created on the first call. It is returned by reference, so
    // assigning to the result replaces it for every later release.
    static ReleaseWatcher watcher;
    return watcher;
}

// ---- the row details popup

RowDetailsPopup::RowDetailsPopup(const GameData* row)
    : Popup(kKind, String(row_details::kClipFile), String(row_details::kExport), PanelLook()), row_(row) {
    // Centred on the usable width.
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    // Only x changes: a usable width of 1000 gives x = 500, while y stays as the base class set
    // it.
    setPosition(width * 0.5f, getY());
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    clip->setTextFieldText(row_details::kTitleField,
                           row_ != nullptr ? localized(row_->getTextKey()) : String());
    clip->setChildVisible(row_details::kTitleIcon, false);
    clip->setChildVisible(row_details::kInnerFrame, true);
    scrollView_ = scrollViewOn(clip, row_details::kEntriesArea);
    if (scrollView_ != nullptr) {
        scrollView_->setScrollX(false);
        scrollView_->setScrollY(true);
    }
    clip->setChildVisible(row_details::kEmptyText, false);
    dialogButton_ = addLabelledButton("close_btn", String("TID_ROW_DETAILS_CLOSE"));
    items_.clear();
    // Must come after the scroll view is made, because fill() returns at once without one.
    fill();
}

// The items leave the scroll view while it still exists; dropping the view first would leave
// clearItems() with no view to take them out of.
RowDetailsPopup::~RowDetailsPopup() {
    clearItems();
    dropView(scrollView_);
    row_ = nullptr;
    items_.shrink_to_fit();
}

// Walks the columns in table order with y as the top of the next item. Without a row, a table or a
// scroll view nothing is added.
void RowDetailsPopup::fill() {
    const CsvTable* table = row_ != nullptr ? row_->getCsvTable() : nullptr;
    if (table == nullptr || scrollView_ == nullptr) {
        return;
    }
    float y = 0.0f;
    for (int column = 0; column < table->getColumnCount(); ++column) {
        const String& value = row_->getStringColumn(column);
        // An empty column is skipped before y moves, so it leaves no gap: values "a", "" and "b"
        // give two adjacent items.
        if (value.isEmpty()) {
            continue;
        }
        auto item = std::make_unique<DetailItem>(table->getColumnName(column), value);
        item->setPosition(0.0f, y);
        const QuadRect box = item->getBounds();
        // The bounds are read after the item is positioned, and the next top follows from their
        // bottom. If the first item ends at 30, the next starts at 34.
        y = box.bottom + row_details::kItemSpacing;
        // The view gets a raw pointer; items_ owns the item. Moving the unique_ptr into the vector
        // does not move the item itself, so the pointer stays valid.
        scrollView_->addContent(item.get());
        items_.push_back(std::move(item));
    }
    // The content is as wide as the clip rectangle's right edge. Its height is the final y, which
    // includes the spacing after the last item and is 0 when no column was filled.
    scrollView_->updateContentSize(scrollView_->getClipRect().right, y);
}

bool RowDetailsPopup::onTouchBegin(const TouchEvent& event) {
    if (HomeMode* home = runningHomeMode()) {
        home->refreshHomeScreen(0, nullptr);
    }
    return Popup::onTouchBegin(event);
}

void RowDetailsPopup::update(float dt) {
    // Steps only the open and close animation here, where ItemStripPopup calls the whole
    // Popup::update.
    updateOpenCloseAnimation(dt);
    if (scrollView_ != nullptr) {
        scrollView_->update(dt);
    }
    for (const auto& item : items_) {
        item->update(dt);
    }
}

void RowDetailsPopup::clearItems() {
    // The index is signed so that an empty list starts at -1 and skips the loop. Three items are
    // released as 2, 1, 0, and the vector is cleared only afterwards, so each index passed on is
    // still the item's real place.
    for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
        items_[static_cast<size_t>(i)]->release(i, scrollView_.get());
    }
    items_.clear();
}

bool showRowDetailsPopup(const GameData* row) {
    PopupManager* popups = PopupManager::findInstance();
    // Without a manager the popup is not even created.
    return popups != nullptr && popups->showPopup(std::make_unique<RowDetailsPopup>(row));
}

// ---- the item strip popup

ItemStripPopup::ItemStripPopup()
    : Popup(kKind, String(item_strip::kClipFile), String(item_strip::kExport), PanelLook()) {
    dialogButton_ = addLabelledButton("close_btn", String("TID_ITEM_STRIP_CLOSE"));
    MovieClip* clip = getClip();
    content_ = createExportedClip(String(item_strip::kClipFile), item_strip::kContentExport);
    // An early return leaves strip_ and extra_ both null. Past this point extra_ is always made,
    // so a non-null strip_ in addItems() means that the end marker exists too.
    if (clip == nullptr || content_ == nullptr) {
        return;
    }
    clip->addChild(content_.get());
    strip_ = scrollViewOn(content_.get(), item_strip::kStripArea);
    if (strip_ != nullptr) {
        strip_->setScrollX(true);
        strip_->setScrollY(false);
        stripWidth_ = strip_->getClipRect().right;
    }
    extra_ = std::make_unique<Sprite>();
    spacing_ = item_strip::kDefaultSpacing;
}

std::unique_ptr<ItemStripPopup> ItemStripPopup::create(const std::vector<const GameData*>& rows) {
    auto popup = std::make_unique<ItemStripPopup>();
    popup->addItems(rows);
    return popup;
}

// Places the items left to right, with x as the left edge of the next one. Null rows are skipped
// and take no space.
void ItemStripPopup::addItems(const std::vector<const GameData*>& rows) {
    if (strip_ == nullptr) {
        return;
    }
    float x = 0.0f;
    for (const GameData* row : rows) {
        if (row == nullptr) {
            continue;
        }
        // Owned through the raw pointer in items_; the destructor deletes it.
        auto* item = new DetailItem(localized(row->getTextKey()), String());
        item->setPosition(x, 0.0f);
        const QuadRect box = item->getBounds();
        // With the default spacing of 12, an item whose right edge is at 100 puts the next one at
        // 112.
        x = box.right + spacing_;
        strip_->addContent(item);
        items_.add(item);
    }
    // The end marker closes the strip.
    extra_->setPosition(x, 0.0f);
    // Added before the size is updated, so the marker is already among the content at that time.
    strip_->addContent(extra_.get());
    strip_->updateContentSize();
}

void ItemStripPopup::takeKeyLists(MessagePtr message) {
    message.reset();
    ++keyListsTaken_;
}

// Each item leaves the strip before it is deleted, so the strip never holds a dead pointer. The
// end marker goes the same way: clearContent() runs before extra_ is freed. The strip sits inside
// content_, so it is dropped before that clip.
ItemStripPopup::~ItemStripPopup() {
    for (int i = items_.count() - 1; i >= 0; --i) {
        if (strip_ != nullptr) {
            strip_->removeContent(items_[i]);
        }
        delete items_[i];
    }
    items_.clear();
    if (strip_ != nullptr) {
        strip_->clearContent();
    }
    extra_.reset();
    dropView(strip_);
    if (content_ != nullptr) {
        content_->removeFromParent();
        content_.reset();
    }
    spacing_ = -1.0f;
    stripWidth_ = 0.0f;
    firstShown_ = 0;
}

bool ItemStripPopup::onTouchBegin(const TouchEvent& event) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->refreshTopPopup();
    }
    return Popup::onTouchBegin(event);
}

void ItemStripPopup::update(float dt) {
    Popup::update(dt);
    if (strip_ != nullptr) {
        strip_->update(dt);
    }
    for (DetailItem* item : items_) {
        item->update(dt);
    }
}

} // namespace ql
