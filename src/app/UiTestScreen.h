#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"

// A screen for UI tests to press: a backdrop over the usable screen, a row of labelled buttons and a
// scroll view of rows below them, all made of the clips of one built-in clip file (written in code, found by
// name as the popups' parts are). The screen tests share it where a test needs buttons of its own to act on
// rather than a screen of the game. Main thread only.

namespace ql {

class ClipFile;
class ScrollView;
class Stage;

namespace ui_test_screen {
inline constexpr const char kClipFile[] = "ui_test_screen";
inline constexpr const char kBackdropExport[] = "test_backdrop";
inline constexpr const char kButtonExport[] = "test_button";
inline constexpr const char kRowExport[] = "test_row";
inline constexpr const char kLabelField[] = "label";
// Sizes in stage units.
inline constexpr float kButtonWidth = 120.0f;
inline constexpr float kButtonHeight = 40.0f;
inline constexpr float kRowHeight = 40.0f;
inline constexpr float kScrollWidth = 300.0f;
inline constexpr float kScrollHeight = 160.0f;
} // namespace ui_test_screen

// Made and registered once per process (again: the same file).
std::shared_ptr<ClipFile> registerUiTestScreenParts();

class UiTestScreen final : public Sprite, private IButtonListener {
public:
    struct ButtonFace {
        String name;  // the button's instance name
        String label; // the text of its label field
    };
    // The buttons left to right from (20, 20), the scroll view of `rows` rows below them (none for 0).
    UiTestScreen(std::vector<ButtonFace> buttons, int rows);
    ~UiTestScreen() override;
    UiTestScreen(const UiTestScreen&) = delete;
    UiTestScreen& operator=(const UiTestScreen&) = delete;

    // On top of the stage's root / off it again.
    void show(Stage& stage);
    void hide();

    Button* button(const String& name) const;
    // Completed presses of the named button (-1 for none of that name).
    int presses(const String& name) const;
    // The last button pressed (empty before any).
    const String& lastPressed() const { return lastPressed_; }
    ScrollView* scrollView() const { return scroll_.get(); }

private:
    void onButtonPressed(Button& button) override;

    std::unique_ptr<MovieClip> backdrop_;
    std::vector<std::unique_ptr<Button>> buttons_;
    std::unique_ptr<ScrollView> scroll_;
    std::vector<std::unique_ptr<MovieClip>> rows_;
    String lastPressed_;
};

} // namespace ql
