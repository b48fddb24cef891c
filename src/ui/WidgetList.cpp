/*
 * Keeps a back-to-front list of child widgets under two kinds of ownership, told apart by whether
 * an item has a holder. Deletion runs from the last item, in both clear and the destructor.
 */
#include "ui/WidgetList.h"

#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"

namespace ql {

WidgetList::~WidgetList() {
    while (!items_.empty()) {
        items_.pop_back(); // an owned widget leaves its holder as it is deleted
    }
}

void WidgetList::addInClip(ClipWidget* widget) {
    if (widget != nullptr) {
        items_.push_back(Item{widget, nullptr, nullptr});
    }
}

ClipWidget* WidgetList::addHeld(std::unique_ptr<ClipWidget> widget, Sprite& holder) {
    if (widget == nullptr) {
        return nullptr;
    }
    ClipWidget* shown = widget.get();
    holder.addChild(shown);
    items_.push_back(Item{shown, &holder, std::move(widget)});
    return shown;
}

int WidgetList::clear(ClipWidget& owner) {
    int deleted = 0;
    MovieClip* clip = owner.getClip();
    while (!items_.empty()) {
        // Moved out and unlisted before the widget is deleted, so the list holds no item whose
        // widget is already gone.
        Item item = std::move(items_.back());
        items_.pop_back();
        if (item.holder == nullptr) {
            // The returned pointer takes ownership and deletes the widget at the end of this
            // block.
            std::unique_ptr<DisplayObject> taken = clip != nullptr ? clip->removeChildInstance(item.widget) : nullptr;
            deleted += taken != nullptr ? 1 : 0;
        } else {
            item.owned.reset();
            ++deleted;
        }
    }
    return deleted;
}

} // namespace ql
