#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "ui/ClipWidget.h"

// One entry of the map editor's option row: a widget for one option id of the map text ("Mods" line)
// with a toggle that shows whether the edited map carries the option, the id in two texts and, when the
// map screens' file has one, the option's picture in place of the placeholder. Pressing the toggle adds
// the option to the map or takes it off. Main thread only.

namespace ql {

class GameButton;
class MapEditController;
class MovieClip;

namespace map_option_item {
inline constexpr const char kToggleName[] = "toggle";
inline constexpr const char kOnLabelField[] = "on_label";
inline constexpr const char kOffLabelField[] = "off_label";
inline constexpr const char kOnLabelKey[] = "map_edit.option_on";
inline constexpr const char kOffLabelKey[] = "map_edit.option_off";
inline constexpr const char kValueField[] = "value_text";
inline constexpr const char kCaptionField[] = "value_caption";
inline constexpr const char kValueFormat[] = "Option %d";
inline constexpr const char kCaptionFormat[] = "#%d";
inline constexpr const char kPicturePlace[] = "picture_place";
} // namespace map_option_item

class MapOptionItem : public ScalableWidget {
public:
    // The item of option `value`; `editor` holds the edited map's option set (may be null: nothing is
    // shown as chosen and the toggle changes nothing).
    MapOptionItem(int32_t value, MapEditController* editor);
    ~MapOptionItem() override;

    // The toggle shows frame 0 when the editor's option set holds the value, else frame 1, for a value of
    // 0 or more (a negative one leaves it as it is); the answer is kept in `chosen`.
    void refresh();
    // The toggle adds the value to the set or removes it (the map then counts as changed) and refreshes.
    void onButtonPressed(Button& button) override;

    int32_t value() const { return value_; }
    bool chosen = false;
    GameButton* toggleButton() const { return toggle_; }
    MovieClip* toggleClip() const { return toggleClip_; }
    // The option's picture, when its file has one (owned by the item's clip).
    MovieClip* picture() const { return picture_; }

private:
    int32_t value_ = -1;
    MapEditController* editor_ = nullptr;
    GameButton* toggle_ = nullptr;
    MovieClip* toggleClip_ = nullptr;
    MovieClip* picture_ = nullptr;
    std::unique_ptr<MovieClip> ownedPicture_;
};

} // namespace ql
