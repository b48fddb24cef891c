/*
 * Creates vertical scroll views where a clip has placeholders, stacks rows or a card grid in them
 * and fixes their content rectangles. The makers share one pattern: read the placeholder's box,
 * build the view into a slot that owns it, then insert a bare pointer into the clip. Content is
 * also handed to views as bare pointers, so whoever owns it must take it out of the view before
 * destroying it. The fit functions go through fitAdjusted and belong after the content is placed,
 * since they measure what is there.
 */
#include "screens/cards/ScrollAreas.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup1.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace sa = scroll_areas;

// The cast cuts the fraction off: 640.8 gives 640.
int usableLayoutHeight() { return static_cast<int>(usableScreenHeight()); }

// A usable height of 640 gives 64. One of 540 gives -36, so the callers that add this make things
// shorter on a small screen.
int layoutHeightGrowth() { return usableLayoutHeight() - static_cast<int>(sa::kDesignHeight); }

namespace {

// A vertical list view of the box's width and the given height: zoom off, clipping, aligned by `alignment`.
std::unique_ptr<ScrollView> makeListView(float width, float height, int alignment) {
    // Both sides are kept at 1 or more. A box 30 high with a growth of -36 would otherwise ask for
    // a height of -6.
    auto view = std::make_unique<ScrollView>(std::max(width, 1.0f), std::max(height, 1.0f));
    view->setScrollerByteOption(0);
    view->setScrollX(false);
    view->setScrollY(true);
    view->clipEnabled = true;
    view->setScrollerIntOption(alignment);
    return view;
}

QuadRect localBox(DisplayObject& placeholder) {
    // Whichever branch is taken, coverPlaceholder uses the result as offsets from the
    // placeholder's own position.
    if (placeholder.isTextField()) {
        return static_cast<TextField&>(placeholder).getBox();
    }
    return placeholder.getBoundsIn(nullptr);
}

// The view in front of the kept placeholder: at its index, its position plus the box's corner; the
// placeholder hidden and untouchable.
ScrollView* coverPlaceholder(std::unique_ptr<ScrollView>& slot, DisplayObject& placeholder) {
    // The parent is checked before the slot is touched, so a failed call leaves the view already
    // in the slot as it was.
    Sprite* parent = placeholder.getParent();
    if (parent == nullptr || !parent->isMovieClip()) {
        debugLog(sa::kNoParentLine);
        return nullptr;
    }
    const QuadRect box = localBox(placeholder);
    // Filling the slot destroys the view it held before, so pointers returned by an earlier call
    // on the same slot end here.
    slot = makeListView(box.right - box.left, box.bottom - box.top, sa::kAreaAlignment);
    parent->addChildAt(slot.get(), parent->getChildIndex(&placeholder));
    slot->setPosition(placeholder.getX() + box.left, placeholder.getY() + box.top);
    placeholder.setVisible(false);
    placeholder.setInteractive(false);
    return slot.get();
}

TextField* namedField(MovieClip& clip, const char* name) {
    TextField* field = clip.findTextField(name);
    if (field == nullptr) {
        reportError(String::format("scroll area: no placeholder %s", name));
    }
    return field;
}

// A view taller by the growth in place of the text field named `name` (its matrix, colour and index); the
// placeholder is deleted.
ScrollView* replaceWithTallView(std::unique_ptr<ScrollView>& slot, MovieClip& clip, const char* name, int alignment) {
    TextField* field = namedField(clip, name);
    if (field == nullptr) {
        return nullptr;
    }
    Sprite* parent = field->getParent();
    if (parent == nullptr || !parent->isMovieClip()) {
        debugLog(sa::kNoParentLine);
        return nullptr;
    }
    // The box, parent, index, matrix and colour are all read before the field is removed, because
    // it may not outlive this function.
    const QuadRect box = field->getBox();
    // A box from 0 to 400 with a growth of 64 makes a view 464 high.
    slot = makeListView(box.right - box.left, static_cast<float>(layoutHeightGrowth()) + box.bottom - box.top,
                        alignment);
    ScrollView& view = *slot;
    auto* holder = static_cast<MovieClip*>(parent);
    const int index = holder->getChildIndex(field);
    view.setMatrix(field->getMatrix());
    view.setColorTransform(field->getColorTransform());
    // Set after the matrix, so that the box's corner is included in the final position.
    view.setPosition(field->getX() + box.left, field->getY() + box.top);
    // When the clip hands over ownership, the field is deleted at the end of this function. When
    // it returns null, the field is only detached.
    std::unique_ptr<DisplayObject> removed = holder->removeChildInstance(field);
    if (removed == nullptr) {
        field->removeFromParent();
    }
    holder->addChildAt(&view, index);
    return &view;
}

void fitAdjusted(ScrollView& view, const std::function<void(QuadRect&)>& adjust) {
    // Dropping the fixed rectangle makes the view measure its content again. Without this a margin
    // would pile up on each fit: 400 would become 430, then 460.
    view.setContentRect(nullptr);
    QuadRect rect = view.getContentRect();
    adjust(rect);
    view.setContentRect(&rect);
}

} // namespace

