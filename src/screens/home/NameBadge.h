#pragma once

#include <cstdint>
#include <memory>

#include "app/RowTextSupport.h"

// The player's badge on the home bar, over the profile button: the player's name (filled from the
// player's text source, its designed size kept across refreshes) and a badge clip that shows whether the
// player holds any of the tracked resource (its "none" and "some" labels). The clips belong to the layout.
// Main thread only.

namespace ql {

class Button;
class DataClipSlot;
class HomeMode;
class MovieClip;

class NameBadge {
public:
    static constexpr const char kNoneLabel[] = "none";
    static constexpr const char kSomeLabel[] = "some";
    // Where the icon of the player's third chosen row stands on the button, and the sample child that
    // stands there in the layout.
    static constexpr const char kIconPlaceholder[] = "badge_icon";
    static constexpr const char kIconSample[] = "sample";

    // `nameHolder` holds the name field `nameField`; `badge` is the badge clip and `placeholder` its
    // sample child (hidden once counted). Shows the name and the count at once.
    NameBadge(Button* button, MovieClip* nameHolder, const char* nameField, MovieClip* badge,
              const char* placeholder);
    ~NameBadge();
    NameBadge(const NameBadge&) = delete;
    NameBadge& operator=(const NameBadge&) = delete;

    Button* button() const { return button_; }
    void refreshName(const HomeMode* home = nullptr);
    // Cheap when the count did not change: it runs every frame.
    void refreshCount(const HomeMode* home = nullptr);
    int32_t shownCount() const { return shownCount_; }
    // The icon is made again from the clip of the home context's third row and put at the button's icon
    // placeholder (taking its scale), whose sample child hides. Without a row (or a running home) the
    // button shows no icon.
    void rebuildIcon(const HomeMode* home = nullptr);
    DataClipSlot* icon() const { return icon_.get(); }

private:
    Button* button_ = nullptr;
    PlayerInfoField name_;
    MovieClip* badge_ = nullptr;
    const char* placeholder_ = nullptr;
    int32_t shownCount_ = -1;
    std::unique_ptr<DataClipSlot> icon_;
};

} // namespace ql
