#pragma once

#include <memory>

#include "core/String.h"
#include "files/TextPaths.h"
#include "screens/cards/ScrollAreas.h"
#include "ui/ClipWidget.h"

// The account screen's layout: the list in its placeholder's place (stretched with the usable height), the
// account button pair, the option button, the name label and the name entry over it (a tap on the field
// goes through the entry button; an empty entry shows its placeholder text while the keyboard is down), the player's tag, and the menu of account panels. What its buttons do is
// the screen owner's. Main thread only.

namespace ql {

class Button;
class GameButton;
class HomePanelSet;
class PanelInputField;
class TextField;

namespace account_screen {
inline constexpr char kClipFile[] = "ui/main.qc";
// By the platform-account feature, else the game-platform bridge, else the plain layout.
inline constexpr char kPlatformExport[] = "account_screen_platform";
inline constexpr char kBridgeExport[] = "account_screen_bridge";
inline constexpr char kPlainExport[] = "account_screen";
inline constexpr char kListPlaceholder[] = "list_area";
inline constexpr int kListCapacity = 100;
inline constexpr int kListOption = scroll_areas::kPageAlignment;
inline constexpr float kDesignHeight = 576.0f;
inline constexpr char kStretched[] = "background";
inline constexpr char kHidden[] = "hidden_art";
inline constexpr char kButtonA[] = "account_btn_a";
inline constexpr char kButtonB[] = "account_btn_b";
inline constexpr char kOptionButton[] = "option_btn";
inline constexpr char kOptionKey[] = "TID_ACCOUNT_OPTION";
inline constexpr char kTitle[] = "title";
inline constexpr char kTitleKey[] = "TID_ACCOUNT_TITLE";
inline constexpr char kSubtitle[] = "subtitle";
inline constexpr char kSubtitleKey[] = "TID_ACCOUNT_SUBTITLE";
inline constexpr char kNameLabel[] = "name_label";
inline constexpr char kNameLabelKey[] = "TID_ACCOUNT_NAME_LABEL";
inline constexpr char kNameEntry[] = "name_entry";
inline constexpr char kNamePlaceholderKey[] = "TID_ACCOUNT_NAME_PLACEHOLDER";
inline constexpr int kMaxNameLength = 14;
inline constexpr char kExtraButton[] = "extra_btn";
inline constexpr char kInfoA[] = "info_a";
inline constexpr char kInfoAKey[] = "TID_ACCOUNT_INFO_A";
inline constexpr char kInfoB[] = "info_b";
inline constexpr char kInfoBKey[] = "TID_ACCOUNT_INFO_B";
inline constexpr char kTagField[] = "tag_text";
inline constexpr char kTagKey[] = "TID_ACCOUNT_TAG";
inline constexpr char kTagToken[] = "<TAG>";
inline constexpr int kMenuPanels[4] = {8005, 8027, 8000, 8001};
// Texts the name entry refuses besides the stored characters and pictographs.
inline constexpr const char* kBlockedTexts[3] = {"\xE2\x80\x8B", "\xE2\x80\xAE", "\xEF\xBB\xBF"};
} // namespace account_screen

class AccountScreen : public ScalableWidget {
public:
    // The platform-account feature (a build-wide switch): off.
    static constexpr bool kPlatformAccountFeature = false;

    AccountScreen();
    ~AccountScreen() override;

    void onButtonPressed(Button& button) override;

    ScrollView* list() const { return list_; }
    Button* buttonA() const { return buttonA_; }
    Button* buttonB() const { return buttonB_; }
    Button* optionButton() const { return optionButton_; }
    TextField* nameLabel() const { return nameLabel_; }
    PanelInputField* nameEntry() const { return nameEntry_.get(); }
    bool nameEntryShown() const { return nameEntryShown_; }
    GameButton* entryButton() const { return entryButton_.get(); }
    Button* extraButton() const { return extraButton_; }
    HomePanelSet* menu() const { return menu_.get(); }
    const PlayerTagCodec& tagCodec() const { return tagCodec_; }
    int entryCount() const { return entryCount_; }
    int groupStatus() const { return groupStatus_; }
    int playerCount() const { return playerCount_; }
    // The export the screen was made from.
    static const char* chosenExport();

private:
    ScrollSlots scrolls_;
    ScrollView* list_ = nullptr; // the first slot's view
    Button* buttonA_ = nullptr;  // owned by the clip
    Button* buttonB_ = nullptr;
    Button* optionButton_ = nullptr;
    PlayerTagCodec tagCodec_;
    TextField* nameLabel_ = nullptr;
    std::unique_ptr<PanelInputField> nameEntry_;
    bool nameEntryShown_ = false;
    std::unique_ptr<GameButton> entryButton_;
    Button* extraButton_ = nullptr;
    std::unique_ptr<HomePanelSet> menu_;
    int entryCount_ = 0;
    int groupStatus_ = 0;
    int playerCount_ = 0;
};

} // namespace ql
