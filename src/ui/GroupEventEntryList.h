#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/ScrollView.h"

// The entries of a group event shown as rows down a scroll area that takes the place of a placeholder text
// field of the layer clip. The rows' style follows the first entry: 2 when it asks for the wide rows, else 1.
// The list owns its rows and its scroll area; the entries stay their owner's. Main thread only.

namespace ql {

class ClipWidget;
class ScalableWidget;
class MovieClip;

class GroupEventEntryList {
public:
    // One entry as the list sees it.
    class Entry {
    public:
        virtual ~Entry();
        // Whether the entries want the wide rows (style 2).
        virtual bool wantsWideRows() const = 0;
    };
    static constexpr int kNarrowStyle = 1;
    static constexpr int kWideStyle = 2;
    static constexpr size_t kInitialCapacity = 10;
    // Alignment of the area's content (ScrollView::setScrollerIntOption): pinned to the top-left corner.
    static constexpr int kAreaAlignment = 12;
    // A row for the entry at an index in a style (null: no row for it).
    using RowMaker = std::function<std::unique_ptr<ScalableWidget>(const Entry& entry, int index, int style)>;

    explicit GroupEventEntryList(RowMaker makeRow);
    ~GroupEventEntryList();
    GroupEventEntryList(const GroupEventEntryList&) = delete;
    GroupEventEntryList& operator=(const GroupEventEntryList&) = delete;

    // The layer clip's placeholder field goes; a vertical scroll area of its rectangle (content margins 0,
    // top-left alignment) stands in its place in the layer, which becomes interactive. The owner keeps the
    // list (the layer must outlive it). False (nothing changed) without the field, or a second time.
    bool create(MovieClip& layer, ClipWidget* owner, const char* placeholder);
    // The old rows are deleted from the last to the first and the area emptied; then one row per entry, in
    // order, and the list is laid out. Nothing before create.
    void setEntries(const std::vector<const Entry*>& entries);
    // The area's content is cleared; each row in order joins it, runs its update with dt and is centred
    // across the area, below the rows above it; then the scrolled area is measured again and the area's
    // rectangle reset to its own size.
    void layout(float dt);

    ScrollView* view() const { return view_.get(); }
    const std::vector<std::unique_ptr<ScalableWidget>>& rows() const { return rows_; }
    int rowStyle() const { return style_; }
    ClipWidget* owner() const { return owner_; }

private:
    RowMaker makeRow_;
    std::unique_ptr<ScrollView> view_;
    std::vector<std::unique_ptr<ScalableWidget>> rows_;
    ClipWidget* owner_ = nullptr;
    int style_ = kNarrowStyle;
    float width_ = 0.0f;
    float height_ = 0.0f;
};

} // namespace ql
