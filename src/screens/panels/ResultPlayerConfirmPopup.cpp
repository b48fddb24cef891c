/*
 * Fills the popup's title and message with the name of the row's player and turns its buttons into
 * actions on that row and its panel. It holds both as bare pointers, so whichever side goes first
 * has to tell the other: the destructor calls the panel, and detach() clears the pointers here.
 * After detach() the null checks leave closing as the buttons' one effect.
 */
#include "screens/panels/ResultPlayerConfirmPopup.h"

#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "screens/panels/CompositePanel.h"
#include "screens/panels/ResultPlayerRow.h"
#include "ui/Button.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Registers the parts inside the helper because the constructor needs the export name for its
// Popup base, before its own body can run.
String questionExport() {
    registerPopupParts();
    return String(popup_parts::kQuestionExport);
}

String named(const char* key, const String& name) {
    // The key outlives the lookup: without a text of its own the lookup answers the key itself.
    const String keyText(key);
    const String* text = localize(keyText);
    return (text != nullptr ? *text : keyText).replace(String(ResultPlayerConfirmPopup::kNameToken), name);
}

} // namespace

ResultPlayerConfirmPopup::ResultPlayerConfirmPopup(CompositePanel* panel, ResultPlayerRow* row)
    : Popup(kKind, questionExport()), panel_(panel), row_(row) {
    // Without a row the name is empty, so the token simply vanishes from both texts.
    const String name = row_ != nullptr ? row_->entry().name : String();
    if (TextField* title = findPopupField(*this, "title")) {
        title->setText(named(kTitleKey, name));
    }
    if (TextField* text = findPopupField(*this, "message")) {
        text->setText(named(kTextKey, name));
    }
    confirm_ = addButtonWithId(kConfirmButton, kConfirmId);
    cancel_ = addButtonWithId(kCancelButton, kCancelId);
    setPopupButtonLabel(confirm_, "ok_label", localized(String(kConfirmKey)));
    setPopupButtonLabel(cancel_, "cancel_label", localized(String(kCancelKey)));
}

ResultPlayerConfirmPopup::~ResultPlayerConfirmPopup() {
    // After detach() the panel is null here and is not called back.
    if (panel_ != nullptr) {
        panel_->forgetConfirmPopup(this);
    }
    panel_ = nullptr;
    row_ = nullptr;
}

void ResultPlayerConfirmPopup::detach() {
    panel_ = nullptr;
    row_ = nullptr;
}

void ResultPlayerConfirmPopup::update(float dt) {
    Popup::update(dt);
    // The closing checks keep close() from being called again on later frames.
    if (row_ != nullptr && row_->detailsSeen() && !isClosing() && !isClosed()) {
        close();
    }
}

void ResultPlayerConfirmPopup::onActionButton(Button*, int id) {
    if (id == kConfirmId && row_ != nullptr && panel_ != nullptr && !row_->detailsSeen()) {
        const ResultPlayer& entry = row_->entry();
        // An entry without a player id sends nothing, yet its row is marked below all the same.
        if (entry.hasPlayerId) {
            const LongId player = entry.playerId;
            const int64_t a = panel_->fields().battleIdA;
            const int64_t b = panel_->fields().battleIdB;
            sent_ += sendCatalogueMessage(kMessageType, [&](FieldRecord& f) {
                f.setId("playerId", player);
                f.setNumber("firstValue", a);
                f.setNumber("secondValue", b);
            }) ? 1 : 0;
        }
        // The mark comes first because applyDetailsMode picks the button's label by it.
        row_->markDetailsSeen();
        panel_->showDetailsMode();
    }
    if (id == kConfirmId || id == kCancelId) {
        close();
    }
}

} // namespace ql
