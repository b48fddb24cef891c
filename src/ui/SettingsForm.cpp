/*
 * Builds the clips of a create-or-edit form in memory and runs the form on them, together with a
 * small widget for a single text entry. The SettingsForm constructor instantiates the clip first,
 * because buttons and fields are looked up in it by child name, and then sets them up from the
 * hooks. Presses change the stored tier, value and option, and the texts are rebuilt from those
 * members. A submit must pass canSubmit, then sets the sending flag and hands one message to the
 * send hook; further presses are dropped until onRequestAnswered clears the flag.
 */
#include "ui/SettingsForm.h"

#include <algorithm>
#include <cstdio>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/ClipFileWriter.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextBubble.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The form's built-in clips: buttons are small coloured faces, texts sit in rows down the form.
std::shared_ptr<ClipFile> makeFormClips() {
    ClipFileWriter w;
    w.addShape(1, {{-200, -150, 200, 150, 238, 232, 214, 255}});
    w.addShape(2, {{140, -150, 190, -100, 200, 180, 60, 255}}); // where the badge goes
    const float rowsY[5] = {-120, -70, -20, 30, 80};
    // Each row takes five consecutive ids: left face, right face, text field, left button, right
    // button. Row 0 has 10 to 14 and row 4 has 30 to 34, so a new part needs an id outside 10 to
    // 34.
    uint16_t id = 10;
    // Two entry rows, a values row and a style row, each with a field and buttons on the sides.
    for (int row = 0; row < 5; ++row) {
        const float y = rowsY[row];
        const auto top = static_cast<int16_t>(y);
        w.addShape(static_cast<uint16_t>(id + 0), {{-160, y, -130, y + 30, 60, 110, 200, 255}});
        w.addShape(static_cast<uint16_t>(id + 1), {{130, y, 160, y + 30, 60, 160, 90, 255}});
        w.addTextField(static_cast<uint16_t>(id + 2), String(), {-120, top, 120, static_cast<int16_t>(top + 30)});
        // A button is a timeline around its shape, so the face is a named child of a clip and not
        // a bare shape.
        w.addTimeline(static_cast<uint16_t>(id + 3), {{static_cast<uint16_t>(id + 0), "face"}});
        w.addTimeline(static_cast<uint16_t>(id + 4), {{static_cast<uint16_t>(id + 1), "face"}});
        id = static_cast<uint16_t>(id + 5);
    }
    // The type label and the required-trophy value under the rows.
    w.addTextField(37, String(), {-160, 110, -10, 140});
    w.addTextField(42, String(), {10, 110, 160, 140});
    // Rows: 10 first entry, 15 second entry, 20 tier / value, 25 style, 30 submit / option.
    w.addTimeline(60, {{1, "bg"},
                       {12, "first_text"}, {13, "first_field_btn"}, {14, "first_page_btn"},
                       {17, "second_text"}, {18, "second_field_btn"},
                       {22, "values_text"}, {23, "previous_value_btn"}, {24, "next_value_btn"},
                       {27, "style_text"}, {28, "previous_tier_btn"}, {29, "next_tier_btn"},
                       {32, "hint_anchor"}, {33, "option_toggle"}, {34, "submit_btn"}, {19, "style_page_btn"},
                       {37, "type_text"}, {42, "trophy_text"}, {2, "badge_anchor"}});
    w.addExport(settings_form::kFormExport, 60);
    // The text-entry widget's button carries a label over its face.
    w.addTextField(44, String(), {-160, 80, -130, 110});
    w.addTimeline(45, {{30, "face"}, {44, "label"}});
    // This second clip reuses the row parts under other child names: field 12 is first_text in the
    // form and entry_text here, and button 34 is submit_btn there and cancel_btn here. Moving a
    // row therefore moves parts of both clips.
    w.addTimeline(61, {{1, "bg"}, {12, "entry_text"}, {17, "given_text"}, {22, "caption"},
                       {45, "ok_btn"}, {34, "cancel_btn"}});
    w.addExport(settings_form::kTextEntryExport, 61);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(settings_form::kClipFile)));
}

const String& formClipFile() {
    // The clip file is built once, on the first call, while the two registrations below run again
    // on every call. Callers go through this function to get the name, so the file is registered
    // before anything is instantiated from it.
    static const std::shared_ptr<ClipFile> file = makeFormClips();
    registerPopupParts(); // the fonts of the fields
    registerBuiltInClipFile(String(settings_form::kClipFile), file);
    static const String name(settings_form::kClipFile);
    return name;
}

