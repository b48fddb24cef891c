#include "main/HomeTourPanels.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/PopupManager.h"

namespace {

__attribute__((format(printf, 2, 3))) void panelLine(double seconds, const char* format, ...) {
    std::printf("[%7.3f] home popups: ", seconds);
    va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
    std::printf("\n");
    std::fflush(stdout);
}

template <typename T>
T* openPanel(int kind) {
    ql::PopupManager* popups = ql::PopupManager::findInstance();
    return popups != nullptr ? dynamic_cast<T*>(popups->findPopupByType(kind)) : nullptr;
}

const char* closedState(const ql::Panel* panel) {
    return panel == nullptr ? "gone" : panel->isClosing() || panel->isClosed() ? "closed" : "open";
}

// The system message panel: a fixed mode answered with its first button; a recovered-account offer without
// an account, then a second one of the same mode, which closes the first without its restart.
void tourSystemMessagePanel(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    popups->showPopup(ql::createSystemMessagePanel(31), true);
    ql::ConnectionPopup* fixed = openPanel<ql::ConnectionPopup>(ql::ConnectionPopup::kKind);
    if (fixed == nullptr || fixed->firstButton() == nullptr) {
        panelLine(seconds, "system message panel not opened");
        return;
    }
    const ql::String title = fixed->shownTitle();
    fixed->onButtonPressed(*fixed->firstButton());
    panelLine(seconds, "system message panel mode %d: \"%s\", first button: %s", 31, title.c_str(), closedState(fixed));
    popups->update(1.0f);

    ql::SystemMessage offer;
    offer.type = 24221;
    offer.name = "Robin";
    popups->showPopup(ql::createSystemMessagePanel(5, offer, nullptr), true);
    ql::ConnectionPopup* first = openPanel<ql::ConnectionPopup>(ql::ConnectionPopup::kKind);
    if (first == nullptr) {
        panelLine(seconds, "system message panel of an offer not opened");
        return;
    }
    const int mode = first->popupMode();
    const bool restartsOnClose = first->hasCloseAction();
    auto second = ql::createSystemMessagePanel(5, offer, nullptr);
    panelLine(seconds, "system message panel of offer 24221: mode %d, \"%s\", restarts on close %s; a second offer: the first %s (restart %s)",
              mode, second->shownMessage().c_str(), restartsOnClose ? "yes" : "no", closedState(first),
              first->hasCloseAction() ? "kept" : "cleared");
    second->setCloseAction(false); // the walk goes on without the restart
    popups->update(1.0f);
}

} // namespace

void runHomeTourPanels(double seconds) {
    tourSystemMessagePanel(seconds);
}
