#pragma once

#include <memory>

#include "ui/Button.h"

// A button that previews the player's name in one name style: its clip shows the player's name decorated
// by the style row, at frame 0 while that style is the player's own, else at frame 1. The popups that list
// the name styles make one per style row.

namespace ql {

class GameData;
class HomeMode;

namespace name_style {
inline constexpr const char kClipFile[] = "ui/home_popups.qc";
inline constexpr const char kClipExport[] = "name_style_button";
inline constexpr const char kNameField[] = "name_style_text";
} // namespace name_style

class NameStyleButton : public GameButton {
public:
    NameStyleButton() = default;
    ~NameStyleButton() override;

    // The button over a new clip of the stored export (none when the file lacks it: an empty button);
    // the name field shows a copy of the player's text source styled by the row; enabled. `home` null: the
    // running home (none: the field keeps the empty text).
    static std::unique_ptr<NameStyleButton> create(const GameData* styleRow, const HomeMode* home = nullptr);
    const GameData* styleRow() const { return styleRow_; }

private:
    const GameData* styleRow_ = nullptr;
};

} // namespace ql