TextField* formFieldOf(MovieClip* clip, const char* name) {
    DisplayObject* object = clip != nullptr ? clip->getChildByName(name) : nullptr;
    // The kind is checked before the cast, so a null clip, a missing child and a child that is not
    // a text field all give null.
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

String formText(const char* key) {
    const String name(key); // the lookup may hand back the key itself
    const String* text = localize(name);
    // A key without a text is shown as the key itself.
    return text != nullptr ? *text : name;
}

} // namespace

void fillTrophyChoices(std::vector<int>& list) {
    // The three runs give 16, 14 and 25 values, which must add up to kTrophyChoiceCount. The list
    // is not cleared first, so values already in it stay in front.
    for (int value = 0; value <= 3000; value += 200) list.push_back(value);
    for (int value = 3500; value <= 10000; value += 500) list.push_back(value);
    for (int value = 11000; value <= 35000; value += 1000) list.push_back(value);
}

String settingsBadgeName(bool developerOption, const String& stored) {
    if (developerOption) {
        return String(settings_form::kDeveloperBadgeName);
    }
    // An empty name skips the lookup, and a missing table or an unknown name ends at the default
    // badge, so a stored name is returned only when the table has it.
    DataTable* table = stored.isEmpty() ? nullptr : DataTables::getTable(settings_form::kBadgeNameTable);
    if (table != nullptr && table->findByNameSilent(stored) != nullptr) {
        return stored;
    }
    return String(settings_form::kDefaultBadgeName);
}

const GameData* randomSettingsBadgeRow() {
    const DataTable* table = DataTables::getTable(settings_form::kBadgeRowTable);
    const int count = table != nullptr ? table->rowCount() : 0;
    // The remainder keeps the index within 0 to count - 1, and the count check before it prevents
    // a division by zero.
    return count > 0 ? table->rowAt(std::rand() % count) : nullptr;
}

String groupTypeText(int type) {
    // Types count from 1 and the array from 0, so type 2 reads kTypeTexts[1]. Type 4, the last of
    // kTiers, gets the other text.
    return formText(type >= 1 && type <= 3 ? settings_form::kTypeTexts[type - 1] : settings_form::kTypeOtherText);
}

int stepCyclic(const int* list, int count, int value, int delta) {
    if (list == nullptr || count <= 0) {
        return value;
    }
    // In {1, 2, 4} the value 3 is missing and gets index 3: a step of -1 gives index 2, the value
    // 4, and a step of +1 gives 4 % 3 = 1, the value 2.
    int index = count; // a value not in the list stands past its end
    for (int i = 0; i < count; ++i) {
        if (list[i] == value) {
            index = i;
            break;
        }
    }
    // The sum is taken in long long so that a large delta can't overflow int. The remainder of a
    // negative number is negative in C++, so it is lifted by count: from index 0 of 3, a step of
    // -1 gives -1, then 2.
    const long long moved = (static_cast<long long>(index) + delta) % count;
    return list[static_cast<int>(moved < 0 ? moved + count : moved)];
}

