#pragma once

#include <functional>
#include <memory>

#include "ui/DisplayObject.h"

// Small operations screens hand to their buttons and run themselves: a callable that waits to run once,
// closing a panel only on the first ask, a red notice, a held widget and taking an owned child out of the
// tree.

namespace ql {

class Panel;

// The holder's own operation (optional) and a callable waiting to run once.
struct PendingCallback {
    std::function<void(int)> own;
    std::function<void()> pending;
};

// Calls the holder's own operation with value; then, when a callable is pending, takes it out (the holder
// is left without one) and calls it. A callable that sets a new pending one keeps it for the next fire.
void firePendingCallback(PendingCallback& holder, int value);

// The first call only (`closed` false): sets `closed`, closes the panel and fires the callback with value.
// True when this call closed it.
bool closeOnce(Panel& panel, bool& closed, PendingCallback& callback, int value = 0);

// The notice colour of showRedNotice (opaque red, ARGB).
inline constexpr uint32_t kRedNoticeColour = 0xFFFF2222u;
// Shows the localized text of key as a floating text in kRedNoticeColour, at once; false without a popup
// manager.
bool showRedNotice(const char* key);

// A display object a screen shows and the widget that runs with it each frame (often the same object);
// neither is owned. A null part is skipped.
template <typename Widget>
class WidgetHolder {
public:
    WidgetHolder() = default;
    WidgetHolder(DisplayObject* shown, Widget* widget) : shown_(shown), widget_(widget) {}
    void setVisible(bool on) {
        if (shown_ != nullptr) {
            shown_->setVisible(on);
        }
    }
    void update(float dt) {
        if (widget_ != nullptr) {
            widget_->update(dt);
        }
    }

private:
    DisplayObject* shown_ = nullptr;
    Widget* widget_ = nullptr;
};

// Takes the member out of its parent and deletes it; the member is null afterwards (also when it was).
template <typename T>
void removeOwnedChild(std::unique_ptr<T>& member) {
    if (member != nullptr) {
        member->removeFromParent();
        member.reset();
    }
}

} // namespace ql
