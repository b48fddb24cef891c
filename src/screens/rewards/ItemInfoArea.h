#pragma once

#include "core/String.h"

// The info area of an item list: the part beside the list that names the item in focus, marks it when it
// is the selected one or when the player owns it, and otherwise shows its value. Main thread only.

namespace ql {

class DisplayObject;
class GameData;
class HomeContext;
class MovieClip;

namespace item_info_area {
// The area clip's children: the name field, the two markers and the value field.
inline constexpr char kNameField[] = "item_name";
inline constexpr char kSelectedMarker[] = "selected_marker";
inline constexpr char kOwnedMarker[] = "owned_marker";
inline constexpr char kValueField[] = "item_value";
} // namespace item_info_area

class ItemInfoArea {
public:
    // The area's clip stays its owner's; missing children are passed over.
    explicit ItemInfoArea(MovieClip* clip) : clip_(clip) {}

    // Without an item the area is hidden and takes no touches. With one it is shown and takes touches; the
    // name field shows the item's localized name without markup; the selected marker shows when the item is
    // `selected`; the owned marker when the context's progress owns it (HomeSettings::ownsItem); when it is
    // not owned the value field shows the home model's value of the item (HomeModel::getValueForRow, 0
    // without a model) and is hidden otherwise.
    void setItem(const GameData* item, const GameData* selected, const HomeContext* context);

    const GameData* item() const { return item_; }
    MovieClip* clip() const { return clip_; }

private:
    MovieClip* clip_ = nullptr;
    const GameData* item_ = nullptr;
};

} // namespace ql
