#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/DisplayObject.h"

// The small menu of player actions that home screens open beside a player or an entry: a column of action
// buttons (the panels), each known by a panel id from 8000 to 8028. Every owner makes its own set and adds
// the panels it needs once; afterwards it compares a pressed button with getPanel and asks which panels
// cannot be used now. Main thread only.

namespace ql {

class Button;
class GameButton;
class IButtonListener;

class HomePanelSet {
public:
    static constexpr int kFirstId = 8000;
    static constexpr int kSlotCount = 29;
    // The panel whose clip frame above 0 marks it as unavailable (its clip shows a pending state).
    static constexpr int kFramedPanel = 8001;

    // The container goes under `parent` (may be null); every panel gets `listener`.
    HomePanelSet(IButtonListener* listener, Sprite* parent);
    ~HomePanelSet();
    HomePanelSet(const HomePanelSet&) = delete;
    HomePanelSet& operator=(const HomePanelSet&) = delete;

    // Adds the panel of an id once, titled `title` (null: the id's default text key
    // "home.panel.<id>"): ids outside 8000..8028 are ignored (null); a second add reports an error and
    // keeps the first panel.
    GameButton* addPanel(int id, const String* title = nullptr);
    // The panel of an id; null outside the range and for an id not added.
    GameButton* getPanel(int id) const;
    // False outside the range and for an empty slot; else whether the panel is dimmed (the disabled render
    // flag), in the disabled button state, or (panel 8001 only) its clip stands past its first frame.
    bool isSlotUnavailable(int id) const;

    Sprite& container() { return container_; }
    int panelCount() const { return static_cast<int>(panels_.size()); }

private:
    IButtonListener* listener_ = nullptr; // not owned
    Sprite* parent_ = nullptr;            // not owned
    Sprite container_;
    std::array<GameButton*, kSlotCount> slots_{};
    std::vector<std::unique_ptr<GameButton>> panels_; // in the order added
};

} // namespace ql
