/*
 * Puts scroll views in the place of placeholder text fields and lays out lists of items in them. A
 * placeholder gives the box, which is fitted to the screen while the field still exists; then the
 * view takes over the field's slot in the clip. Items are only recorded when added and reach the
 * view when a layout pass empties and refills its content, so a changed list needs a new pass. The
 * clips hold the views, and the lists hold their items, by plain pointer; the view itself belongs
 * to the ListLayout, the area's owner or the caller.
 */
#include "ui/ListLayout.h"

#include <algorithm>
#include <cmath>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {

float usableScreenWidth() {
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    return width;
}

float usableScreenHeight() {
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    return height;
}

// Negative on a screen smaller than the design size; boxes fitted with these values then shrink
// instead of growing.
float extraScreenWidth() { return usableScreenWidth() - list_layout::kDesignWidth; }
float extraScreenHeight() { return usableScreenHeight() - list_layout::kDesignHeight; }

namespace {

// The section header: a bar with its title field, top-left at its origin.
void registerListParts() {
    // The static makes this run once, at the first header, however many lists are created.
    static const bool registered = [] {
        ClipFileWriter w;
        w.addShape(1, {{-200, 0, 200, 32, 44, 58, 96, 255}});
        w.addTextField(2, String(), {-190, 4, 190, 28});
        // The name given to the text field here is the one makeHeader looks up, so the two have to
        // stay the same.
        w.addTimeline(3, {{1, "bar"}, {2, list_layout::kHeaderTitle}});
        w.addExport(list_layout::kHeaderExport, 3);
        const std::vector<uint8_t> bytes = w.write();
        registerBuiltInClipFile(String(list_layout::kPartsFile),
                                std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(),
                                                                              String(list_layout::kPartsFile))));
        return true;
    }();
    (void)registered;
}

std::unique_ptr<MovieClip> makeHeader(const String& key) {
    registerListParts();
    std::unique_ptr<MovieClip> header = acquirePanelPart(String(list_layout::kPartsFile), String(list_layout::kHeaderExport));
    if (header != nullptr) {
        if (TextField* title = header->findTextField(list_layout::kHeaderTitle)) {
            const String* text = localize(key);
            // A key without a translation is shown as it stands.
            title->setText(text != nullptr ? *text : key);
        }
    }
    return header;
}

float widthOf(const DisplayObject& item) { return item.getWidth(); }
float heightOf(const DisplayObject& item) { return item.getHeight(); }

// Takes the placeholder out of its clip: the view gets its index, matrix and colour and stands at the
// placeholder's place plus the box's corner, in whole units. The field is deleted.
void putInPlaceOf(TextField& field, ScrollView& view, const QuadRect& box) {
    // The cast relies on placeholderBox having checked that the parent is a movie clip.
    auto* owner = static_cast<MovieClip*>(field.getParent());
    // Read before the field is removed, since afterwards the field has no place in the clip any
    // more.
    const int index = owner->getChildIndex(&field);
    view.setMatrix(field.getMatrix());
    view.setColorTransform(field.getColorTransform());
    // Comes after setMatrix, so that the box's corner counts in the final place: a field at x 100
    // with a box starting at -20 puts the view at 80.
    view.setPositionRounded(field.getX() + box.left, field.getY() + box.top);
    // `removed` deletes the field at the end of this function, so callers must take the box and
    // any stage measure beforehand and not touch the field afterwards.
    std::unique_ptr<DisplayObject> removed = owner->removeChildInstance(&field);
    if (removed == nullptr) {
        field.removeFromParent();
    }
    // The clip gets a plain pointer; whoever owns the view has to keep it alive while it is shown.
    owner->addChildAt(&view, index);
}

// The bottom of the field's box on the stage.
float stageBottomOf(TextField& field, const QuadRect& box) {
    float bottom = 0.0f;
    // All four corners are checked because a turned or flipped field may have its lowest point at
    // any of them. The first corner sets the value outright, so a box wholly above y 0 is not
    // measured as 0.
    for (int corner = 0; corner < 4; ++corner) {
        float x = 0, y = 0;
        field.localToStage(corner % 2 == 0 ? box.left : box.right, corner < 2 ? box.top : box.bottom, x, y);
        bottom = corner == 0 ? y : std::max(bottom, y);
    }
    return bottom;
}

} // namespace

