#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/ClipWidget.h"

// The cards of data table 43 in a vertical list of three columns, in the order of the rows' order column
// (0, 1, 2, ... until a number no row carries). A row is shown when it names no character, when the home
// has its character usable (state 3) or when the player holds it; a shown row's card is locked unless the
// home opens every row (configuration value 6 is 1) or the player's level reaches the row's required
// level. Columns: Int2 the order, Int3 the required level, Character the row it stands for. Main thread.

namespace ql {

class GameData;
class HomeLogic;
class ListLayout;

namespace table43_list {
inline constexpr const char kClipFile[] = "builtin/table43_list.qc";
inline constexpr const char kExport[] = "table43_list";
inline constexpr const char kCardExport[] = "table43_card";
inline constexpr const char kCardTitle[] = "title";
inline constexpr const char kLockChild[] = "lock";
inline constexpr int kColumns = 3;
inline constexpr float kSpacing = 8.0f;
inline constexpr float kClipMargin = 10.0f;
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

class Table43CardList : public ScalableWidget {
public:
    using Chosen = std::function<void(const Table43Card& card)>;

    // `logic`: the home whose rows and levels decide (null: nothing is shown but the rows naming none).
    Table43CardList(const HomeLogic* logic, float topOffset, Chosen chosen = nullptr);
    ~Table43CardList() override;

    ListLayout* list() const { return list_.get(); }
    const std::vector<std::unique_ptr<Table43Card>>& cards() const { return cards_; }

    void rebuild();
    void update(float dt) override;
    void onButtonPressed(Button& button) override;

private:
    bool isShown(const GameData* character) const;
    bool isLocked(int32_t requiredLevel) const;

    const HomeLogic* logic_ = nullptr;
    float topOffset_ = 0.0f;
    Chosen chosen_;
    std::unique_ptr<ListLayout> list_;
    std::vector<std::unique_ptr<Table43Card>> cards_;
};

} // namespace ql
