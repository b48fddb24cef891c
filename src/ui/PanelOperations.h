#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ActionSequence.h"
#include "core/LongId.h"

// Small operations the panels share: finding the last item of two kinds with a key in a list, the pop-in of
// a shown object and the process-wide link handler.

namespace ql {

class DisplayObject;

// The object an item of the list holds whose kind (its virtual kind query) is kindA or kindB and whose key
// equals `key` (both halves), searched from the last item to the first; null when none matches. An item is
// anything with `heldObject()` (a pointer, may be null); the object answers `kind()` and `key()`.
template <class Item>
auto findLastItemOfKinds(const std::vector<Item>& items, int kindA, int kindB, const LongId& key)
    -> decltype(items.front()->heldObject()) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (*it == nullptr) {
            continue;
        }
        auto* object = (*it)->heldObject();
        if (object == nullptr) {
            continue;
        }
        const int kind = object->kind();
        const LongId objectKey = object->key();
        if ((kind == kindA || kind == kindB) && objectKey.getHigh() == key.getHigh() && objectKey.getLow() == key.getLow()) {
            return object;
        }
    }
    return nullptr;
}

// A shown object and the animation that pops it in (owned; its owner steps it each frame).
struct PopInHolder {
    DisplayObject* target = nullptr; // not owned
    std::unique_ptr<ActionSequence> sequence;
};
inline constexpr float kPopInGrowSeconds = 0.4f;
inline constexpr float kPopInSettleSeconds = 0.2f;
inline constexpr float kPopInFromScale = 0.5f;
inline constexpr float kPopInPeakScale = 1.1f;
// Restarts the pop-in of the holder's target: hidden now, shown by the first of two scale tweens (0.5 to
// 1.1 over 0.4 s easing in, then 1.1 to 1.0 over 0.2 s easing out, both quadratic). Nothing without a
// target; a running pop-in is dropped.
void popInTarget(PopInHolder& holder);

// The handler of the links the game opens that name none of its screens: it holds no data and takes no
// link; the shell's link dispatch asks it among the others.
class LinkHandler {
public:
    bool takesLink(const char* /*link*/) const { return false; }
};
// The process-wide link handler (made on first use).
LinkHandler& getLinkHandler();

} // namespace ql
