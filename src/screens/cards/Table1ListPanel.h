#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/Popup.h"

// The table-1 list panel (kind 16, shared with the page stack popup: the two are made by name, and an open
// one refuses the other): a framed popup with its title, a vertical list of one button per row of data
// table 1, and its dialog buttons. A row's button opens the row's detail popup (forced, over a backing) through
// the opener the client installs; the first dialog button closes the panel. Main thread only.

namespace ql {

class GameButton;
class GameData;
class ListLayout;
class PopupManager;
class TextField;

namespace table1_list {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "table1_list_panel";
inline constexpr const char kRowExport[] = "table1_list_row";
inline constexpr const char kRowLabel[] = "label";
inline constexpr const char kTitleField[] = "title";
inline constexpr const char kTitleKey[] = "TID_TABLE1_LIST_TITLE";
inline constexpr const char kFirstDialogButton[] = "dialog_btn_1";
inline constexpr const char kFirstDialogKey[] = "TID_TABLE1_LIST_CLOSE";
inline constexpr const char kThirdDialogButton[] = "dialog_btn_3";
inline constexpr const char kThirdDialogKey[] = "TID_TABLE1_LIST_MORE";
inline constexpr int kThirdDialogId = 3;
inline constexpr float kSpacing = 6.0f;
inline constexpr float kMargin = 20.0f;
} // namespace table1_list

class Table1ListPanel final : public Popup {
public:
    QL_POPUP_CLASS(Table1ListPanel, Popup, "table1_list")
    static constexpr int kKind = 16;
    // The detail popup of a row (kind 3), made by what the client installs (installScreenPopups installs
    // rowDetailDialog); none without one.
    using RowDetailMaker = std::function<std::unique_ptr<Popup>(const GameData& row)>;
    static void setRowDetailMaker(RowDetailMaker maker);
    // A row's detail: the language switch question, the system message panel (kind 3) in mode 20 made
    // from the row (its label in the message; its confirm button stores the row's language and restarts
    // the game); null for a row of another table.
    static std::unique_ptr<Popup> rowDetailDialog(const GameData& row);

    Table1ListPanel();
    ~Table1ListPanel() override;

    // The close and dialog buttons go to the popup's own handling; a row's button opens the row's detail
    // popup; any other button does nothing.
    void onButtonPressed(Button& button) override;
    void update(float dt) override;

    TextField* title() const { return title_; }
    float titleY() const { return titleY_; }
    ListLayout* list() const { return list_.get(); }
    const std::vector<std::unique_ptr<GameButton>>& rowButtons() const { return buttons_; }
    // The row of a row button (null for any other button).
    const GameData* rowOf(const Button& button) const;
    Button* firstDialogButton() const { return firstDialog_; }
    Button* thirdDialogButton() const { return thirdDialog_; }

private:
    void buildList();

    std::vector<std::unique_ptr<GameButton>> buttons_;
    std::vector<const GameData*> rows_; // the row of each button, in the same order
    std::unique_ptr<ListLayout> list_;
    TextField* title_ = nullptr;
    float titleY_ = 0.0f;
    Button* firstDialog_ = nullptr;
    Button* thirdDialog_ = nullptr;
};

// Opens the panel (forced, centred) unless a popup of kind 16 is open (a page stack or another panel):
// null then.
Table1ListPanel* openTable1ListPanel(PopupManager* popups);

} // namespace ql
