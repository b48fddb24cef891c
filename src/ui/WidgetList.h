#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The child widgets a widget keeps in a list, in the order it made them. A child either stands in the owner's
// clip as one of its instances (a widget made in place of one of the clip's children: the clip owns it) or
// in a holder of its own (a sprite it is the child of: the list owns it). Main thread only.

namespace ql {

class ClipWidget;
class Sprite;

class WidgetList {
public:
    WidgetList() = default;
    // The list's own widgets leave their holders and go; the ones in the owner's clip stay the clip's.
    ~WidgetList();
    WidgetList(const WidgetList&) = delete;
    WidgetList& operator=(const WidgetList&) = delete;

    // Lists a widget that one of the owner's clip instances is (null is ignored).
    void addInClip(ClipWidget* widget);
    // Takes the widget and shows it as the holder's last child; returns it (null for null).
    ClipWidget* addHeld(std::unique_ptr<ClipWidget> widget, Sprite& holder);
    // Deletes the widgets from the last to the first: one without a holder is first taken out of the owner's
    // clip (a widget the clip no longer holds is only unlisted: whoever took it out owns it). The list is
    // left empty. Returns how many were deleted.
    int clear(ClipWidget& owner);

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    ClipWidget* at(size_t index) const { return index < items_.size() ? items_[index].widget : nullptr; }
    // The widget's holder (null for one in the owner's clip, or outside the list).
    Sprite* holderOf(size_t index) const { return index < items_.size() ? items_[index].holder : nullptr; }

private:
    struct Item {
        ClipWidget* widget = nullptr;
        Sprite* holder = nullptr;
        std::unique_ptr<ClipWidget> owned; // set exactly when holder is
    };
    std::vector<Item> items_;
};

} // namespace ql
