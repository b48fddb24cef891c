#pragma once

#include <cstdint>
#include <memory>

#include "core/Array.h"
#include "ui/Button.h"

// A home panel that shows a row of item buttons inside its clip. The clip's designer places numbered
// placeholder children (kItemSlotFormat with 1, 2, 3 …); when the panel switches to its item mode the
// panel puts a button for each featured row in their places, and every later switch replaces the buttons
// it made before with fresh ones. Main thread only.

namespace ql {

class DisplayObject;
class GameData;
class HomePanel;
class MovieClip;

// A button that shows a featured row: a table-40 row, with a table-52 row when the featured row is one
// of table 52 (then the table-40 row is the first of kind 8, or none). Its caption is the localized name
// of the table-52 row, else of the table-40 row.
class RowItemButton : public GameButton {
public:
    RowItemButton(const GameData* row40, const GameData* row52, HomePanel* owner);

    const GameData* row40() const { return row40_; }
    const GameData* row52() const { return row52_; }
    HomePanel* owner() const { return owner_; }
    const String& caption() const { return caption_; }

private:
    const GameData* row40_;
    const GameData* row52_;
    HomePanel* owner_;
    String caption_;
};

class HomePanel {
public:
    // The placeholder names: the format with 1, 2, 3 … until the first name the clip lacks (at most 100).
    static constexpr const char kItemSlotFormat[] = "item_%d";
    static constexpr int kMaxItemSlots = 100;
    static constexpr int32_t kItemMode = 1;

    // The clip is not owned and must outlive the panel; the buttons placed in it belong to it.
    explicit HomePanel(MovieClip* clip) : clip(clip) {}
    ~HomePanel();
    HomePanel(const HomePanel&) = delete;
    HomePanel& operator=(const HomePanel&) = delete;

    // The panel's refresh: switching into the item mode fills the item slots.
    void refresh(int32_t newMode);
    // Puts a fresh button for each featured row (selectSavedTable40Rows) into the slots: the designer's
    // placeholders on the first fill, the buttons of the previous fill afterwards. Slots beyond the rows
    // found keep what they hold; a featured row of a table other than 40 and 52 leaves its slot as it is.
    void fillItemSlots();

    MovieClip* clip = nullptr;
    // The buttons of the last fill, in slot order (placed in the clip, which owns them); null until then.
    std::unique_ptr<Array<DisplayObject*>> itemButtons;
    int32_t mode = 0;
};

} // namespace ql