SettingsForm::SettingsForm(bool edit, std::vector<int> allowedValues, std::vector<SettingsStyleRow> styles,
                           Hooks hooks)
    : editMode(edit),
      allowed_(std::move(allowedValues)), styles_(std::move(styles)), hooks_(std::move(hooks)) {
    // Both lists are kept non-empty from here on: chosenValue and setStyleRow read front(), which
    // is undefined on an empty vector, and the value buttons step through allowed_.
    if (allowed_.empty()) {
        reportError("the settings form has no allowed values");
        allowed_.push_back(0);
    }
    if (styles_.empty()) {
        styles_.push_back(SettingsStyleRow{});
    }
    chosenValue = allowed_.front();
    setClip(instantiatePanelPart(formClipFile(), String(settings_form::kFormExport)));
    MovieClip* clip = getClip();
    // Without a clip the button, field and entry pointers stay null, which is why the other
    // methods test them before use.
    if (clip == nullptr) {
        return;
    }
    setUpPopupFields(*clip);
    submitButton = createGameButton("submit_btn");
    firstFieldButton = createGameButton("first_field_btn");
    secondFieldButton = createGameButton("second_field_btn");
    firstPageButton = createGameButton("first_page_btn");
    stylePageButton = createGameButton("style_page_btn");
    previousValueButton = createGameButton("previous_value_btn");
    nextValueButton = createGameButton("next_value_btn");
    previousTierButton = createGameButton("previous_tier_btn");
    nextTierButton = createGameButton("next_tier_btn");
    optionToggle = createGameButton("option_toggle");
    hintAnchor = clip->getChildByName("hint_anchor");
    styleText_ = formFieldOf(clip, "style_text");
    valuesText_ = formFieldOf(clip, "values_text");
    typeText_ = formFieldOf(clip, "type_text");
    trophyText_ = formFieldOf(clip, "trophy_text");
    TextField* first = formFieldOf(clip, "first_text");
    TextField* second = formFieldOf(clip, "second_text");
    // The native entries are laid over these two fields. Returning here leaves firstEntry and
    // secondEntry null, and canSubmit then counts the name as having length 0.
    if (first == nullptr || second == nullptr) {
        reportError("the settings form has no entry fields");
        return;
    }
    const String fieldLabel = formText(settings_form::kFieldLabel);
    if (submitButton != nullptr) {
        submitButton->setLabel(formText(editMode ? settings_form::kSaveLabel : settings_form::kCreateLabel));
    }
    if (firstFieldButton != nullptr) firstFieldButton->setLabel(fieldLabel);
    if (secondFieldButton != nullptr) secondFieldButton->setLabel(fieldLabel);
    if (optionToggle != nullptr) {
        optionToggle->setLabel(formText(settings_form::kOptionOffLabel) + String(" / ") +
                               formText(settings_form::kOptionOnLabel));
        if (editMode) {
            // A fixed configuration keeps the option on and the toggle out of reach.
            const int config = hooks_.configValue ? hooks_.configValue(settings_form::kOptionConfigId, 0) : 0;
            optionSelected = config == settings_form::kOptionConfigFixed;
            // The disabled toggle also keeps update from raising the hint by itself, since that
            // needs an enabled toggle.
            optionToggle->setEnabled(!optionSelected);
        }
    }
    const bool developer = hooks_.developerOption && hooks_.developerOption();
    if (developer) {
        for (const char* name : settings_form::kDeveloperHidden) clip->setChildVisible(name, false);
        if (stylePageButton != nullptr) stylePageButton->setVisible(false);
    }
    const bool entriesHidden = hooks_.entriesHidden && hooks_.entriesHidden();
    // The name entry is kept outside editing too: the create form's players type a name there.
    firstEntry = createPopupTextInput(first, this);
    firstEntry->setMaxTextLength(settings_form::kNameMaxLength);
    if (editMode) {
        setBadgeRow(randomSettingsBadgeRow());
        // A virtual call made during construction reaches this class's setBadgeName, not an
        // override in a derived class, so a derived form has to pick up badgeName itself
        // afterwards.
        setBadgeName(settingsBadgeName(developer, hooks_.storedBadgeName ? hooks_.storedBadgeName() : String()));
        // The name entry is hidden only while editing, whereas the second entry below is hidden in
        // both modes.
        if (entriesHidden) {
            firstEntry->setActive(false);
            first->setVisible(false);
            for (const char* name : settings_form::kShellHidden) clip->setChildVisible(name, false);
        }
    } else {
        clip->setChildVisible(settings_form::kCreateHidden, false);
    }
    secondEntry = createPopupTextInput(second, this);
    secondEntry->setMaxTextLength(settings_form::kTextMaxLength);
    if (entriesHidden) {
        secondEntry->setActive(false);
        second->setVisible(false);
    }
    // Null selects the default row, the first of styles_, so styleRow is filled before a submit
    // can read its name.
    setStyleRow(nullptr);
    refreshTexts();
}

void SettingsForm::setBadgeRow(const GameData* row) {
    badgeRow_ = row;
    // The previous badge is dropped before the checks, so a null row leaves the form without one.
    badgeSlot_.reset();
    MovieClip* clip = getClip();
    if (row == nullptr || clip == nullptr) {
        return;
    }
    // The slot is placed by means of the anchor child, and the anchor is hidden only after that.
    badgeSlot_ = std::make_unique<ClipSlot>(row);
    badgeSlot_->placeAtPlaceholder(clip, String(settings_form::kBadgeAnchor), settings_form::kBadgeFit, 0);
    clip->setChildVisible(settings_form::kBadgeAnchor, false);
}

// Defined here because the header only forward-declares ClipSlot, and destroying the unique_ptr to
// it needs the complete type.
SettingsForm::~SettingsForm() = default;

const String& SettingsForm::shownStyle() const {
    // The getter returns a reference, so the fallback must outlive the call; a static empty string
    // does. The three getters below work the same way.
    static const String none;
    return styleText_ != nullptr ? styleText_->getText() : none;
}

const String& SettingsForm::shownValues() const {
    static const String none;
    return valuesText_ != nullptr ? valuesText_->getText() : none;
}