ScrollView* makeScrollFromPlaceholder(ScrollSlots& owner, DisplayObject& placeholder) {
    return coverPlaceholder(owner.first, placeholder);
}

ScrollView* makeTallScrollFromPlaceholder(ScrollSlots& owner, MovieClip& clip, const char* name) {
    ScrollView* view = replaceWithTallView(owner.first, clip, name, sa::kAreaAlignment);
    if (view != nullptr) {
        view->setExtraOption(1);
    }
    return view;
}

ScrollView* makeTallPageScrollFromPlaceholder(ScrollSlots& owner, MovieClip& clip, const char* name) {
    return replaceWithTallView(owner.first, clip, name, sa::kPageAlignment);
}

ScrollView* makeScrollFromNamedPlaceholder(ScrollSlots& owner, MovieClip& clip, const char* name) {
    TextField* field = namedField(clip, name);
    // namedField has already reported a missing field, so the null is simply passed on.
    return field != nullptr ? coverPlaceholder(owner.second, *field) : nullptr;
}

// ---- the fit family

void fitContentToWidth(ScrollView& view, float ownerWidth) {
    fitAdjusted(view, [ownerWidth](QuadRect& rect) {
        rect.left = 0.0f;
        rect.right = ownerWidth;
    });
}

void fitContent(ScrollView& view) {
    fitAdjusted(view, [](QuadRect&) {});
}

void fitContentWithBottomMargin(ScrollView& view) {
    fitAdjusted(view, [](QuadRect& rect) { rect.bottom += sa::kBottomMargin; });
}

void rebuildAndFit(ScrollView& view, const std::function<void()>& rebuildRows) {
    // Calling an empty std::function throws, so it is skipped; the content is still measured and
    // fitted.
    if (rebuildRows) {
        rebuildRows();
    }
    fitAdjusted(view, [](QuadRect& rect) { rect.bottom += sa::kRebuildMargin; });
}

void stackRowsAndFit(ScrollView& view, const std::vector<StackedRow>& rows, float listWidth) {
    float y = sa::kStackTop;
    for (const StackedRow& row : rows) {
        if (row.object == nullptr) {
            // A row without an object takes no room, and the next one moves up into its place.
            continue;
        }
        row.object->setPosition(listWidth * 0.5f, y + row.offset);
        // Rows of height 100 and 80 have their tops at 20 and 100, and a third would start at 160.
        y += row.height - sa::kStackOverlap;
    }
    fitAdjusted(view, [](QuadRect& rect) { rect.right += sa::kStackRightMargin; });
}

// ---- ScrollPage

ScrollPage::ScrollPage(ScrollPageOwner& owner, const GameData* record) : owner_(&owner) {
    // Each early return below leaves view_ null and rows_ empty, a state the destructor accepts.
    pageClip_ = owner.createPageClip(record);
    if (pageClip_ == nullptr) {
        reportError("scroll page: the owner made no clip");
        return;
    }
    TextField* field = pageClip_->findTextField(sa::kPagePlaceholder);
    if (field == nullptr || field->getParent() == nullptr) {
        reportError(String::format("scroll page: no placeholder %s", sa::kPagePlaceholder));
        return;
    }
    const float growth = static_cast<float>(layoutHeightGrowth());
    const QuadRect box = field->getBox();
    view_ = makeListView(box.right - box.left, growth + box.bottom - box.top, sa::kPageAlignment);
    Sprite* parent = field->getParent();
    parent->addChildAt(view_.get(), parent->getChildIndex(field));
    view_->setPosition(field->getX() + box.left, field->getY() + box.top);
    // Borrowed from the page clip, which owns it; null when the clip has no such child.
    footer_ = pageClip_->getChildByName(sa::kPageFooter);
    // The view has taken the growth in either case; this decides only whether the background and
    // the footer follow it.
    if (owner.usesTallLayout()) {
        if (DisplayObject* stretched = pageClip_->getChildByName(sa::kPageStretched)) {
            stretched->setHeight(stretched->getHeight() + growth);
        }
        if (footer_ != nullptr) {
            footer_->setY(footer_->getY() + growth);
        }
    }
    view_->setVisible(true);
    owner.buildPageRows(record, *view_, rows_);
    // Comes after buildPageRows, since the walk over the view's children can only reach text
    // fields that are already there.
    refreshTextFieldsRecursive(view_.get(), false, false, false);
}