bool placeholderBox(MovieClip& clip, const char* name, TextField*& field, QuadRect& box) {
    field = clip.findTextField(name);
    if (field == nullptr || field->getParent() == nullptr || !field->getParent()->isMovieClip()) {
        // On failure `field` is null and `box` keeps its old value, which lets a caller try a
        // second name with the same variables.
        field = nullptr;
        return false;
    }
    box = field->getBox();
    return true;
}

// ---- ListLayout

std::unique_ptr<ListLayout> ListLayout::create(MovieClip& parent, int orientation, int verticalFit, int horizontalFit,
                                               const String& headerSwitch, const String& firstHeaderKey,
                                               const String& secondHeaderKey) {
    TextField* field = nullptr;
    QuadRect box{0, 0, 0, 0};
    if (!placeholderBox(parent, list_layout::kPlaceholder, field, box) &&
        !placeholderBox(parent, list_layout::kAltPlaceholder, field, box)) {
        reportError("a list needs its placeholder text field");
        return nullptr;
    }
    // Measured with the untouched box, since the growth below is worked out from it.
    const float stageBottom = stageBottomOf(*field, box);
    const float usableHeight = usableScreenHeight();
    float grow = 0.0f;
    if (verticalFit == kFitToBottom) {
        // With a usable height of 900 and the box ending at 700 on the stage, the box grows by
        // 200; a box ending below the usable height shrinks instead.
        grow = usableHeight - stageBottom;
    } else if (verticalFit == kFitExtraHeight) {
        grow = usableHeight - list_layout::kDesignHeight;
    }
    box.bottom += grow;
    if (horizontalFit == kFitExtraWidth) {
        // Half goes to each side, which keeps the middle of the list where the placeholder had it.
        const float half = extraScreenWidth() * 0.5f;
        box.left -= half;
        box.right += half;
    }
    if (verticalFit == kFitToBottom || verticalFit == kFitExtraHeight) {
        if (MovieClip* background = parent.findMovieClip(list_layout::kBackground)) {
            // The background grows by the same amount as the list box.
            background->setHeight(background->getHeight() + grow);
        }
    }
    auto view = std::make_unique<ScrollView>(std::max(box.right - box.left, 1.0f), std::max(box.bottom - box.top, 1.0f));
    view->setScrollerByteOption(0);
    // The reference stays good after the move below, because only the ownership of the view passes
    // to the list.
    ScrollView& shown = *view;
    auto list = std::make_unique<ListLayout>(std::move(view), orientation);
    shown.clipEnabled = true;
    shown.setScrollerIntOption(list_layout::kListAlignment);
    putInPlaceOf(*field, shown, box);
    // The switch is only tested for being empty; its text is not used. Without the first header no
    // second one is made, and a section without a header is not laid out.
    if (!headerSwitch.isEmpty()) {
        list->firstHeader_ = makeHeader(firstHeaderKey);
        if (!secondHeaderKey.isEmpty() && list->firstHeader_ != nullptr) {
            list->secondHeader_ = makeHeader(secondHeaderKey);
        }
    }
    return list;
}

ListLayout::ListLayout(std::unique_ptr<ScrollView> view, int orientation)
    : view_(view != nullptr ? std::move(view) : std::make_unique<ScrollView>(1.0f, 1.0f)), orientation_(orientation) {
    placeAxes();
}

ListLayout::~ListLayout() {
    // Empties the view first, so the headers are out of its content before they are handed back,
    // and the view leaves its parent before it is destroyed.
    removeAll();
    // The headers go back to their clip file for the next list.
    releasePanelPart(std::move(firstHeader_));
    releasePanelPart(std::move(secondHeader_));
    view_->removeFromParent();
}

void ListLayout::placeAxes() {
    switch (orientation_) {
    case kVertical:
        view_->setScrollX(false);
        view_->setScrollY(true);
        break;
    case kHorizontal:
        view_->setScrollX(true);
        view_->setScrollY(false);
        break;
    case kBothAxes:
        view_->setScrollX(true);
        view_->setScrollY(true);
        break;
    default:
        // The scroll flags stay as they were; layoutItems handles any value other than vertical as
        // a horizontal list.
        reportError(String::format("list orientation %d is not 1, 2 or 3", orientation_));
        break;
    }
}

void ListLayout::addItem(DisplayObject* item) {
    if (item != nullptr) {
        // Only recorded here; the item appears with the next layout pass or readdItems.
        items_.push_back(item);
    }
}

void ListLayout::removeItem(DisplayObject* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it != items_.end()) {
        // Takes out one entry, so an item added twice stays once. The content is not touched: the
        // item remains in view until the content is next cleared.
        items_.erase(it);
    }
}

