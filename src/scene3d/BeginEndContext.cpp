/*
 * One flag guards the span, and end() without a begin() still empties the owned objects.
 */
#include "scene3d/BeginEndContext.h"

#include "core/Log.h"

namespace ql {

void BeginEndContext::begin() {
    if (begun) {
        reportError("begin-end context: begin called twice without end", true);
        return;
    }
    begun = true;
}

void BeginEndContext::end() {
    // Popping fixes the order of destruction, which clear() would leave unspecified.
    while (!ownedObjects.empty()) {
        ownedObjects.pop_back();
    }
    begun = false;
}

} // namespace ql
