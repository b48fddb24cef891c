/*
 * Keeps replaced display objects alive, out of the tree and hidden, until a flush deletes them, so
 * an object can be deferred from its own callback.
 */
#include "ui/DeferredDeletes.h"

#include "ui/DisplayObject.h"

namespace ql {

DeferredDeletes::~DeferredDeletes() { flush(); }

void DeferredDeletes::defer(std::unique_ptr<DisplayObject> object) {
    if (object == nullptr) {
        return;
    }
    if (Sprite* parent = object->getParent()) {
        parent->removeChild(object.get());
    }
    object->setVisible(false);
    if (objects_.size() == objects_.capacity()) {
        objects_.reserve(objects_.empty() ? kFirstCapacity : objects_.size() * 2);
    }
    objects_.push_back(std::move(object));
}

void DeferredDeletes::flush() {
    // The list is emptied before anything is deleted, so a destructor that defers another object
    // adds to the fresh list, not to the one being walked.
    std::vector<std::unique_ptr<DisplayObject>> going;
    going.swap(objects_);
    for (std::unique_ptr<DisplayObject>& object : going) {
        object.reset();
    }
}

bool DeferredDeletes::holds(const DisplayObject* object) const {
    for (const std::unique_ptr<DisplayObject>& kept : objects_) {
        if (kept.get() == object) {
            return true;
        }
    }
    return false;
}

} // namespace ql