void ListLayout::removeAll() {
    view_->clearContent();
    // A rectangle fixed by extendClip goes with the items it was made for: the next items are measured.
    view_->setContentRect(nullptr);
    items_.clear();
    firstSection_.clear();
    secondSection_.clear();
}

void ListLayout::addFirstSectionItem(DisplayObject* item) {
    if (item != nullptr) {
        firstSection_.push_back(item);
    }
}

void ListLayout::addSecondSectionItem(DisplayObject* item) {
    if (item != nullptr) {
        secondSection_.push_back(item);
    }
}

void ListLayout::addAllToContent() {
    for (DisplayObject* item : items_) {
        view_->addContent(item);
    }
}

void ListLayout::readdItems() {
    // The items keep their positions; only the set of children is rebuilt.
    view_->clearContent();
    addAllToContent();
}

void ListLayout::place(DisplayObject& item, float x, float y) {
    item.setPosition(std::floor(x), std::floor(y));
    // Not measured here: layoutItems measures the content once all of it stands (a measure per item
    // would make a list of n items cost n * n / 2 item measures).
    view_->content().addChild(&item);
}

// Lays the items out in lines of `count`: columns across a vertical list, rows down a horizontal
// one. Returns where the last section ends, or the items if no section is shown. An item's origin
// is put at the middle of its cell.
float ListLayout::layoutItems(int count, bool fixedWidth, bool fixedHeight, float startY, float spacing, float startX) {
    view_->clearContent();
    // At least 1, because the slot is taken modulo the count.
    count = std::max(count, 1);
    const float viewWidth = view_->getClipRect().right - view_->getClipRect().left;
    const float viewHeight = view_->getClipRect().bottom - view_->getClipRect().top;
    const float half = static_cast<float>(count) * 0.5f;
    float cursorX = startX;
    float cursorY = startY;
    // An empty list ends where it starts.
    float end = orientation_ == kVertical ? startY : startX;
    for (size_t i = 0; i < items_.size(); ++i) {
        DisplayObject& item = *items_[i];
        // For a fixed size `spacing` is the whole cell; otherwise it is the gap added to the
        // item's own size. An 80 wide item with spacing 10 gets a cell of 90.
        const float cellWidth = fixedWidth ? spacing : widthOf(item) + spacing;
        const float cellHeight = fixedHeight ? spacing : heightOf(item) + spacing;
        const int slot = static_cast<int>(i % static_cast<size_t>(count));
        if (orientation_ == kVertical) {
            // The line is centred in the view: with 3 columns, cells of 100 and a view 300 wide,
            // half is 1.5 and the items stand at 50, 150 and 250.
            place(item, viewWidth * 0.5f + (static_cast<float>(slot) - half + 0.5f) * cellWidth, cursorY + cellHeight * 0.5f);
            end = cursorY + cellHeight; // a partly filled last row counts whole
            // The cursor moves on only after a full line, by the cell of its last item. Five items
            // in 2 columns with cells 60 high, from 0, put the fifth at 150, and the end is 180.
            if (slot == count - 1) {
                cursorY += cellHeight;
            }
        } else {
            place(item, cursorX + cellWidth * 0.5f, viewHeight * 0.5f + (static_cast<float>(slot) - half + 0.5f) * cellHeight);
            end = cursorX + cellWidth;
            if (slot == count - 1) {
                cursorX += cellWidth;
            }
        }
    }
    // The sections start where the list ends along its growing axis (for a horizontal list that is an x,
    // which the section pass takes as its start all the same).
    float y = end;
    // Each section starts where the one before it ended; one without a header or items hands y
    // back unchanged.
    y = layoutSection(firstHeader_.get(), firstSection_, count, y, spacing);
    y = layoutSection(secondHeader_.get(), secondSection_, count, y, spacing);
    // The single measurement of the whole content, once the headers and sections are in it too.
    view_->updateContentSize();
    return y;
}