const String& SettingsForm::shownType() const {
    static const String none;
    return typeText_ != nullptr ? typeText_->getText() : none;
}

const String& SettingsForm::shownTrophies() const {
    static const String none;
    return trophyText_ != nullptr ? trophyText_->getText() : none;
}

void SettingsForm::refreshTexts() {
    showType();
    if (valuesText_ == nullptr) {
        return;
    }
    char line[64];
    // Two ints of at most 11 characters each, the separator and the terminator need 26 bytes, well
    // within the buffer.
    std::snprintf(line, sizeof line, "%d / %d", tier, chosenValue);
    valuesText_->setText(String(line));
}

void SettingsForm::showType() {
    if (typeText_ != nullptr) {
        typeText_->setText(groupTypeText(tier));
    }
    if (trophyText_ != nullptr) {
        char line[32];
        std::snprintf(line, sizeof line, settings_form::kTrophyPattern, chosenValue);
        TextField::setTextKeepCentre(nullptr, trophyText_, String(line));
    }
}

void SettingsForm::closeEntries() {
    if (firstEntry != nullptr && firstEntry->isShown()) firstEntry->setActive(false);
    if (secondEntry != nullptr && secondEntry->isShown()) secondEntry->setActive(false);
}

void SettingsForm::setStyleRow(const String* name) {
    const SettingsStyleRow* row = &styles_.front();
    if (name != nullptr && !name->isEmpty()) {
        for (const SettingsStyleRow& candidate : styles_) {
            if (candidate.name == *name) {
                row = &candidate;
                break;
            }
        }
    }
    // The row is copied, so styleRow stays independent of styles_. A name that matches no row has
    // left the pointer at the default row.
    styleRow = *row;
    if (styleText_ != nullptr) {
        styleText_->setText(styleRow.firstName + String(" - ") + styleRow.secondName);
        styleText_->shrinkToWidth();
    }
}

void SettingsForm::notice(const char* key, float x, float y, bool centred) {
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return;
    }
    if (centred) {
        popups->showFloatingTextCentred(formText(key));
    } else {
        popups->showFloatingTextAt(x, y, formText(key));
    }
}

// Called with false on each update to set the button's state, and with true on a submit press,
// when the player is to be told what is missing.
bool SettingsForm::canSubmit(bool report) {
    if (sending) {
        return false;
    }
    // While editing with the first entry locked, the name can't be changed here, so its length
    // isn't checked.
    if (!(editMode && homeValueSet(settings_form::kFirstLockedKey))) {
        const int length = firstEntry != nullptr ? firstEntry->text().getCharacterCount() : 0;
        // An empty name and a single character are both refused; two characters are the least that
        // passes.
        if (length <= 1) {
            if (report) {
                float x = 0.0f, y = 0.0f;
                if (firstEntry != nullptr && firstEntry->field() != nullptr) {
                    // The notice appears at the field's own origin converted to global
                    // coordinates, or at 0, 0 when there is no entry.
                    firstEntry->field()->localToGlobal(0.0f, 0.0f, x, y);
                }
                notice(settings_form::kTooShortKey, x, y, false);
            }
            return false;
        }
    }
    // An unset hook counts as having enough. It is asked last, so a shortage is not reported on
    // top of a name that is too short.
    return !hooks_.hasResource || hooks_.hasResource(report);
}

void SettingsForm::onRequestAnswered() {
    sending = false;
    if (submitButton != nullptr) {
        // This holds until the next update, which sets the state again from canSubmit.
        submitButton->setEnabled(true);
    }
}

void SettingsForm::showHint() {
    // Set before the popup is requested, so update raises the hint at most once for a form.
    hintShown = true;
    // An untitled text popup beside the anchor (alignment 17), popup id 1074, automatic width.
    showTextPopupUntitled(formText(settings_form::kHintTitleKey) + String(" ") + formText(settings_form::kHintTextKey),
                          hintAnchor, settings_form::kHintAnchorAlign, settings_form::kHintPopupId, 0, false, false,
                          -1.0f);
}

void SettingsForm::update(float) {
    if (submitButton != nullptr) {
        submitButton->setEnabled(canSubmit(false));
    }
    // Switching the option on is enough to bring up the hint: the press only flips optionSelected,
    // and the next update sees it.
    if (!hintShown && optionSelected && optionToggle != nullptr && optionToggle->isEnabled()) {
        showHint();
    }
}

