#pragma once

#include <cstdint>

#include "app/RowTextSupport.h"

// The player's badge on the home bar, over the profile button: the player's name (filled from the
// player's text source, its designed size kept across refreshes) and a badge clip that shows whether the
// player holds any of the tracked resource (its "none" and "some" labels). The clips belong to the layout.
// Main thread only.

namespace ql {

class Button;
class HomeMode;
class MovieClip;

class NameBadge {
public:
    static constexpr const char kNoneLabel[] = "none";
    static constexpr const char kSomeLabel[] = "some";

    // `nameHolder` holds the name field `nameField`; `badge` is the badge clip and `placeholder` its
    // sample child (hidden once counted). Shows the name and the count at once.
    NameBadge(Button* button, MovieClip* nameHolder, const char* nameField, MovieClip* badge,
              const char* placeholder);

    Button* button() const { return button_; }
    void refreshName(const HomeMode* home = nullptr);
    // Cheap when the count did not change: it runs every frame.
    void refreshCount(const HomeMode* home = nullptr);
    int32_t shownCount() const { return shownCount_; }

private:
    Button* button_ = nullptr;
    PlayerInfoField name_;
    MovieClip* badge_ = nullptr;
    const char* placeholder_ = nullptr;
    int32_t shownCount_ = -1;
};

} // namespace ql
