#include "ui/CodeDisplayPopup.h"

#include <cmath>

#include "core/LocalizedText.h"
#include "ui/Button.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace {

const String& codeExport() {
    registerPopupParts();
    static const String name(popup_parts::kQuestionExport);
    return name;
}

TextField* fieldIn(MovieClip* clip, const char* name) {
    DisplayObject* object = clip != nullptr ? clip->findDescendantByName(String(name)) : nullptr;
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

} // namespace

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
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    clip->setPosition(std::floor(width * 0.5f), clip->getY());
    setUpPopupFields(*clip);
    MovieClip* content = this->content() != nullptr ? this->content()->getClip() : nullptr;
    if (content != nullptr) {
        setUpPopupFields(*content);
    }
    auto fieldOf = [&](MovieClip& top, const char* name) {
        TextField* field = fieldIn(&top, name);
        return field != nullptr ? field : fieldIn(content, name);
    };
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