void SettingsForm::onButtonPressed(Button& button) {
    // Every press refreshes the home screen and the top popup first (a hint shown stays).
    if (PopupManager* popups = getPopupManager()) {
        popups->refreshHomeAndTopPopup();
    }
    // The order of these checks matters: while a message is out the press ends silently, even if
    // the settings are locked, and a locked form handles none of its buttons.
    if (sending) {
        return; // a sent form takes no more presses
    }
    if (isEditLocked()) {
        notice(settings_form::kEditLockedText, 0.0f, 0.0f, true);
        return;
    }
    if (&button == firstPageButton) {
        if (hooks_.openFirstPage) hooks_.openFirstPage(firstRow);
    } else if (&button == stylePageButton) {
        if (hooks_.openStylePage) hooks_.openStylePage(styleRow);
    } else if (&button == previousTierButton || &button == nextTierButton) {
        // The tier cycles through 1, 2, 4: next from 4 gives index (2 + 1) % 3 = 0, so 1 again.
        tier = stepCyclic(settings_form::kTiers, 3, tier, &button == nextTierButton ? 1 : -1);
        refreshTexts();
    } else if (&button == previousValueButton || &button == nextValueButton) {
        chosenValue = stepCyclic(allowed_.data(), static_cast<int>(allowed_.size()), chosenValue,
                                 &button == nextValueButton ? 1 : -1);
        refreshTexts();
    } else if (&button == optionToggle) {
        optionSelected = !optionSelected;
    } else if (&button == firstFieldButton) {
        // The first entry's lock counts only while editing, the second one's in both modes.
        if (editMode && homeValueSet(settings_form::kFirstLockedKey)) {
            notice(settings_form::kFirstLockedKeyText, 0.0f, 0.0f, true);
        } else if (firstEntry != nullptr && secondEntry != nullptr && !firstEntry->isShown()) {
            // The other entry is deactivated first, so the two are not active together after a
            // press.
            secondEntry->setActive(false);
            firstEntry->setActive(true);
        }
    } else if (&button == secondFieldButton) {
        if (homeValueSet(settings_form::kSecondLockedKey)) {
            notice(settings_form::kSecondLockedKeyText, 0.0f, 0.0f, true);
        } else if (firstEntry != nullptr && secondEntry != nullptr && !secondEntry->isShown()) {
            firstEntry->setActive(false);
            secondEntry->setActive(true);
        }
    } else if (&button == submitButton) {
        if (!canSubmit(true)) {
            // A refused submit brings up the hint too, unless it has been shown already.
            if (!hintShown) showHint();
            return;
        }
        // Set before the send hook runs, so that an answer delivered from inside the hook can
        // clear it and is not overwritten afterwards.
        sending = true;
        closeEntries();
        SettingsFormMessage message;
        message.type = editMode ? settings_form::kEditMessageType : settings_form::kCreateMessageType;
        if (editMode && firstEntry != nullptr) message.firstText = firstEntry->text();
        if (secondEntry != nullptr) message.secondText = secondEntry->text();
        message.tier = tier;
        message.chosenValue = chosenValue;
        message.extraValue = extraValue;
        // Rows travel by name only; the display names in styleRow and firstRow are not sent.
        message.styleRow = styleRow.name;
        message.firstRow = firstRow.name;
        message.option = optionSelected;
        if (hooks_.send) hooks_.send(message);
    }
}

TextEntryWidget::TextEntryWidget(const String& text, const String& labelKey)
    : text_(text) {
    setClip(instantiatePanelPart(formClipFile(), String(settings_form::kTextEntryExport)));
    MovieClip* clip = getClip();
    // On this return, and on the one for a missing field, entry_ stays null, so callers of entry()
    // must allow for null.
    if (clip == nullptr) {
        return;
    }
    setUpPopupFields(*clip);
    button_ = createGameButton("ok_btn");
    if (button_ != nullptr) {
        // The same key supplies the button's label and the caption below.
        button_->setLabel(formText(labelKey.c_str()));
    }
    TextField* field = formFieldOf(clip, "entry_text");
    if (field == nullptr) {
        reportError("the text entry widget has no entry field");
        return;
    }
    entry_ = createPopupTextInput(field, this);
    entry_->setMaxTextLength(kMaxLength);
    second_ = createGameButton("cancel_btn");
    if (second_ != nullptr) {
        second_->setStyleAndReset(1);
    }
    if (TextField* given = formFieldOf(clip, "given_text")) {
        given->setText(text);
    }
    if (TextField* caption = formFieldOf(clip, "caption")) {
        caption->setText(formText(labelKey.c_str()));
    }
    // Activated last, when the length limit and the texts around the entry are in place.
    entry_->setActive(true);
}

TextEntryWidget::~TextEntryWidget() = default;

} // namespace ql
