/*
 * Fills two popups from localized templates and answers their buttons by id. Each constructor
 * stops early when the clip is missing, leaving the popup without these texts and buttons. A press
 * comes back through onActionButton with the id given when the button was added; the confirmation
 * closes first and then, for the confirm id, sends its request about the player.
 */
#include "screens/cards/SmallPopups.h"

#include <memory>
#include <utility>

#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"
#include "screens/cards/PageServices.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

namespace sp = small_popups;

String localizedKey(const char* key) { return localized(String(key)); }

} // namespace

// The value goes in after the template is localized, so it is shown as given and not looked up as
// a key: "Remove <NAME>?" with "Ann" becomes "Remove Ann?".
bool setNamedText(Popup& popup, const char* field, const String& templateKey, const char* placeholder,
                  const String& value) {
    MovieClip* clip = popup.getClip();
    TextField* text = clip != nullptr ? clip->findTextField(field) : nullptr;
    if (text == nullptr) {
        return false;
    }
    text->setAlignShrink();
    text->setText(localized(templateKey).replace(String(placeholder), value));
    return true;
}

NoticePopup::NoticePopup(const NoticeRecord& record)
    : Popup(kKind, String(sp::kClipFile), String(sp::kNoticeExport), PanelLook()), code_(record.code),
      flag_(record.flag) {
    if (getClip() == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    // When setTitle reports failure, the text is written straight into the clip's title field.
    if (!setTitle(String(sp::kNoticeTitleKey))) {
        getClip()->setTextFieldText(Panel::kTitleField, localizedKey(sp::kNoticeTitleKey));
    }
    button_ = addButtonWithIdAndLabel(sp::kNoticeButton, 0, String(sp::kNoticeButtonKey));
    // The count goes in before the name, so a name that itself contains the count token is shown
    // as written.
    const String body = localizedKey(sp::kNoticeBodyKey)
                            .replace(String(sp::kCountToken), String::format("%d", record.count))
                            .replace(String(sp::kNameToken), record.name);
    getClip()->setTextFieldText(sp::kNoticeBody, body);
}

NoticePopup::~NoticePopup() = default;

void NoticePopup::onActionButton(Button*, int id) {
    if (id == 0) {
        close();
    }
}

void NoticePopup::onBackButton(Button&) { close(); }

EntryConfirmPopup::EntryConfirmPopup(const LongId& id, const String& name)
    : Popup(kDefaultKind, String(sp::kClipFile), String(sp::kEntryConfirmExport), PanelLook()), id_(id) {
    if (getClip() == nullptr) {
        return; // the clip is missing (reported by its load)
    }
    hidePopupExtras(*this);
    addButtonWithIdAndLabel(sp::kConfirmButton, sp::kConfirmId, String(sp::kConfirmKey));
    addButtonWithIdAndLabel(sp::kCancelButton, sp::kCancelId, String(sp::kCancelKey));
    addLabelledButton(sp::kThirdButton, String(sp::kThirdKey));
    if (!setTitle(String(sp::kEntryConfirmTitleKey))) {
        getClip()->setTextFieldText(Panel::kTitleField, localizedKey(sp::kEntryConfirmTitleKey));
    }
    setNamedText(*this, sp::kEntryConfirmText, String(sp::kEntryConfirmTextKey), sp::kNameToken, name);
    // The texts fitted to their fields (a long name shrinks its line).
    refreshTextFieldsRecursive(getClip(), true, false, false);
}

EntryConfirmPopup::~EntryConfirmPopup() = default;

void EntryConfirmPopup::onActionButton(Button*, int id) {
    close();
    // Ids other than 1 end here, after the popup has been told to close.
    if (id != sp::kConfirmId) {
        return;
    }
    auto message = makeCatalogueMessage(sp::kEntryRequestType);
    const PageServices& services = PageServices::instance();
    // Without a message or a send function the popup still closes and nothing is sent.
    if (message == nullptr || !services.send) {
        return;
    }
    message->fields().setId("playerId", id_);
    // release() gives the message up to MessagePtr, so `message` is empty afterwards.
    services.send(MessagePtr(message.release()));
}

} // namespace ql
