#include "ui/LinkTextField.h"

#include "ui/TouchDispatcher.h"

namespace ql {

void LinkTextField::addLink(int32_t start, int32_t end, int32_t linkId) {
    if (start >= 0 && end > start) {
        links_.push_back({start, end, linkId});
    }
}

bool LinkTextField::onTouchEndAt(float x, float y) {
    const int index = characterAtPoint(x, y);
    if (index < 0) {
        return false;
    }
    for (const TextLinkRange& link : links_) {
        if (index >= link.start && index < link.end) {
            if (listener_) {
                listener_(link.linkId);
            }
            return true;
        }
    }
    return false;
}

bool LinkTextField::onTouchBegin(const TouchEvent& event) {
    TextField::onTouchBegin(event);
    return true; // the tap's end is ours
}

bool LinkTextField::onTouchEnd(const TouchEvent& event) {
    TextField::onTouchEnd(event);
    float x = 0.0f;
    float y = 0.0f;
    if (globalToLocal(event.x, event.y, x, y)) {
        onTouchEndAt(x, y);
    }
    return true;
}

} // namespace ql
