/*
 * Writes texts from data rows and localized keys into named fields, and picks the frames of icon
 * and state clips. setTextFromRow chooses between a row's localized text and its plain name, then
 * applies the process-wide marking; the rank icon uses it for its caption. The mode is read at the
 * moment of writing, so a change affects later writes and recolours nothing already on screen.
 */
#include "ui/RowTextHelpers.h"

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/rows/Table58Data.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

namespace {

int markingMode = 0;

TextField* descendantField(const MovieClip& clip, const char* name) {
    DisplayObject* found = clip.findDescendantByName(String(name));
    // The isTextField() test is what makes the static_cast valid; another kind of object with that
    // name counts as not found.
    return found != nullptr && found->isTextField() ? static_cast<TextField*>(found) : nullptr;
}

} // namespace

void setRowTextMarking(int mode) {
    markingMode = mode;
}

int rowTextMarking() {
    return markingMode;
}

// Writes the plain name and leaves the colour alone; marking is added by setTextFromRow, so a
// direct call is not marked.
TextField* MovieClip::setChildTextFromSource(const char* name, const GameData* row) {
    TextField* field = row != nullptr ? descendantField(*this, name) : nullptr;
    if (field != nullptr) {
        field->setText(row->getNameString());
    }
    return field;
}

TextField* setTextFromRow(MovieClip& clip, const GameData* row, const char* name) {
    if (row == nullptr) {
        return nullptr;
    }
    TextField* field = nullptr;
    if (!row->getTextKey().isEmpty()) {
        field = descendantField(clip, name);
        if (field != nullptr) {
            const String* text = localize(row->getTextKey());
            // With a localized text of "Win %s" and a row named Gem, the field reads "Win Gem".
            field->setText(text->replace(String(row_texts::kPlaceholder), row->getNameString()));
        }
    } else {
        field = clip.setChildTextFromSource(name, row);
    }
    if (field != nullptr && markingMode == row_texts::kMarkRowTexts) {
        field->setTextColour({0.0f, 1.0f, 0.0f, 1.0f});
    }
    return field;
}

bool fillTitleAndValue(MovieClip& clip, const String& titleKey, const String& valueKey, const String& value) {
    TextField* title = descendantField(clip, row_texts::kTitleField);
    if (title == nullptr) {
        debugLog(String::format("fillTitleAndValue: no field \"%s\"", row_texts::kTitleField));
        return false;
    }
    title->setText(*localize(titleKey));
    TextField* shown = descendantField(clip, row_texts::kValueField);
    if (shown == nullptr) {
        return true;
    }
    const String text = *localize(valueKey);
    // An empty text still counts as success; false is kept for a missing title field.
    if (text.isEmpty()) {
        shown->setVisible(false);
        return true;
    }
    shown->setText(text.replace(String(row_texts::kPlaceholder), value));
    // Edges of the fields' boxes in the clip's space.
    const float titleRight = title->getX() + title->getBox().right * title->getScaleX();
    // A field's x is its origin, not the edge of its box, so the scaled box left is taken off.
    // With the title's right edge at 110 and a box left of 2, x becomes 128 and the visible edge
    // lands on 130.
    shown->setX(titleRight + row_texts::kValueGap - shown->getBox().left * shown->getScaleX());
    shown->setVisible(true);
    return true;
}

bool showIconForId(MovieClip& clip, int32_t id, bool withText) {
    const Table58Data* rank = findTable58RowByKey(id);
    // A missing row, an empty label and a label the clip lacks all come out as a negative frame
    // and share the hiding path below.
    const int frame = rank != nullptr && !rank->getText1().isEmpty() ? clip.findFrameLabelString(rank->getText1()) : -1;
    if (frame < 0) {
        clip.gotoAndStop(0);
        clip.setVisible(false);
        return false;
    }
    clip.setVisible(true);
    clip.gotoAndStop(frame);
    if (withText) {
        // The result is not checked, so an icon without a text field still counts as shown.
        setTextFromRow(clip, rank, row_texts::kIconTextField);
    } else if (TextField* field = descendantField(clip, row_texts::kIconTextField)) {
        field->setText(String());
    }
    return true;
}

void showOnOffState(MovieClip* clip, bool on) {
    if (clip == nullptr) {
        reportError(String("showOnOffState: no clip"));
        return;
    }
    clip->gotoAndStop(on ? 0 : 1);
    const String key(on ? row_texts::kStateOnKey : row_texts::kStateOffKey);
    // Copied into a local while the key lives, as localize() hands back a pointer.
    const String text = *localize(key);
    clip->setTextFieldText(row_texts::kStateTextField, text);
}

} // namespace ql
