#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"
#include "ui/Popup.h"

// The popup (kind 31) of the cards of data table 43 in a vertical list of three columns, in the order of the
// rows' order column (0, 1, 2, ... until a number no row carries). A row is shown when it names no character,
// when the home has its character usable (state 3) or when the player holds it; a shown row's card is locked
// unless the home opens every row (configuration value 6 is 1) or the player's level reaches the row's
// required level. Pressing a card picks its row (command 527 to the home mode) when the lock check lets it,
// else floats the reason. Columns: Int2 the order, Int3 the required level, Character the row it stands for.
// Main thread.

namespace ql {

class GameData;
class HomeLogic;
class HomeMode;
class ListLayout;

namespace table43_list {
inline constexpr const char kClipFile[] = "builtin/table43_list.qc";
inline constexpr const char kExport[] = "table43_list";
inline constexpr const char kCardExport[] = "table43_card";
inline constexpr const char kCardTitle[] = "title";
inline constexpr const char kLockChild[] = "lock";
inline constexpr const char kBackground[] = "bg";
inline constexpr const char kTitleKey[] = "TID_TABLE43_LIST_TITLE";
// The reason a locked pick floats: the key of the lock code, its placeholders and their formats.
inline constexpr const char kLockedKeyFormat[] = "TID_TABLE43_LOCKED_%d";
inline constexpr const char kNamePlaceholder[] = "<NAME>";
inline constexpr const char kLevelPlaceholder[] = "<LEVEL>";
inline constexpr const char kOrderPlaceholder[] = "<ORDER>";
inline constexpr const char kNumberFormat[] = "%d";
inline constexpr int kColumns = 3;
inline constexpr float kSpacing = 8.0f;
inline constexpr float kClipMargin = 10.0f;
inline constexpr float kDesignHeight = 576.0f;
inline constexpr int32_t kOpenAllConfigValue = 6;
} // namespace table43_list

class Table43Card : public GameButton {
public:
    Table43Card(const GameData& row, bool locked);
    const GameData& row() const { return row_; }
    bool isLocked() const { return locked_; }

private:
    const GameData& row_;
    bool locked_ = false;
};

// The text a refused pick of the row shows (the lock code's key with its placeholders filled).
String table43LockedText(int code, const GameData* row);

class Table43CardList final : public Popup {
public:
    QL_POPUP_CLASS(Table43CardList, Popup, "table43_list")
    static constexpr int kKind = 31;

    // `logic`: the home whose rows and levels decide (null: nothing is shown but the rows naming none);
    // `home`: the mode the pick goes to (null: the running home mode).
    explicit Table43CardList(const HomeLogic* logic, float topOffset = 0.0f, HomeMode* home = nullptr);
    ~Table43CardList() override;

    ListLayout* list() const { return list_.get(); }
    const std::vector<std::unique_ptr<Table43Card>>& cards() const { return cards_; }
    Button* labelledCloseButton() const { return close_; }

    void rebuild();
    void update(float dt) override;
    // The close and dialog buttons as any popup's; a card picks its row or floats why not.
    void onButtonPressed(Button& button) override;

private:
    bool isShown(const GameData* character) const;
    bool isLocked(const GameData& row) const;
    void pick(const GameData& row);

    const HomeLogic* logic_ = nullptr;
    HomeMode* home_ = nullptr;
    Button* close_ = nullptr;
    float topOffset_ = 0.0f;
    std::unique_ptr<ListLayout> list_;
    std::vector<std::unique_ptr<Table43Card>> cards_;
};

} // namespace ql
