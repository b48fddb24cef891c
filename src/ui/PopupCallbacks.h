#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/String.h"

// Small callables that screens hand to lists, callback holders and searches. Each holds one pointer (the
// object that made it, or what it acts on) and nothing else; whoever keeps one drops it before that object
// goes (a callback holder through removeOwner).

namespace ql {

class DisplayObject;
class Panel;
class ScrollList;
struct ScreenItem;

// An entry of a callback holder: the operation, the owner it belongs to and a value (-1 until set).
struct OwnedCallbackEntry {
    OwnedCallbackEntry() = default;
    OwnedCallbackEntry(std::function<bool()> operation, const void* owner)
        : operation(std::move(operation)), owner(owner) {}

    std::function<bool()> operation;
    const void* owner = nullptr;
    double value = -1.0;
};

// Runs its entries in the order they were added; an owner removes all of its entries at once.
class CallbackHolder {
public:
    // An entry without an operation is refused (reported).
    void add(OwnedCallbackEntry entry);
    void removeOwner(const void* owner);
    // Every entry present when it starts; the number that answered true.
    int runAll();
    size_t size() const { return entries_.size(); }

private:
    std::vector<OwnedCallbackEntry> entries_;
};

// A popup's handler of its source's events: event 4 (the source has ended) closes the popup.
std::function<void(int32_t)> popupEventHandler(Panel* owner);
// Sets the dirty flag of every item of the list; answers true.
std::function<bool()> markItemsDirty(std::vector<ScreenItem>* items);
// Scrolls the list to the row of `key` when the list exists; answers true.
std::function<bool()> scrollToOwnerItem(ScrollList* list, const String& key);
// The parent of the object (null for a null object or one without a parent).
std::function<DisplayObject*()> ownerParent(DisplayObject* object);
// Whether the captured pointer is null (a search's stop test for objects already gone).
std::function<bool()> isOwnerNull(const void* owner);

} // namespace ql
