/*
 * Resolves its title once on construction, with an English fallback text, then keeps it and writes
 * it into the clip's title field.
 */
#include "screens/messages/GroupEventPopup.h"

#include "app/ServerFloatingTexts.h"
#include "screens/messages/MessagePopupParts.h"

namespace ql {

namespace gep = group_event_popup;

GroupEventPopup::GroupEventPopup()
    : Popup(gep::kKind, String(gep::kClipFile), String(gep::kExport), PanelLook()),
      title_(localizedOrEnglish(gep::kTitleKey, gep::kTitleFallback)) {
    setMessagePopupText(*this, "title", title_);
}

} // namespace ql
