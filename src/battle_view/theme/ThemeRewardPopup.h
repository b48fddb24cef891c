#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ResourceFileSet.h"
#include "core/String.h"
#include "data/RewardEntry.h"
#include "ui/Popup.h"

// The theme reward popup (kind 61): what the server reports of a reward of the theme track (or of the
// theme's start, or of a rename) shows the theme art, a title with the reached level, a composed text, a
// 3D preview of a stored model and two buttons. Closing it acknowledges the notice once with a value
// command (the notice's id and 16); a close request with the second argument 0 also opens the selected game
// data's web address once (only plain https addresses leave the game). Main thread only.

namespace ql {

class GameData;
class HomeEntry;
class MovieClip;

namespace theme_reward {
inline constexpr int kKind = 61;
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "theme_reward_popup";
inline constexpr const char kFirstButton[] = "ok_button";
inline constexpr const char kSecondButton[] = "link_button";
inline constexpr const char kButtonLabel[] = "label";
inline constexpr const char kTextField[] = "text";
inline constexpr const char kPreviewChild[] = "preview";
inline constexpr const char kPreviewAnchor[] = "model_anchor";
inline constexpr const char kPreviewModelRow[] = "bow";
inline constexpr int kFirstButtonId = 0;
inline constexpr int kSecondButtonId = 1;
inline constexpr int32_t kAcknowledgeValue = 16;
inline constexpr int32_t kLinkOpenedValueId = 69;
inline constexpr const char kWebAddressColumn[] = "WebAddress";
inline constexpr const char kTitleWithLevel[] = "TID_THEME_REWARD_LEVEL";
inline constexpr const char kTitle[] = "TID_THEME_REWARD";
inline constexpr const char kStartTitle[] = "TID_THEME_START";
inline constexpr const char kRenameTitle[] = "TID_THEME_RENAME";
inline constexpr const char kButtonText[] = "TID_THEME_REWARD_OK";
inline constexpr const char kRenameButtonTexts[2][24] = {"TID_THEME_RENAME_OK", "TID_THEME_RENAME_SEEN"};
inline constexpr const char kRenameTexts[2][24] = {"TID_THEME_RENAME_TEXT", "TID_THEME_RENAMED"};
inline constexpr const char kTextToken[] = "<TEXT>";
inline constexpr const char kLevelToken[] = "<LEVEL>";
inline constexpr const char kRewardToken[] = "<REWARD>";
inline constexpr const char kRowToken[] = "<ROW>";
inline constexpr const char kNameToken[] = "<NAME>";
inline constexpr int32_t kItemRewardTypes[2] = {24, 4};
} // namespace theme_reward

// The record the popup is built from.
struct ThemeRewardNotice {
    int32_t noticeId = 0;
    bool acknowledged = false;
    int32_t rowId = 0;   // the table-49 row
    int32_t level = 0;   // 0: the notice has no level
    bool altTexts = false;
    std::vector<RewardEntry> rewards;
    std::unique_ptr<String> text; // optional
    const GameData* itemRow = nullptr; // a start notice's item
};

// The popup factory's three create functions: each builds its form of the popup from the notice and hands
// it to the popup manager (centred, not forced), which owns it from then on. False when the manager
// refused it (a popup of kind 61 is open already) or there is no manager.
enum class ThemeRewardForm { kReward, kStart, kRename };
bool showThemeRewardPopup(const ThemeRewardNotice& notice, ThemeRewardForm form = ThemeRewardForm::kReward);

// The home's pending entries this popup shows (popup kind 61): types 63 and 70 (the track's reward, with and
// without a level: the rewards, the row, the level and the optional text) in the reward form, type 75 (the
// theme's start: its row) in the start form. The entry's number is the notice id and its flag the
// acknowledged byte. False for any other type.
bool themeRewardNoticeOf(const HomeEntry& entry, ThemeRewardNotice& notice, ThemeRewardForm& form);
// The popup of such an entry, not shown yet; null for any other type.
std::unique_ptr<Popup> createThemeRewardEntryPopup(const HomeEntry& entry);

class ThemeRewardPopup : public Popup {
public:
    // A reward of the track.
    explicit ThemeRewardPopup(const ThemeRewardNotice& notice);
    // The theme's start and a rename (each reached from its own create function).
    static std::unique_ptr<ThemeRewardPopup> fromStartNotice(const ThemeRewardNotice& notice);
    static std::unique_ptr<ThemeRewardPopup> fromRenameNotice(const ThemeRewardNotice& notice);
    ~ThemeRewardPopup() override;

    // The value command of the notice, once (nothing when acknowledged).
    void acknowledge();
    // The base close request, acknowledge, then the link when `second` is 0, the link is enabled and not
    // opened yet: 0 when the link was opened, else 1.
    int onCloseRequest(Button* button, int second);
    // The 3D preview in the preview child's anchor; modelViewId() its id.
    void showModelPreview();

    void onCloseButton(Button&) override { acknowledge(); }
    void closeFromOutside() override { onCloseRequest(nullptr, 1); }
    void onActionButton(Button* button, int id) override { onCloseRequest(button, id); }

    int32_t noticeId() const { return noticeId_; }
    bool acknowledged() const { return acknowledged_; }
    int32_t modelViewId() const { return modelViewId_; }
    int32_t linkEnabled() const { return linkEnabled_; }
    bool linkOpened() const { return linkOpened_ != 0; }
    MovieClip* themedClip() const { return themedClip_.get(); }
    const GameData* rewardItem() const { return rewardItem_; }
    const LoadedFiles& loadedFiles() const { return loadedFiles_; }
    // The text the popup shows (its named text field's).
    String shownText() const;
    String shownTitle() const;
    // Links opened by close requests so far.
    int linksOpened() const { return linksOpened_; }

private:
    enum class Form { kReward, kStart, kRename };
    ThemeRewardPopup(const ThemeRewardNotice& notice, Form form);
    void setText(const String& text);

    int32_t noticeId_ = 0;
    bool acknowledged_ = false;
    int32_t modelViewId_ = 0;
    int32_t linkEnabled_ = 1;
    uint8_t linkOpened_ = 0;
    std::unique_ptr<MovieClip> themedClip_;
    const GameData* rewardItem_ = nullptr;
    LoadedFiles loadedFiles_;
    int linksOpened_ = 0;
};

} // namespace ql
