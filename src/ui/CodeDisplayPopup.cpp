/*
 * Builds, once in its constructor, a popup around the shared question clip and puts the grouped
 * code where the question's title goes. The explaining text fills the message field, and the two
 * buttons that have no use here are hidden. Nothing is refreshed later, so a changed code needs a
 * new popup.
 */
#include "ui/CodeDisplayPopup.h"

#include <cmath>

#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// Runs in the base class's initialiser, so the parts are registered before the clip is made from
// the export.
const String& codeExport() {
    registerPopupParts();
    static const String name(popup_parts::kQuestionExport);
    return name;
}

} // namespace

// With ten characters, "ABCDEFGHIJ" becomes "ABCD-EFGH-IJ". The third group takes everything left,
// so fourteen characters give groups of 4, 4 and 6. An empty code gives an empty text.
String CodeDisplayPopup::groupedCode(const String& code) {
    const int count = code.getCharacterCount();
    String shown;
    for (int start = 0; start < count; start += 4) {
        const String group = start < 8 ? code.substring(start, std::min(start + 4, count)) : code.substring(start);
        if (!shown.isEmpty()) {
            shown = shown + String(kSeparator);
        }
        shown = shown + group;
        if (start >= 8) {
            break;
        }
    }
    return shown;
}

CodeDisplayPopup::CodeDisplayPopup(const String& code, int32_t value)
    : Popup(kKind, codeExport()), code_(code), value_(value) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    auto fieldOf = [&](MovieClip&, const char* name) { return findPopupField(*this, name); };
    if (TextField* field = fieldOf(*clip, "title")) {
        field->setText(groupedCode(code));
    }
    if (TextField* field = fieldOf(*clip, "message")) {
        const String key(kTextKey);
        const String* text = localize(key);
        field->setText(text != nullptr ? *text : key);
        field->fitMultiline(false);
    }
    if (TextField* field = fieldOf(*clip, "ok_label")) {
        field->setText(String("OK"));
    }
    fieldCount_ = (fieldOf(*clip, "title") != nullptr ? 1 : 0) + (fieldOf(*clip, "message") != nullptr ? 1 : 0);
    ok_ = static_cast<GameButton*>(addLabelledButton("ok_btn", String()));
    if (ok_ != nullptr) {
        ok_->setEnabled(true);
    }
    clip->setChildVisible("cancel_btn", false);
    clip->setChildVisible("info_btn", false);
}

} // namespace ql
