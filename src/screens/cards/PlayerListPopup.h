#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The player list popup (kind 37): the player list the account requests keep, one row per player in a
// vertical scroll view across the usable width, with an empty-list text, the group menu (panels 8004,
// 8000, 8026) and a second menu (panel 8021). Opening it asks for the list once per run (14114). While the
// store holds no list the home's model view fades in; once it holds one (empty or not) the view is let go.
// Main thread only.

namespace ql {

class HomePanelSet;
class PlayerListRow;
class ScrollView;

namespace player_list_popup {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "player_list_popup";
inline constexpr const char kTitleKey[] = "TID_PLAYER_LIST_TITLE";
inline constexpr const char kPlaceholder[] = "list_area";
inline constexpr const char kBackground[] = "list_bg";
inline constexpr const char kEmptyText[] = "empty_text";
inline constexpr const char kEmptyKey[] = "TID_PLAYER_LIST_EMPTY";
inline constexpr int kCapacity = 100;
inline constexpr int kScrollerOption = 5;
// The rows start this far below the list's top, and the scrolled area ends as far below the last row.
inline constexpr float kTopMargin = 20.0f;
inline constexpr int kGroupMenuPanels[3] = {8004, 8000, 8026};
inline constexpr int kSecondMenuPanel = 8021;
} // namespace player_list_popup

class PlayerListPopup final : public Popup {
public:
    QL_POPUP_CLASS(PlayerListPopup, Popup, "player_list")
    static constexpr int kKind = 37;

    PlayerListPopup();
    ~PlayerListPopup() override;

    // The rows again from the store's list: nothing when it holds none; else one row per entry, centred
    // across the list and stacked from the top margin; the empty-list text shows only for an empty list.
    void fillList();
    // Per frame: the list is filled again when the store's count changed since the last fill.
    void update(float dt) override;
    // The back button closes the popup.
    void onBackButton(Button&) override { close(); }

    ScrollView* list() const { return list_; }
    const std::vector<std::unique_ptr<PlayerListRow>>& rows() const { return rows_; }
    int lastCount() const { return lastCount_; }
    HomePanelSet* groupMenu() const { return groupMenu_.get(); }
    HomePanelSet* secondMenu() const { return secondMenu_.get(); }

private:
    ScrollView* list_ = nullptr; // the clip's, in the placeholder's place
    std::vector<std::unique_ptr<PlayerListRow>> rows_;
    int lastCount_ = 0;
    std::unique_ptr<HomePanelSet> groupMenu_;
    std::unique_ptr<HomePanelSet> secondMenu_;
};

} // namespace ql
