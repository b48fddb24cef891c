#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/ListLayout.h"

// The entries of a group event shown as rows down a scroll area that takes the place of a placeholder text
// field of the layer clip. The rows' style follows the first entry: 2 when it asks for the wide rows, else 1.
// The list owns its rows; the entries stay their owner's. Main thread only.

namespace ql {

class ClipWidget;
class DisplayObject;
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
    // A row for the entry at an index in a style (null: no row for it).
    using RowMaker = std::function<std::unique_ptr<DisplayObject>(const Entry& entry, int index, int style)>;

    explicit GroupEventEntryList(RowMaker makeRow) : makeRow_(std::move(makeRow)) {}
    ~GroupEventEntryList();
    GroupEventEntryList(const GroupEventEntryList&) = delete;
    GroupEventEntryList& operator=(const GroupEventEntryList&) = delete;

    // The layer clip's placeholder field goes (hidden); a vertical scroll area of its rectangle (content
    // margins 0, list alignment) stands in its place in the layer, which becomes interactive. The owner keeps
    // the list (the layer must outlive it). False (nothing changed) without the field, or a second time.
    bool create(MovieClip& layer, ClipWidget* owner, const char* placeholder);
    // The old rows are deleted from the last to the first and the area emptied; then one row per entry, in
    // order, and the list is laid out. Nothing before create.
    void setEntries(const std::vector<const Entry*>& entries);
    // The rows one below the other from the top of the area, then the scrolled area measured.
    void layout();

    ScrollView* view() const { return list_ != nullptr ? &list_->view() : nullptr; }
    const std::vector<std::unique_ptr<DisplayObject>>& rows() const { return rows_; }
    int rowStyle() const { return style_; }
    ClipWidget* owner() const { return owner_; }

private:
    RowMaker makeRow_;
    std::unique_ptr<ListLayout> list_;
    std::vector<std::unique_ptr<DisplayObject>> rows_;
    ClipWidget* owner_ = nullptr;
    int style_ = kNarrowStyle;
};

} // namespace ql
