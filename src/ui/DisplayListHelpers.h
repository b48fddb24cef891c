#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// Helpers for the lists of display objects screens keep: adding them to containers, taking them off again,
// finding one by its text, and a few one-line settings of named parts of a clip.

namespace ql {

class Button;
class MovieClip;
class TextField;

// A handle on a display object someone else owns: what it was given, or null. Copying copies the handle,
// never the object.
class DisplayHandle {
public:
    DisplayHandle() = default;
    explicit DisplayHandle(DisplayObject* target) : target_(target) {}
    DisplayObject* getTarget() const { return target_; }
    void setTarget(DisplayObject* target) { target_ = target; }

private:
    DisplayObject* target_ = nullptr;
};

namespace display_list_detail {
template <class P>
DisplayObject* raw(const P& p) {
    if constexpr (requires { p.get(); }) {
        return p.get();
    } else {
        return p;
    }
}
} // namespace display_list_detail

// Adds every non-null object of `items` to `container`, in order.
template <class List>
void addItemsToContainer(Sprite& container, const List& items) {
    for (const auto& item : items) {
        if (DisplayObject* object = display_list_detail::raw(item)) {
            container.addChild(object);
        }
    }
}

// Adds item i to container i (as many as both lists have; null items or containers are skipped).
template <class List>
void addItemsToContainers(const std::vector<Sprite*>& containers, const List& items) {
    size_t i = 0;
    for (const auto& item : items) {
        if (i >= containers.size()) {
            break;
        }
        DisplayObject* object = display_list_detail::raw(item);
        if (object != nullptr && containers[i] != nullptr) {
            containers[i]->addChild(object);
        }
        ++i;
    }
}

// Adds `item` (when not null) at `index` of the container's children (clamped).
bool addToContainerAt(Sprite& container, DisplayObject* item, int index);

// Takes every non-null object of `items` off its parent.
template <class List>
void removeItemsFromParents(const List& items) {
    for (const auto& item : items) {
        if (DisplayObject* object = display_list_detail::raw(item)) {
            object->removeFromParent();
        }
    }
}

// Removes the sprite's children from the last to the first, then deletes the objects it owned for them.
template <class T>
void removeAndDeleteChildren(Sprite& sprite, std::vector<std::unique_ptr<T>>& owned) {
    for (int i = sprite.getNumChildren(); i-- > 0;) {
        sprite.removeChildAt(i);
    }
    owned.clear();
}

// Takes the objects of both arrays off their parents and deletes them.
template <class A, class B>
void deleteOwnedItems(std::vector<std::unique_ptr<A>>& first, std::vector<std::unique_ptr<B>>& second) {
    removeItemsFromParents(first);
    removeItemsFromParents(second);
    first.clear();
    second.clear();
}

// The first field whose text equals `text`; null when none.
TextField* findItemByText(const std::vector<TextField*>& fields, const String& text);
// The first button named `name`; null when none.
Button* findEntryByName(const std::vector<Button*>& buttons, const String& name);

// The named child of the clip shows only while `value` equals `current`. False when it is missing.
bool setChildVisibleIfMatches(MovieClip& clip, int value, int current, const char* name);

// Writes `value` into the named text field of the clip in the colour the field had the first time (kept
// in `colour`, whose alpha is negative until then); with `iconName`, the text and that icon are centred
// together. False when the field is missing.
bool setLabelledValue(MovieClip& clip, const char* fieldName, const String& value, std::array<float, 4>& colour,
                      const char* iconName = nullptr);

// The child clip "toggle" stops at frame 0 when on, 1 when off, shows, and its field "on_label" (on) or
// "off_label" (off) takes `text`. False when the toggle clip is missing.
bool setToggleLabel(MovieClip& clip, bool on, const String& text);

// A shape with the same items as `shape` (its own copy).
std::unique_ptr<Shape> cloneShape(const Shape& shape);

// The width of a held object's bounds (0 without one); a held object's y from a stored value.
float getHeldWidth(DisplayObject* held);
void applyStoredY(DisplayObject* held, float storedY);

// Stretches the backdrop to 26 units beyond the screen both ways and places the part at the centre of the
// usable area, on whole units.
void layoutCentredWithBackdrop(DisplayObject& part, DisplayObject* backdrop, float screenWidth, float screenHeight,
                               float usableWidth, float usableHeight);

// One line describing `object` for a notice: "label: export" for a clip whose definition has an export name,
// else "label: N children at (x, y), size W x H" (an object that is no sprite has 0 children).
String describeDisplayObject(DisplayObject& object, const char* label);
// Reports that line (reportError, no error hook) and returns it.
String dumpDisplayObject(DisplayObject& object, const char* label);

// Shows the clip at its time. With `byTime` the clip goes to `seconds` (MovieClip::gotoTime); otherwise it
// stops at frame min(frame count x fraction, frame count - 1), at least 0, and every instance that is a clip
// is given the time. The caller draws afterwards. A clip without frames only passes the time on.
void syncClipToTime(MovieClip& clip, bool byTime, float seconds, float fraction);

} // namespace ql
