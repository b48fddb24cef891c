#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"
#include "ui/InputField.h"

// The form through which the player creates or edits a named entity on the server: two text entries,
// a tier and a value chosen by stepping buttons, a style row chosen by name, an option toggle, two
// sub-page buttons and a submit button that sends one message. The form knows nothing of the home model
// or the network: the app fills its hooks.

namespace ql {

class ClipSlot;
class GameButton;
class GameData;
class TextField;

namespace settings_form {
inline constexpr const char kClipFile[] = "settings_form.sc";
inline constexpr const char kFormExport[] = "settings_form";
inline constexpr const char kTextEntryExport[] = "text_entry";
inline constexpr int kEditMessageType = 14301;
inline constexpr int kCreateMessageType = 14316;
// Home values that gate the entries: the first entry is locked while editing, the second one always.
inline constexpr int kFirstLockedKey = 105;
inline constexpr int kSecondLockedKey = 111;
inline constexpr int kTiers[3] = {1, 2, 4};
inline constexpr int kHintPopupId = 1074;
inline constexpr int kHintAnchorAlign = 17; // beside the anchor: its right edge, its middle
inline constexpr const char kTooShortKey[] = "settings_form.too_short";
inline constexpr const char kFirstLockedKeyText[] = "settings_form.first_locked";
inline constexpr const char kSecondLockedKeyText[] = "settings_form.second_locked";
inline constexpr const char kHintTitleKey[] = "settings_form.hint_title";
inline constexpr const char kHintTextKey[] = "settings_form.hint_text";
// While the home value 106 is 1 the group's settings are locked: the form's buttons show this notice instead.
inline constexpr int kEditLockKey = 106;
inline constexpr const char kEditLockedText[] = "TID_GROUP_FORM_LOCKED";
// The type label's texts: types 1 to 3, any other type.
inline constexpr const char* const kTypeTexts[3] = {"TID_GROUP_TYPE_OPEN", "TID_GROUP_TYPE_INVITE", "TID_GROUP_TYPE_CLOSED"};
inline constexpr const char kTypeOtherText[] = "TID_GROUP_TYPE_OTHER";
// The required-trophy value as the value field shows it.
inline constexpr const char kTrophyPattern[] = "%d+";
inline constexpr int kTrophyChoiceCount = 55;
// The entries' limits: the name at most 15 characters, the text at most 128.
inline constexpr int kNameMaxLength = 15;
inline constexpr int kTextMaxLength = 128;
// The badge: a random row of data table 8 shown at the badge placeholder (the placeholder's scale), and
// a badge name that must name a row of data table 14.
inline constexpr int kBadgeRowTable = 8;
inline constexpr int kBadgeNameTable = 14;
inline constexpr const char kBadgeAnchor[] = "badge_anchor";
inline constexpr int kBadgeFit = 2;
inline constexpr const char kDeveloperBadgeName[] = "badge_developer";
inline constexpr const char kDefaultBadgeName[] = "badge_default";
// The submit button's label (editing, creating) and the one label of the two field buttons.
inline constexpr const char kSaveLabel[] = "TID_ENTRY_FORM_SAVE";
inline constexpr const char kCreateLabel[] = "TID_ENTRY_FORM_CREATE";
inline constexpr const char kFieldLabel[] = "TID_ENTRY_FORM_EDIT";
// The option toggle's two texts; while editing it is checked (and fixed) when home configuration value
// 15 is 3.
inline constexpr const char kOptionOnLabel[] = "TID_ENTRY_FORM_OPTION_ON";
inline constexpr const char kOptionOffLabel[] = "TID_ENTRY_FORM_OPTION_OFF";
inline constexpr int kOptionConfigId = 15;
inline constexpr int kOptionConfigFixed = 3;
// What the developer option hides: three parts and the style page button.
inline constexpr const char* const kDeveloperHidden[3] = {"type_text", "trophy_text", "hint_anchor"};
// What the shell hides with the name entry, and what a create form never shows.
inline constexpr const char* const kShellHidden[2] = {"first_field_btn", "first_page_btn"};
inline constexpr const char kCreateHidden[] = "first_page_btn";
} // namespace settings_form

// A style row of the form: looked up by name, shown by its two names.
struct SettingsStyleRow {
    String name;
    String firstName;
    String secondName;
};

// What a submit sends (the edit message carries both texts, the create message only the second).
struct SettingsFormMessage {
    int type = 0;
    String firstText;
    String secondText;
    int tier = 0;
    int chosenValue = 0;
    int extraValue = 0;
    String styleRow;
    String firstRow; // the form's row of data table 8, by name
    bool option = false;
};

// The position (after the last on a miss) of `value` in `list` moved by `delta`, cyclic; `value` itself
// when the list is empty.
int stepCyclic(const int* list, int count, int value, int delta);

// Appends the required-trophy choices to `list`: 0 to 3000 by 200, 3500 to 10000 by 500, 11000 to 35000
// by 1000 (55 values).
void fillTrophyChoices(std::vector<int>& list);
// The badge name a form shows: the developer badge while the developer option is on, else `stored` when
// it names a row of data table 14, else the default badge.
String settingsBadgeName(bool developerOption, const String& stored);
// A random row of data table 8 (null when the table is missing or empty).
const GameData* randomSettingsBadgeRow();

// The localised text of a group type (types 1 to 3 have their own, any other the default).
String groupTypeText(int type);

class SettingsForm : public ScalableWidget {
public:
    struct Hooks {
        // True when the current home model exists and its int value for the key is 1.
        std::function<bool(int key)> isHomeValueSet;
        // Whether the player has enough of what the form costs (reporting a shortage when asked).
        std::function<bool(bool report)> hasResource;
        std::function<void(const SettingsFormMessage&)> send;
        // The sub-pages (pushed onto an open paged popup by the app).
        std::function<void(const SettingsStyleRow&)> openFirstPage;
        std::function<void(const SettingsStyleRow&)> openStylePage;
        // A home configuration value (the fallback without a home).
        std::function<int(int id, int fallback)> configValue;
        // The developer option; the shell's wish that the text entries stay hidden; the player's stored
        // badge name. Unset: off, off, none.
        std::function<bool()> developerOption;
        std::function<bool()> entriesHidden;
        std::function<String()> storedBadgeName;
    };

