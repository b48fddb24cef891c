#include "ui/KeptText.h"

#include "ui/TextField.h"

namespace ql {

KeptText::KeptText(TextField& field) : field_(field), fontSize_(field.getFontSize()), y_(field.getY()) {}

void KeptText::setText(const String& text) {
    field_.setText(text);
    field_.refreshLayout(true, true, true);
}

void KeptText::setNumber(int32_t n) { setText(String::format(kNumberFormat, n)); }

bool setHudText(HudTextOwner& owner, const String& text, TextField& field) {
    if (field.getText() == text) {
        return false;
    }
    field.setBox(field.getBox()); // marked for a new layout
    if (owner.kept == nullptr || &owner.kept->field() != &field) {
        owner.kept = std::make_unique<KeptText>(field);
    }
    owner.kept->setText(text);
    owner.timer = HudTextOwner::kShowTime;
    owner.lastWasMain = &field == owner.mainField;
    return true;
}

} // namespace ql
