#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/SmallPanels.h"

// The new-map popup's choices: a game mode (a row of table 48, offered in table order) and a template of
// that mode (an enabled row of table 54 that lists the mode), each stepped forwards and backwards with
// wrapping, and the create button, which sends the create-map request (12100) once with the mode's kind,
// the typed name and the template. A mode change keeps the chosen template when the new mode offers it,
// else takes the new mode's first. The chosen mode's name shows in the mode panel's text field and the
// chosen template's icon (the clip its row names) in the popup's icon place: the placeholder inside the
// mode panel and its icon frame; a marker child shows while no template index is set. The map's name is
// typed into the popup's entry field (at most 15 UTF-16 units, fewer once the text fills the field) and
// shows as typed in the preview field. It is the game's one popup of kind 82: app code opens it by kind
// through the popup kind registry. Main thread only.

namespace ql {

class ClipSlot;
class DisplayObject;
class GameButton;
class GameData;
class InputField;
class MovieClip;
class Table48Data;
class Table54Data;

namespace new_map {
// The popup kind of the map-name popup.
inline constexpr int kKind = 82;
inline constexpr int32_t kCreateType = 12100;
inline constexpr const char kNoTemplateText[] = "Choose a map template first.";
inline constexpr const char kNoModeText[] = "Choose a game mode first.";
// The localized keys of those two texts (the texts above stand in where the strings have no such key).
inline constexpr const char kNoTemplateKey[] = "TID_NEW_MAP_NO_TEMPLATE";
inline constexpr const char kNoModeKey[] = "TID_NEW_MAP_NO_MODE";
// The popup's button ids (onButton): create, the next and previous template, the next and previous mode.
inline constexpr int32_t kCreateButtonId = 1;
inline constexpr int32_t kNextTemplateButtonId = 2;
inline constexpr int32_t kPreviousTemplateButtonId = 3;
inline constexpr int32_t kNextModeButtonId = 4;
inline constexpr int32_t kPreviousModeButtonId = 5;
// The popup's clip (a built-in clip file unless one is given) and the children its icon is placed by.
inline constexpr const char kClipFile[] = "new_map_popup";
inline constexpr const char kExport[] = "new_map_popup";
inline constexpr const char kModePanel[] = "mode_panel";
inline constexpr const char kIconFrame[] = "icon_frame";
inline constexpr const char kIconPlaceholder[] = "row_icon";
// The child clip shown while no template is chosen.
inline constexpr const char kNoTemplateMarker[] = "no_template_marker";
// The mode panel's text field naming the chosen mode, and the popup's entry field for the map's name.
inline constexpr const char kModeNameField[] = "mode_name";
inline constexpr const char kNameField[] = "name_field";
inline constexpr const char kPreviewField[] = "name_preview";
// The area over the name field whose tap opens the entry, and the entry's placeholder (key, and the text
// where the strings lack it).
inline constexpr const char kNameArea[] = "name_area";
inline constexpr const char kNamePlaceholderKey[] = "TID_NEW_MAP_NAME_PLACEHOLDER";
inline constexpr const char kNamePlaceholderText[] = "Map name";
// The part hidden with the entry and the create button while the home is locked (home value 110 at 1).
inline constexpr const char kEntryHint[] = "name_hint";
// The popup's buttons, each a game button on the child of that name.
inline constexpr const char kPreviousModeName[] = "previous_mode_btn";
inline constexpr const char kNextModeName[] = "next_mode_btn";
inline constexpr const char kPreviousTemplateName[] = "previous_template_btn";
inline constexpr const char kNextTemplateName[] = "next_template_btn";
inline constexpr const char kCreateName[] = "create_btn";
// The popup's title (the panel's title field), its labelled closing button and its help button.
inline constexpr const char kTitleKey[] = "TID_NEW_MAP_TITLE";
inline constexpr const char kDismissName[] = "dismiss_btn";
inline constexpr const char kDismissKey[] = "TID_NEW_MAP_CLOSE";
inline constexpr const char kHelpName[] = "help_btn";
// The info part beside the entry: a localised line, the name's length limit and the count of modes.
inline constexpr const char kInfoPart[] = "info_part";
inline constexpr const char kInfoText[] = "info_text";
inline constexpr const char kInfoLimit[] = "info_limit";
inline constexpr const char kInfoModes[] = "info_modes";
inline constexpr const char kInfoKey[] = "TID_NEW_MAP_INFO";
inline constexpr const char kInfoFallback[] = "Pick a mode and a template, then name your map.";
// The entry's second placeholder, in the hint part under the field (hidden with the entry).
inline constexpr const char kHintText[] = "hint_text";
inline constexpr const char kHintKey[] = "TID_NEW_MAP_NAME_HINT";
inline constexpr const char kHintFallback[] = "Up to 15 letters";
inline constexpr const char kNoIconRowText[] = "new map popup: no row to show the icon of";
// The icon is stretched over the placeholder's box (fit mode 3), alignment 1.
inline constexpr int kIconFitMode = 3;
inline constexpr int kIconAlign = 1;
} // namespace new_map

// i taken modulo n into 0 .. n - 1 (n of 0 leaves i).
int32_t wrapIndex(int32_t i, int32_t n);
// Every enabled row of table 54 whose modes contain the mode row, in table order, each once; none for a
// null mode.
std::vector<const Table54Data*> templatesForMode(const Table48Data* mode);

// The popup of kind 82 (new_map::kKind); its face is the built-in clip file new_map::kClipFile.
class NewMapPopup : public Popup {
public:
    QL_POPUP_CLASS(NewMapPopup, Popup, "NewMapPopup")
    enum class Button { PreviousMode, NextMode, PreviousTemplate, NextTemplate, Create, Count };
    // The modes of table 48 in table order; none chosen yet.
    NewMapPopup();
    ~NewMapPopup() override;
    NewMapPopup(const NewMapPopup&) = delete;
    NewMapPopup& operator=(const NewMapPopup&) = delete;
    // Chooses mode i (wrapped); the template list and the icon follow the mode.
    void selectMode(int32_t i);
    void stepMode(int32_t step);
    // Chooses template i (wrapped); nothing without a mode or templates.
    void selectTemplate(int32_t i);
    // The mode display: without a mode the no-template marker shows, the mode's name is cleared and the
    // icon place is hidden; with one the marker shows exactly when no template index is set and the mode's
    // name shows. Then showTemplate.
    void showMode();
    // The template display: with a mode, the chosen template's icon (showRowIcon; a missing template is
    // reported there).
    void showTemplate();
    void stepTemplate(int32_t step);
    // The create button: sends the request when a mode and a template are chosen (once), else shows why
    // not. True when the request went out.
    bool create();
    // The button of an id (new_map::k*ButtonId): next and previous mode or template choose the index one
    // up or one down (down from no choice passes -1 as it is, which wraps to the last), create sends the
    // request. Another id does nothing.
    void onButton(int32_t id);
    // The popup's own buttons, each as its id; any other button as for every popup. A button the clip
    // lacks is null (reported when the popup is made).
    void onButtonPressed(ql::Button& button) override;
    // Every frame: the open / close animation; a pending refresh runs refreshCreate; the template arrows
    // are enabled only while a template index is set and the mode offers more than one; the entry's
    // length limit becomes its character count once the text is as wide as the field, else 15;
    // refreshCreate again; while the home value 110 is 1 the entry is closed and cleared and the name
    // area, the hint part and the create button hide (they show otherwise); a changed name shows in the preview.
    void update(float dt) override;
    void markForRefresh() override { refreshPending_ = true; }
    // A tap on the shade beside the popup leaves it open.
    bool closesOnOutsideTap() const override { return false; }
    // The labelled closing button (closes the popup) and the help button (runs the small panels' help
    // hook); null when the clip lacks them.
    ql::Button* dismissButton() const { return dismiss_; }
    ql::Button* helpButton() const { return help_; }
    // The info part's clip (null when the clip lacks it).
    MovieClip* infoPart() const;
    // Create is enabled exactly when the validator takes the typed name and the popup is not held: held
    // while holdsForHome is set and the home value 110 is not 1, and while the request is on its way
    // (busy).
    void refreshCreate();
    void refreshNow();
    void setValidator(EntryValidator validator) { validator_ = std::move(validator); }
    bool holdsForHome = false;
    bool refreshPending() const { return refreshPending_; }
    TextField* preview() const;
    const String& shownName() const { return shownName_; }
    // The game button over the name field's area (null when the clip lacks it); a tap opens the entry
    // unless the home is locked.
    GameButton* nameArea() const { return nameArea_; }
    GameButton* button(Button which) const { return buttons_[static_cast<size_t>(which)]; }
    int32_t buttonPresses = 0;

