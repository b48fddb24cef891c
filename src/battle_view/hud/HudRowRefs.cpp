/*
 * Picks one of two localized label keys from a data entry, upper-cases the text and fits it into a
 * text field; a null entry or one of another row type fails the cast and takes the character
 * label.
 */
#include "battle_view/hud/HudRowRefs.h"

#include "core/LocalizedText.h"
#include "data/GameData.h"
#include "data/rows/Table23Data.h"
#include "ui/TextField.h"

namespace ql {

String modeLabelText(const GameData* entry) {
    const auto* card = dynamic_cast<const Table23Data*>(entry);
    const String key(card != nullptr && card->getParam() == 5 ? "TID_HUD_LABEL_SKIN" : "TID_HUD_LABEL_CHARACTER");
    String upper;
    upper.copyConvertedCase(*localize(key), 1);
    return upper;
}

void setModeLabel(const GameData* entry, TextField* field) {
    if (field != nullptr) {
        field->setTextFitted(modeLabelText(entry));
    }
}

} // namespace ql
