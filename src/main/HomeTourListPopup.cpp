/*
 * Asks for an overlay, finds the popup it opened by kind, reads its content and presses its first
 * button. A popup that is missing, of another type or without content ends the step with a "not
 * opened" line. The list text is copied before the press, while title, message, hint and closing
 * state are read after it, so the popup must outlive its own button press.
 */
#include "main/HomeTourListPopup.h"

#include <cstdio>
#include <string>

#include "ui/Button.h"
#include "ui/ListContentPopup.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScreenClipOps.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace {

// Searches the whole clip tree by name. A missing clip, a missing object or one that is no text
// field gives an empty string.
std::string listPopupText(const ql::ListPopupContent& content, const char* name) {
    ql::DisplayObject* object =
        content.getClip() != nullptr ? content.getClip()->findDescendantByName(ql::String(name)) : nullptr;
    return object != nullptr && object->isTextField() ? static_cast<ql::TextField*>(object)->getText().c_str() : "";
}

} // namespace

void runHomeTourListPopup(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    if (popups == nullptr) {
        return;
    }
    ql::showOverlay(2, true, nullptr); // no target: only the list popup opens
    auto* popup = dynamic_cast<ql::ListContentPopup*>(popups->findPopupByType(ql::ListContentPopup::kKind));
    const ql::ListPopupContent* content = popup != nullptr ? popup->listContent() : nullptr;
    if (content == nullptr) {
        std::printf("[%7.3f] home popups: list popup not opened\n", seconds);
        std::fflush(stdout);
        return;
    }
    ql::ScrollView* view = content->listView();
    // The list is expected as one text field, the first child of the scrolled content; anything
    // else leaves the text empty.
    const ql::DisplayObject* listed = view != nullptr && view->content().getNumChildren() > 0 ? view->content().getChildAt(0) : nullptr;
    const std::string list =
        listed != nullptr && listed->isTextField() ? static_cast<const ql::TextField*>(listed)->getText().c_str() : "";
    const ql::DisplayObject* hint = content->getClip() != nullptr ? content->getClip()->getChildByName("hint") : nullptr;
    // With no buttons there is nothing to press, and the line then reports the popup as it stands.
    ql::Button* close = content->buttons().empty() ? nullptr : content->buttons().front();
    if (close != nullptr) {
        close->press();
    }
    // "Hidden" needs a hint that was found and is invisible, and "closed" covers a popup that is
    // still closing as well as a finished one.
    std::printf("[%7.3f] home popups: list popup: \"%s\", \"%s\", list \"%s\" in a view scrolling %s, hint %s, "
                "its button %s it\n",
                seconds, listPopupText(*content, "title").c_str(), listPopupText(*content, "message").c_str(),
                list.c_str(),
                view == nullptr ? "nowhere" : (view->getScrollY() && !view->getScrollX() ? "vertically" : "both ways"),
                hint != nullptr && !hint->isVisible() ? "hidden" : "shown",
                popup->isClosing() || popup->isFinished() ? "closed" : "left open");
    std::fflush(stdout);
}