// The order matters: the view lets go of the rows before they are destroyed, and leaves its parent
// before it is destroyed itself. The clip goes last because it contains the view and the footer.
ScrollPage::~ScrollPage() {
    if (view_ != nullptr) {
        view_->clearContent();
    }
    rows_.clear();
    if (view_ != nullptr) {
        view_->removeFromParent();
    }
    view_.reset();
    footer_ = nullptr;
    pageClip_.reset();
    owner_ = nullptr;
}

// ---- the table-8 grid

void buildTable8CardGrid(Table8GridOwner& owner) {
    if (owner.view == nullptr) {
        owner.cards.clear();
        return;
    }
    ScrollView& view = *owner.view;
    // The view holds bare pointers to the cards, so it is emptied before the cards are deleted.
    view.clearContent();
    owner.cards.clear();
    view.setContentRect(nullptr);
    view.setScrollX(false);
    view.setScrollY(true);
    view.clipEnabled = true;
    const DataTable* table = DataTables::getTable(8);
    // A missing table or an empty createCard gives no cards, and the empty view is still fitted at
    // the end.
    for (int i = 0; table != nullptr && owner.createCard && i < table->rowCount(); ++i) {
        const auto* row = static_cast<const Table08Data*>(table->rowAt(i));
        if (row == nullptr) {
            continue;
        }
        // When the owner returns null for a row, that row gets no card and leaves no gap in the
        // grid.
        if (std::unique_ptr<DisplayObject> card = owner.createCard(*row)) {
            owner.cards.push_back(std::move(card));
        }
    }
    if (owner.compare) {
        // The comparison must be a strict ordering, as std::sort requires. Cards that compare
        // equal may end up in any order. It can dereference freely, since only non-null cards were
        // added.
        std::sort(owner.cards.begin(), owner.cards.end(),
                  [&owner](const std::unique_ptr<DisplayObject>& a, const std::unique_ptr<DisplayObject>& b) {
                      return owner.compare(*a, *b);
                  });
    }
    if (!owner.cards.empty()) {
        const float cardWidth = owner.cards.front()->getWidth();
        const float cardHeight = owner.cards.front()->getHeight();
        float areaWidth = 0.0f;
        if (owner.clip != nullptr) {
            if (TextField* area = owner.clip->findTextField(sa::kGridArea)) {
                areaWidth = area->getBoxWidth();
            }
        }
        const float cell = cardWidth + sa::kGridGap;
        const float fit = cell > 0.0f ? areaWidth / cell : 0.0f;
        // Cards 90 wide in an area of 350 give a cell of 100, a fit of 3.5 and so 3 columns. The
        // finite test and the clamp come before the cast because converting a float that does not
        // fit an int is undefined.
        const int columns = std::isfinite(fit) ? static_cast<int>(std::clamp(fit, -1.0e6f, 1.0e6f)) : 0;
        // The columns are set against the right side: a list width of 360 with 3 cells of 100
        // leaves 50 on the left.
        const float left = owner.listWidth - sa::kGridGap - cell * static_cast<float>(columns);
        for (size_t i = 0; i < owner.cards.size(); ++i) {
            const int index = static_cast<int>(i);
            // Zero columns would divide by zero, so the cards then run on in a single row. With 3
            // columns, index 4 lands in column 1 of row 1.
            const int column = columns == 0 ? index : index % columns;
            const int row = columns == 0 ? 0 : index / columns;
            DisplayObject& card = *owner.cards[i];
            // With the numbers above the first card stands at x 90 and the second at 190. Cards
            // 120 high have their rows at y 70 and 200.
            card.setPosition(cell * static_cast<float>(column) + (cardWidth - sa::kGridGap) * 0.5f + left,
                             (cardHeight + sa::kGridGap) * static_cast<float>(row) + cardHeight * 0.5f + sa::kGridGap);
            view.addContent(&card);
        }
    }
    fitAdjusted(view, [](QuadRect& rect) { rect.bottom += sa::kGridGap; });
}

} // namespace ql
