/*
 * Finds the clip that holds a popup's named fields and writes text there; each function builds on
 * the one above it, so a missing clip comes out as null or false.
 */
#include "screens/messages/MessagePopupParts.h"

#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/TextField.h"

namespace ql {

MovieClip* messagePopupClip(Panel& panel) {
    // A panel that is no Popup fails the cast and falls through to its own clip.
    if (auto* popup = dynamic_cast<Popup*>(&panel); popup != nullptr && popup->content() != nullptr &&
                                                     popup->content()->getClip() != nullptr) {
        return popup->content()->getClip();
    }
    return panel.getClip();
}

TextField* messagePopupText(Panel& panel, const char* name) {
    MovieClip* clip = messagePopupClip(panel);
    return clip != nullptr ? clip->findTextField(name) : nullptr;
}

bool setMessagePopupText(Panel& panel, const char* name, const String& text) {
    TextField* field = messagePopupText(panel, name);
    if (field == nullptr) {
        return false;
    }
    field->setText(text);
    return true;
}

} // namespace ql
