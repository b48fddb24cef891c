#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/PagedPopup.h"

// A page listing the rows of data table 14 as cards in a vertical list (grown by the extra height, widened
// by the extra width). Pressing a card passes its row's name to the page's owner.

namespace ql {

class GameButton;
class GameData;
class ListLayout;

class Table14PickerPage : public TabPage {
public:
    static constexpr int kPageId = 10;
    static constexpr float kCardSpacing = 10.0f;
    using Picked = std::function<void(const String& rowName)>;

    Table14PickerPage(int32_t value, Picked picked);
    ~Table14PickerPage() override;

    int32_t value() const { return value_; }
    ListLayout* list() const { return list_.get(); }
    const std::vector<std::unique_ptr<GameButton>>& cards() const { return cards_; }
    const GameData* rowOf(const Button& card) const;

    // Shows the list's view and runs its frame.
    void update(float dt) override;
    void onButtonPressed(Button& button) override;

private:
    int32_t value_ = 0;
    std::unique_ptr<ListLayout> list_;
    std::vector<std::unique_ptr<GameButton>> cards_;
    std::vector<const GameData*> rows_; // the row of each card, in the same order
    Picked picked_;
};

} // namespace ql
