/*
 * Turns row data, platform texts and player data into the contents of text fields. The functions
 * keep no state of their own; where the caller gives no table or player, they fall back on the
 * process-wide table or the running home. The styled variants first have the plain field converted
 * and then work on the field they got back. PlayerInfoField is the one part with memory: it
 * restores the field's remembered size and height, then fills it through fillFromTextSource from a
 * source built for that call.
 */
#include "app/RowTextSupport.h"

#include "app/HomeCardActions.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/NoticeText.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "home/HomeEntry.h"
#include "home/PayloadRecords.h"
#include "home/PlayerState.h"
#include "data/GameData.h"
#include "port/device/PlatformTextTable.h"
#include "ui/ClipFile.h"
#include "ui/DisplayHelpers.h"
#include "ui/MovieClip.h"
#include "ui/PriceText.h"
#include "ui/StyledTextField.h"
#include "ui/TextField.h"

namespace ql {

bool hasTranslation(const HomeEntry* entry) {
    if (entry == nullptr || entry->text == nullptr || entry->text->isEmpty()) {
        return false;
    }
    // Two results count as untranslated: the empty default given here and the key handed back as
    // it went in. A text spelled exactly like its key is therefore reported as having no
    // translation.
    const String text = localizedTextOr(entry->text->c_str(), "");
    return !text.isEmpty() && !(text == *entry->text);
}

bool setTextFromPlatformTable(TextField* field, const GameData* row, const PlatformTextTable* table) {
    if (field == nullptr) {
        return false;
    }
    const PlatformTextTable& texts = table != nullptr ? *table : platformTextTable();
    // A null row ends in the same branch as a name the table does not hold, so the field is
    // emptied and cannot keep the text of an earlier row.
    const PlatformTextEntry* entry = row != nullptr ? texts.find(row->getNameView()) : nullptr;
    if (entry == nullptr) {
        field->setText(String());
        return false;
    }
    const bool shortForm = (field->getAuthoredFontFlags() & TextFieldDefinition::kFlagFontVariant) != 0;
    field->setText(String((shortForm ? entry->shortText : entry->text).c_str()));
    return true;
}

void setAffordableCountText(TextField* field, int32_t amount, uint32_t argb, const GameData* row,
                            const char* iconName, const PlayerState* player) {
    if (field == nullptr) {
        return;
    }
    // The parameter itself is replaced, so the test below treats a given player and the running
    // home's alike.
    if (player == nullptr) {
        const HomeMode* home = runningHomeMode();
        player = home != nullptr ? home->player() : nullptr;
    }
    const bool affordable = player != nullptr && player->hasAtLeast(row, amount);
    // Both candidate colours are in ARGB order, so one conversion after the choice serves either.
    field->setTextColour(argbToRgba(affordable ? argb : row_text_support::kUnaffordableColour));
    setNumber(*field, amount, true);
    // Comes after the number is set, because the icon is placed by the text the field now holds.
    if (iconName != nullptr && *iconName != '\0') {
        centreTextWithNamedIcon(*field, iconName);
    }
}

void fillFromTextSource(TextField& field, const NamedRowRefs* source, const String& fallback) {
    field.setText(source != nullptr && !source->name.isEmpty() ? source->name : fallback);
}

StyledTextField* toStyledFieldFromSource(TextField* field, const NamedRowRefs* source, const String& text) {
    StyledTextField* styled = TextField::toStyledField(field);
    if (styled == nullptr) {
        debugLog("a text source's field could not be styled");
        return nullptr;
    }
    if (!text.isEmpty()) {
        styled->setText(text);
    } else if (source != nullptr) {
        styled->setText(source->name);
    }
    return styled;
}

StyledTextField* setChildTextFromTextSource(MovieClip& clip, const char* name, const NamedRowRefs* source) {
    DisplayObject* found = clip.findDescendantByName(String(name));
    // A child of that name that is not a text field counts as missing; the type test is what makes
    // the cast valid.
    TextField* field = found != nullptr && found->isTextField() ? static_cast<TextField*>(found) : nullptr;
    if (field == nullptr) {
        debugLog(String::format("no text field \"%s\" for the text source", name).c_str());
        return nullptr;
    }
    StyledTextField* styled = TextField::toStyledField(field);
    if (styled == nullptr) {
        return nullptr;
    }
    // Without a source the text, style and number are all reset, so a reused field shows nothing
    // of its earlier source. toStyledFieldFromSource differs here: it leaves the field as it was.
    styled->setText(source != nullptr ? source->name : String());
    styled->sourceStyle = source != nullptr ? source->rowB : 0;
    styled->sourceNumber = source != nullptr ? source->value : 0;
    return styled;
}

void PlayerInfoField::refresh(const HomeMode* home) {
    TextField* field = clip_ != nullptr ? clip_->findTextFieldByString(fieldName_) : nullptr;
    if (field == nullptr) {
        return;
    }
    // A negative size means nothing has been remembered yet. If the first refresh finds size 20
    // and the text is later fitted down to 14, the next refresh puts 20 back before filling. Only
    // y is restored; x stays where the field is now.
    if (fontSize_ < 0) {
        fontSize_ = field->getFontSize();
        y_ = field->getY();
    } else {
        field->setFontSize(fontSize_);
        field->setPosition(field->getX(), y_);
    }
    std::unique_ptr<NamedRowRefs> source = createPlayerTextSource(home);
    fillFromTextSource(*field, source.get(), localizedTextOr(kNoticeDefaultNameKey, "Player"));
}

} // namespace ql