// Puts the header and then its items in rows below it, for either orientation, and returns the y
// below the last row.
float ListLayout::layoutSection(MovieClip* header, const std::vector<DisplayObject*>& sectionItems, int count, float y,
                                float spacing) {
    if (header == nullptr || sectionItems.empty()) {
        return y;
    }
    count = std::max(count, 1);
    const float viewWidth = view_->getClipRect().right - view_->getClipRect().left;
    // At 0, 0 the bounds show how far the artwork reaches from the header's origin. With bounds
    // from -200 to 200 in a view 500 wide the header goes to x 250; with 0 to 400 it would go to
    // 50.
    header->setPosition(0.0f, 0.0f);
    const QuadRect bounds = header->getBounds();
    header->setPosition(viewWidth * 0.5f - (bounds.left + bounds.right) * 0.5f, y - bounds.top);
    view_->content().addChild(header);
    y += bounds.bottom - bounds.top;
    const float half = static_cast<float>(count) * 0.5f;
    float rowHeight = 0.0f;
    for (size_t i = 0; i < sectionItems.size(); ++i) {
        DisplayObject& item = *sectionItems[i];
        const float cellWidth = widthOf(item) + spacing;
        const float cellHeight = heightOf(item) + spacing;
        const int column = static_cast<int>(i % static_cast<size_t>(count));
        place(item, viewWidth * 0.5f + (static_cast<float>(column) - half + 0.5f) * cellWidth, y + cellHeight * 0.5f);
        // Height of a row still being filled, set back to 0 when the row is complete so that it is
        // not added twice. Three items in 2 columns with cells of 60, starting at 100, move y to
        // 160 and return 220.
        rowHeight = cellHeight;
        if (column == count - 1) {
            y += cellHeight;
            rowHeight = 0.0f;
        }
    }
    return y + rowHeight;
}

void ListLayout::layoutRow() {
    view_->clearContent();
    const float viewWidth = view_->getClipRect().right - view_->getClipRect().left;
    const float viewHeight = view_->getClipRect().bottom - view_->getClipRect().top;
    for (size_t i = 0; i < items_.size(); ++i) {
        DisplayObject& item = *items_[i];
        // The first item stands in the middle of the view and the others follow to the right:
        // items 100 wide in a view of 300 stand at 150, 250 and 350. The step is each item's own
        // width times its index, so the row is even when the widths are equal.
        item.setPosition(viewWidth * 0.5f + widthOf(item) * static_cast<float>(i), viewHeight * 0.5f);
        view_->content().addChild(&item); // not measured here: extendClip sizes the row
    }
}

void ListLayout::extendClip(float margin) {
    // Dropping the earlier rectangle first keeps margins from adding up: two calls with 20 leave a
    // margin of 20, not 40.
    view_->setContentRect(nullptr); // the measured bounds of the items
    QuadRect rect = view_->getContentRect();
    if (orientation_ == kBothAxes || orientation_ == kHorizontal) {
        rect.right += margin;
    }
    if (orientation_ == kBothAxes || orientation_ == kVertical) {
        rect.bottom += margin;
    }
    view_->setContentRect(&rect);
}

// Moves along the list's single axis and keeps the other coordinate and the scale; with both axes
// the offset is not used. The offset is where the middle of the view goes, not its top or left
// edge.
void ListLayout::scrollToOffset(float offset, float duration) {
    const Scroller& scroller = view_->getScroller();
    float x = scroller.getX();
    float y = scroller.getY();
    if (orientation_ == kHorizontal) {
        x = offset;
    } else if (orientation_ == kVertical) {
        y = offset;
    }
    view_->scrollCentreTo(x, y, scroller.getScale(), duration);
}

void ListLayout::scrollToPosition(float x, float y, float duration) {
    view_->scrollTo(x, y, duration);
}

void ListLayout::update(float dt) {
    // Only the view's own flag: showing the sprite would show again every child its items hid.
    view_->DisplayObject::setVisible(true);
    view_->update(dt);
}

// ---- scrolling helpers

void scrollToChildX(ScrollView& view, const DisplayObject& child, float duration) {
    float x = 0, y = 0;
    // Finds the child's origin in content coordinates; if it cannot be mapped, the scroll position
    // stays as it is.
    if (!DisplayObject::localToLocal(child, view.content(), 0.0f, 0.0f, x, y)) {
        return;
    }
    view.scrollCentreTo(x, view.getScroller().getY(), view.getScroller().getScale(), duration);
}

void scrollToSelectedChild(ScrollView& view, const DisplayObject* selected, float duration) {
    if (selected != nullptr) {
        scrollToChildX(view, *selected, duration);
    }
}

void scrollBackToStart(ScrollView& view) {
    view.scrollCentreTo(0.0f, view.getScroller().getY(), view.getScroller().getScale(), 0.5f);
}

float getListScrollPosition(const ListLayout& list) { return list.view().getScroller().getY(); }

