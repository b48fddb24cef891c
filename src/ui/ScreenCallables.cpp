#include "ui/ScreenCallables.h"

#include <utility>

#include "core/LocalizedText.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"

namespace ql {

void firePendingCallback(PendingCallback& holder, int value) {
    if (holder.own) {
        holder.own(value);
    }
    if (holder.pending) {
        std::function<void()> once = std::move(holder.pending);
        holder.pending = nullptr;
        once();
    }
}

bool closeOnce(Panel& panel, bool& closed, PendingCallback& callback, int value) {
    if (closed) {
        return false;
    }
    closed = true;
    panel.close();
    firePendingCallback(callback, value);
    return true;
}

bool showRedNotice(const char* key) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return false;
    }
    const String name(key);
    const String text = *localize(name);
    popups->showFloatingText(text, kRedNoticeColour, 0.0f);
    return true;
}

} // namespace ql