    // `allowedValues` must not be empty; `styles` gives the default row first.
    SettingsForm(bool editMode, std::vector<int> allowedValues, std::vector<SettingsStyleRow> styles, Hooks hooks);
    ~SettingsForm() override;

    void onButtonPressed(Button& button) override;
    void update(float dt) override;
    bool canSubmit(bool report);
    // The server answered a sent form (a group result): the submit button is enabled again and the form
    // takes presses again.
    void onRequestAnswered();
    // The named row (a missing or empty name: the default row) becomes the style row and is shown.
    void setStyleRow(const String* name);
    void showHint();
    // Deactivates the two entries (each only when it is active).
    void closeEntries();
    // The type label shows the type (the tier) and the value field the required trophies, kept centred.
    void showType();
    // True while the home value 106 is 1; false without a home model.
    bool isEditLocked() const { return homeValueSet(settings_form::kEditLockKey); }
    const String& shownType() const;
    const String& shownTrophies() const;

    void setTier(int value) { tier = value; refreshTexts(); }
    void setChosenValue(int value) { chosenValue = value; refreshTexts(); }
    void setOptionSelected(bool selected) { optionSelected = selected; }
    void setExtraValue(int value) { extraValue = value; }
    // The form's row of data table 8 (the game picks one at random): what the first page is bound to and
    // what the messages name.
    virtual void setFirstRow(const SettingsStyleRow& row) { firstRow = row; }
    // Shows the row's clip at the badge placeholder (which is then hidden); the previous badge goes.
    // Null: no badge (the placeholder stays as it is).
    void setBadgeRow(const GameData* row);
    const GameData* badgeRow() const { return badgeRow_; }
    ClipSlot* badgeSlot() const { return badgeSlot_.get(); }
    // The badge name the form was given (the screens that own a form show it their own way).
    virtual void setBadgeName(const String& name) { badgeName = name; }
    String badgeName;

    bool editMode = false;
    GameButton* submitButton = nullptr;
    GameButton* firstFieldButton = nullptr;
    GameButton* secondFieldButton = nullptr;
    GameButton* firstPageButton = nullptr;
    GameButton* stylePageButton = nullptr;
    GameButton* previousValueButton = nullptr;
    GameButton* nextValueButton = nullptr;
    GameButton* previousTierButton = nullptr;
    GameButton* nextTierButton = nullptr;
    GameButton* optionToggle = nullptr;
    std::unique_ptr<PanelInputField> firstEntry;
    std::unique_ptr<PanelInputField> secondEntry;
    int chosenValue = 0;
    int tier = settings_form::kTiers[0];
    int extraValue = 0;
    SettingsStyleRow styleRow;
    SettingsStyleRow firstRow;
    bool optionSelected = false;
    DisplayObject* hintAnchor = nullptr;
    bool sending = false;
    bool hintShown = false;

    const std::vector<int>& allowedValues() const { return allowed_; }
    const String& shownStyle() const;
    const String& shownValues() const;

private:
    void refreshTexts();
    bool homeValueSet(int key) const { return hooks_.isHomeValueSet && hooks_.isHomeValueSet(key); }
    void notice(const char* key, float x, float y, bool centred);
    std::vector<int> allowed_;
    std::vector<SettingsStyleRow> styles_;
    Hooks hooks_;
    TextField* styleText_ = nullptr;
    TextField* valuesText_ = nullptr;
    TextField* typeText_ = nullptr;
    TextField* trophyText_ = nullptr;
    const GameData* badgeRow_ = nullptr;
    std::unique_ptr<ClipSlot> badgeSlot_;
};

// A small widget putting a native text entry (at most 15 characters) over a text field of its clip,
// with a labelled button and a second button in style 1; the entry is active (keyboard up) once made.
class TextEntryWidget : public ScalableWidget {
public:
    static constexpr int kMaxLength = 15;
    TextEntryWidget(const String& text, const String& labelKey);
    ~TextEntryWidget() override;
    PanelInputField* entry() const { return entry_.get(); }
    GameButton* button() const { return button_; }
    GameButton* secondButton() const { return second_; }
    const String& givenText() const { return text_; }

private:
    std::unique_ptr<PanelInputField> entry_;
    GameButton* button_ = nullptr;
    GameButton* second_ = nullptr;
    String text_;
};

} // namespace ql