void parkDetailView(const ListLayout& list, DisplayObject*& detail, std::vector<DisplayObject*>& parked,
                    float& savedPosition) {
    if (detail == nullptr) {
        return;
    }
    // Saved before the detail view is taken away. The caller's pointer ends up null, so a second
    // call returns early and does not overwrite the saved position.
    savedPosition = getListScrollPosition(list);
    detail->removeFromParent();
    detail->setVisible(false);
    parked.push_back(detail);
    detail = nullptr;
}

void scrollChildBelowHeader(ListLayout& list, DisplayObject& child, const DisplayObject& header) {
    const QuadRect bounds = child.getBoundsIn(child.getParent());
    const float viewHeight = list.view().getClipRect().bottom - list.view().getClipRect().top;
    // The offset is a centre, hence the half view height. At scale 1, a child at 300, a view 400
    // high and a header of 50 give 450: the view's top is then at 250 and the child starts 50
    // below it, just under the header.
    list.scrollToOffset(bounds.top + viewHeight * 0.5f - header.getHeight(), 0.0f);
}

// ---- scroll areas

namespace {

std::unique_ptr<ScrollView> makeArea(float width, float height, bool scrollX, bool scrollY, bool clip, int alignment) {
    // Sizes below 1 are raised to 1, which also covers a box that shrank to nothing while being
    // fitted to the screen.
    auto view = std::make_unique<ScrollView>(std::max(width, 1.0f), std::max(height, 1.0f));
    view->setScrollerByteOption(0);
    view->setScrollX(scrollX);
    view->setScrollY(scrollY);
    view->clipEnabled = clip;
    view->setScrollerIntOption(alignment);
    return view;
}

} // namespace

ScrollView* createVerticalScrollArea(ScrollAreaOwner& owner, const char* placeholder) {
    TextField* field = nullptr;
    QuadRect box{0, 0, 0, 0};
    if (owner.clip == nullptr || !placeholderBox(*owner.clip, placeholder, field, box)) {
        reportError(String::format("no placeholder %s for a scroll area", placeholder));
        return nullptr;
    }
    // The owner keeps the view, and one it held before is destroyed here; the returned pointer is
    // only borrowed. On the failure path above the owner's view is left alone.
    owner.view = makeArea(box.right - box.left, box.bottom - box.top, false, true, true, list_layout::kListAlignment);
    putInPlaceOf(*field, *owner.view, box);
    return owner.view.get();
}

std::unique_ptr<ScrollView> createHorizontalScrollAreaToBottom(MovieClip& clip, const char* placeholder) {
    TextField* field = nullptr;
    QuadRect box{0, 0, 0, 0};
    if (!placeholderBox(clip, placeholder, field, box)) {
        reportError(String::format("no placeholder %s for a scroll area", placeholder));
        return nullptr;
    }
    const float half = extraScreenWidth() * 0.5f;
    box.left -= half;
    box.right += half;
    // The right side is worked out with the old bottom: a box ending at 600 on a usable height of
    // 680 grows by 80.
    box.bottom += usableScreenHeight() - stageBottomOf(*field, box);
    auto view = makeArea(box.right - box.left, box.bottom - box.top, true, false, false, list_layout::kListAlignment);
    putInPlaceOf(*field, *view, box);
    // The caller owns the area and has to keep it for as long as the clip shows it.
    return view;
}

std::unique_ptr<ScrollView> createHorizontalStrip(MovieClip& clip, const char* placeholder) {
    TextField* field = nullptr;
    QuadRect box{0, 0, 0, 0};
    if (!placeholderBox(clip, placeholder, field, box)) {
        reportError(String::format("no placeholder %s for a scroll strip", placeholder));
        return nullptr;
    }
    const float half = extraScreenWidth() * 0.5f;
    box.left -= half;
    box.right += half;
    box.bottom += extraScreenHeight();
    auto view = makeArea(box.right - box.left, box.bottom - box.top, true, false, false, 1 | 4);
    // Unlike the other areas, the strip does not replace its placeholder: the field stays, and the
    // view is added to the clip itself without the field's matrix or colour.
    view->setPositionRounded(field->getX() + box.left, field->getY() + box.top);
    clip.addChild(view.get());
    return view;
}

void stretchToExtraHeight(DisplayObject* object) {
    if (object != nullptr) {
        // The extra height is added to the current height, so each further call adds it again.
        object->setHeight(object->getHeight() + extraScreenHeight());
    }
}

} // namespace ql
