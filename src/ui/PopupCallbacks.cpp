/*
 * Makes the small callables that screens hand out and runs those collected in a holder. The
 * factories capture a raw pointer and test it when the callable runs, so one made for a null
 * object still gives a defined answer. The holder runs its operations in insertion order and
 * counts the true answers.
 */
#include "ui/PopupCallbacks.h"

#include "core/Log.h"
#include "ui/DisplayObject.h"
#include "ui/Panel.h"
#include "ui/ScreenRecords.h"
#include "ui/ScrollList.h"

namespace ql {

void CallbackHolder::add(OwnedCallbackEntry entry) {
    if (!entry.operation) {
        reportError("CallbackHolder: an entry without an operation was not added", false);
        return;
    }
    entries_.push_back(std::move(entry));
}

void CallbackHolder::removeOwner(const void* owner) {
    std::erase_if(entries_, [owner](const OwnedCallbackEntry& entry) { return entry.owner == owner; });
}

int CallbackHolder::runAll() {
    int answered = 0;
    // The count is fixed first, so an entry added by an operation waits for the next run; the
    // second bound ends the loop when operations shrink the vector.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        std::function<bool()> operation = entries_[i].operation; // an entry may remove entries
        answered += operation() ? 1 : 0;
    }
    return answered;
}

std::function<void(int32_t)> popupEventHandler(Panel* owner) {
    return [owner](int32_t event) {
        if (event == 4 && owner != nullptr) {
            owner->close();
        }
    };
}

std::function<bool()> markItemsDirty(std::vector<ScreenItem>* items) {
    // The vector is read when the callable runs, so items added after it was made are marked too.
    return [items] {
        if (items != nullptr) {
            for (ScreenItem& item : *items) {
                item.dirty = 1;
            }
        }
        return true;
    };
}

std::function<bool()> scrollToOwnerItem(ScrollList* list, const String& key) {
    // The key is the row's, fixed when the callable is made; the list is the one captured pointer.
    return [list, key] {
        if (list != nullptr) {
            list->scrollToItem(key);
        }
        return true;
    };
}

std::function<DisplayObject*()> ownerParent(DisplayObject* object) {
    return [object]() -> DisplayObject* { return object != nullptr ? object->getParent() : nullptr; };
}

std::function<bool()> isOwnerNull(const void* owner) {
    return [owner] { return owner == nullptr; };
}

} // namespace ql
