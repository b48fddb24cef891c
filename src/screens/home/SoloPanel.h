#pragma once

#include <memory>

#include "core/String.h"
#include "screens/ScreenNames.h"
#include "ui/ClipWidget.h"

// The panel a beginning player sees on the home screen in place of the room view: one fixed location row
// (the settings' configured row, else the row of home entry 1) with its clip, the icon of its game mode and
// its texts, a play button that starts a battle on that row at once, and a second button that opens the
// list popup. The home screen makes it while the player's stage is 1 or less and lets it go through its
// deferred deletes. Main thread only.

namespace ql {

class DataClipSlot;
class GameButton;
class HomeScreen;
class Table15Data;

namespace solo_panel {
inline constexpr const char kClipFile[] = "builtin/solo_panel.qc";
inline constexpr const char kExport[] = "solo_panel";
inline constexpr const char kTitleKey[] = "TID_SOLO_PANEL_TITLE";
inline constexpr const char kModeKeyFormat[] = "TID_GAME_MODE_%d";
inline constexpr const char kCaptionAKey[] = "TID_SOLO_PANEL_CAPTION_A";
inline constexpr const char kCaptionBKey[] = "TID_SOLO_PANEL_CAPTION_B";
inline constexpr const char kPlayKey[] = "TID_SOLO_PANEL_PLAY";
// The event the play button reports and its one parameter.
inline constexpr const char kPlayEvent[] = "solo_panel_play";
inline constexpr const char kPlayEventKey[] = "source";
inline constexpr const char kPlayEventValue[] = "home";
// The battle start the play button asks for: a battle on the device.
inline constexpr int kPlayStartMode = 3;
// The crash-report breadcrumb of the first frame without a popup over the panel.
inline constexpr int kShownBreadcrumb = 5;
// The popup the second button opens: the plain list popup.
inline constexpr int kListPopupKind = 34;
// Fit mode of the two clip slots (stretched to the placeholder's box).
inline constexpr int kSlotFitMode = 3;
} // namespace solo_panel

enum SoloPanelRole : int {
    kSoloPlayButton,
    kSoloPlayMark, // in the play button's clip, hidden
    kSoloWrapper,
    kSoloSecondButton, // in the wrapper's clip
    kSoloTitleText,
    kSoloModeText,
    kSoloNameText,
    kSoloCaptionA,
    kSoloCaptionB,
    kSoloRowPlace,
    kSoloModePlace,
};

const ScreenLayoutNames& soloPanelNames();
const char* soloPanelName(int role);

class SoloPanel final : public ScalableWidget {
public:
    // The panel of the home screen (null: a panel alone, as the tests make it).
    static std::unique_ptr<SoloPanel> create(HomeScreen* homeScreen);
    explicit SoloPanel(HomeScreen* homeScreen);
    ~SoloPanel() override;

    // The row's texts, clip and mode icon again; the home screen's entry widgets follow without animation.
    void refresh();
    void onButtonPressed(Button& button) override;
    void update(float dt) override;
    // The home screen's layout parts stand hidden while the panel shows and come back when it is hidden
    // (as the deferred deletes hide it when a room view or a new panel takes its place).
    void setVisible(bool visible) override;

    const Table15Data* row() const { return row_; }
    GameButton* playButton() const { return playButton_; }
    GameButton* secondButton() const { return secondButton_; }
    ScalableWidget* wrapper() const { return wrapper_; }
    DataClipSlot* rowClip() const { return rowClip_.get(); }
    DataClipSlot* modeClip() const { return modeClip_.get(); }
    // The clip file the panel loaded itself (empty: none) and whether it still has to release it.
    const String& loadedFile() const { return loadedFile_; }
    bool unloadsFile() const { return unloadFile_; }
    bool breadcrumbSent() const { return breadcrumbSent_; }

    // The row the panel shows: the configured row when it names a table-15 row, else home entry 1's row.
    static const Table15Data* chooseRow();

private:
    void replaceSlot(std::unique_ptr<DataClipSlot>& slot, std::unique_ptr<DataClipSlot> made, int placeRole);

    HomeScreen* homeScreen_ = nullptr;
    const Table15Data* row_ = nullptr;
    // The buttons and the wrapper belong to the display tree of the panel's clip, as every widget's do.
    GameButton* playButton_ = nullptr;
    ScalableWidget* wrapper_ = nullptr;
    GameButton* secondButton_ = nullptr;
    std::unique_ptr<DataClipSlot> rowClip_;
    std::unique_ptr<DataClipSlot> modeClip_;
    bool unloadFile_ = false;
    String loadedFile_;
    bool breadcrumbSent_ = false;
};

} // namespace ql
