#pragma once

#include <memory>

#include "core/String.h"

// The hint pointer: an arrow clip with a short localized text beside one target at a time, in the popup
// manager's hint layer. An anchored pointer takes the variant that keeps it on the screen (left near the
// left edge or when asked, right or middle for a target in the lower part by its side of the screen, upper
// near the top) and keeps its text box inside the usable width; a plain one only takes the text. The same
// target again changes nothing; hiding always removes it.

namespace ql {

class Button;
class DisplayObject;
class HomeLogic;
class MovieClip;
class Popup;
class PopupManager;

class HintPointer {
public:
    // The exports by variant, and the plain one.
    enum Variant : int { kLeft = 0, kRight = 1, kMiddle = 2, kUpper = 3, kPlain = 4 };
    static constexpr const char* kExports[5] = {"hint_pointer_left", "hint_pointer_right", "hint_pointer_middle",
                                                "hint_pointer_upper", "hint_pointer_plain"};
    static constexpr float kLeftEdge = 75.0f;
    static constexpr float kLowerPart = 0.3f;
    static constexpr const char* kTextBox = "text_box";
    static constexpr const char* kTextField = "text";
    static constexpr int kLayer = 4;

    // The pointer of a popup manager: the newest one made for it is the one found.
    explicit HintPointer(PopupManager& popups);
    ~HintPointer();
    // The pointer made for the running popup manager; null when none stands.
    static HintPointer* find();
    HintPointer(const HintPointer&) = delete;
    HintPointer& operator=(const HintPointer&) = delete;

    // show false: the pointer goes and the target becomes the given one. show true with another target:
    // the old pointer goes and a new one points at the target's centre with the localized key.
    void show(DisplayObject* target, bool show, const char* textKey, bool anchored, bool forceLeft);
    // The same with a text that is shown as it is (an empty text: no text box).
    void showText(DisplayObject* target, bool show, const String& text, bool anchored, bool forceLeft);
    void hide() { show(nullptr, false, "", true, false); }
    // The variant for a target's stage bounds.
    static int variantFor(float left, float top, float right, bool forceLeft);

    PopupManager& manager() const { return popups_; }
    MovieClip* clip() const { return clip_.get(); }
    const DisplayObject* target() const { return target_; }
    int shownVariant() const { return variant_; }

private:
    void remove();

    PopupManager& popups_;
    std::unique_ptr<MovieClip> clip_;
    DisplayObject* target_ = nullptr; // not owned; compared only
    int variant_ = -1;
};

// Shows (or with show false or no target, hides) the running popup manager's pointer, as
// HintPointer::show does; nothing when no pointer stands for it.
void showHintPointer(DisplayObject* target, bool show, const char* textKey, bool anchored, bool forceLeft);
// Hides the running popup manager's pointer (nothing when there is none).
void hideHintPointer();

// The upkeep of a popup's pointer, run by the popup every frame. Under another popup: the pointer goes
// unless the top popup keeps one (Popup::updateHomeHint). On top, a popup with a hint button shows it while
// the learning player has passed the first stage without reaching the first tier of the stage track, or
// while the hint step is 3.
void updatePopupHintPointer(Popup& popup, Button* hintButton, const HomeLogic* logic, float dt = 0.0f);

} // namespace ql