    const Table48Data* mode() const;
    const Table54Data* chosenTemplate() const;
    // Whether no template is chosen (no mode, no index, or an index over an empty list).
    bool noTemplateChosen() const { return modeIndex < 0 || templateIndex < 0 || chosenTemplate() == nullptr; }

    std::vector<const Table48Data*> modes;
    int32_t modeIndex = -1;
    std::vector<const Table54Data*> templates;
    int32_t templateIndex = -1;
    bool busy = false;
    // The name typed into the popup's entry field (empty without one), and the name the request carried.
    String typedName() const;
    InputField* nameInput() const { return nameInput_.get(); }
    String sentName;
    int32_t errorsReported = 0;
    String lastFloatingText;

    // Shows the row's icon: the first time in a new icon slot placed at the icon placeholder (stretched,
    // taking no touches, the placeholder hidden); later only for another row, whose clip the slot loads. A
    // null row is reported and changes nothing. Nothing is placed when the popup's clip lacks the
    // placeholder; the row is remembered all the same.
    void showRowIcon(const GameData* row);
    MovieClip* clip() const { return getClip(); }
    // The popup clip's no-template marker (null when the clip has none).
    DisplayObject* noTemplateMarker() const;
    ClipSlot* iconSlot() const { return icon_.get(); }
    const GameData* iconRow() const { return iconRow_; }
    // Clips the icon slot loaded (a row shown again loads nothing).
    int32_t iconLoads = 0;

private:
    void showText(const char* key, const char* fallback);

    std::unique_ptr<InputField> nameInput_;
    EntryValidator validator_;
    GameButton* nameArea_ = nullptr; // owned by the clip
    ql::Button* dismiss_ = nullptr;      // owned by the clip
    ql::Button* help_ = nullptr;         // owned by the clip
    String shownName_;
    float nameBoxWidth_ = 0.0f;
    bool refreshPending_ = false;
    std::unique_ptr<ClipSlot> icon_; // a display child of the icon frame while both live; goes first
    const GameData* iconRow_ = nullptr;
    std::array<GameButton*, static_cast<size_t>(Button::Count)> buttons_{}; // owned by the clip
};

} // namespace ql
