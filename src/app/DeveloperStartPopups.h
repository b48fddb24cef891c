#pragma once

#include "core/String.h"
#include "ui/Panel.h"

// The two popups of the developer title screen (TitleMode), both exports of the start-up clip file and
// both owned by the screen. On the very first developer start (no cache marker C) the first-start popup
// greets the developer over the screen; its button takes it off the stage. On later starts the screen
// keeps a settings popup made over its own copy of table 9's settings: the help button shows it centred on
// the stage and its close button takes it off again (the screen keeps it for the next time). Neither is a
// managed popup: the popup manager does not exist before the loading mode. Main thread only.

namespace ql {

class DataTable09;
class FrontScreenMode;
class Sprite;

namespace dev_start_popups {
inline constexpr const char kFirstStartExport[] = "dev_first_start_popup";
inline constexpr const char kSettingsExport[] = "dev_settings_popup";
inline constexpr const char kTitleField[] = "label";
inline constexpr const char kBodyField[] = "body_text";
inline constexpr const char kOkName[] = "ok_button";
inline constexpr const char kCloseName[] = "close_button";
inline constexpr const char kButtonLabel[] = "label";
inline constexpr const char kFirstStartTitleKey[] = "TID_DEV_FIRST_START_TITLE";
inline constexpr const char kFirstStartTextKey[] = "TID_DEV_FIRST_START_TEXT";
inline constexpr const char kFirstStartOkKey[] = "TID_DEV_FIRST_START_OK";
inline constexpr const char kSettingsTitleKey[] = "TID_DEV_SETTINGS_TITLE";
inline constexpr const char kSettingsCloseKey[] = "TID_DEV_SETTINGS_CLOSE";
} // namespace dev_start_popups

class FirstStartPopup final : public Panel {
public:
    // Built from the owner's start-up clip file with the owner's start-up texts.
    explicit FirstStartPopup(FrontScreenMode& owner);
    // The popup's own placement: at (x, y), rounded down.
    void placeAt(float x, float y);
    // Its button: taken off the stage (the owner still holds it).
    void close() override;
    bool isShown() const { return getParent() != nullptr; }
};

class SettingsPopup final : public Panel {
public:
    // settings: the owner's private table (may be null: the lines then say that nothing was read).
    SettingsPopup(const DataTable09* settings, FrontScreenMode& owner);
    // Added on top of the stage root at (x, y), rounded down; false without a clip or when already shown.
    bool show(Sprite& stageRoot, float x, float y);
    // Its close button: taken off the stage, kept by the owner for the next show.
    void close() override;
    bool isShown() const { return getParent() != nullptr; }
    // The settings as listed, one "name: value" line each.
    const String& settingsText() const { return text_; }
    // The lines for a table (the start-up settings the developer start reads); an unread table says so.
    static String describeSettings(const DataTable09* settings);

private:
    String text_;
};

} // namespace ql
