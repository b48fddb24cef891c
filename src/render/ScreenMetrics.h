#pragma once

#include <cstdint>

// The 2D stage is laid out in design units, about 576 high; the UI scale is pixels per design unit.

namespace ql {

// The UI scale of a screen of `width` x `height` pixels whose left and right edges lose the given insets:
// the width scale (safe width / 1024) unless the stage would then be less than 576 units high, in which
// case the full screen height maps to 576 units. 0 for an empty screen.
float computeUiScale(uint32_t width, uint32_t height, uint32_t leftInset, uint32_t rightInset);

// Stage size in design units: the viewport divided by the scale, rounded up; 0 when the scale is not
// positive.
int stageUnits(int pixels, float scale);

// Safe-area insets: the part of each screen edge, in pixels, that a notch or rounded corner hides. The
// platform shell installs the measurement (edge 0 top, 1 right, 2 bottom, 3 left; 0 outside 0..3); until
// then every edge measures 0. An override of 0 or more replaces the measurement of its edge; a negative
// override (the start value, -1) leaves the edge measured. Main thread only.
using SafeAreaMeasure = double (*)(int edge);
void setSafeAreaMeasure(SafeAreaMeasure measure);
uint32_t safeAreaTopInsetPixels();
uint32_t safeAreaRightInsetPixels();
uint32_t safeAreaBottomInsetPixels();
uint32_t safeAreaLeftInsetPixels();
void setSafeAreaTopOverride(int32_t value);
void setSafeAreaRightOverride(int32_t value);
void setSafeAreaBottomOverride(int32_t value);
void setSafeAreaLeftOverride(int32_t value);

// The four edge queries at once.
struct SafeAreaInsets {
    uint32_t top = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t left = 0;
};
SafeAreaInsets safeAreaInsets();

// The screen size in pixels as the game instance last laid its stage out (0 x 0 before that). Main thread.
void setScreenSize(int width, int height);
int getScreenWidth();
int getScreenHeight();
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// (0, 0, width, height) of the current screen.
ScreenRect getScreenRect();
// height x 1000 / width, truncated (0 for a width of 0): 562 for a 16:9 landscape screen, 1,333 for 3:4.
int screenHeightPerMille(int width, int height);
// A screen whose height is more than 1,333 thousandths of its width (taller than 3:4), and its negation.
bool isTallScreen(int width, int height);
bool isTallScreen();
bool isNotTallScreen();
// The width tests of the layouts, on the current screen width: a screen narrower than
// kNarrowScreenWidth pixels (the stored width is above the screen's), and a screen exactly
// kReferenceScreenWidth pixels wide.
inline constexpr float kNarrowScreenWidth = 1136.0f;
inline constexpr float kReferenceScreenWidth = 2048.0f;
bool isNarrowScreen();
bool isReferenceWidthScreen();

// The 2D stage's view metrics: the layout size W x H (design units, the stage's whole screen), the
// safe-area insets (pixels) and the content scale s (pixels per design unit), as the stage is laid out
// for the current screen (getScreenWidth x getScreenHeight, safeAreaInsets, computeUiScale). Before any
// screen was laid out (a headless run) the screen is taken as 1024 x 576 pixels. `screenHeightPixels` is
// that screen's height.
struct ViewMetrics {
    int width = 1024;
    int height = 576;
    float insetLeft = 0.0f, insetRight = 0.0f, insetTop = 0.0f, insetBottom = 0.0f;
    float scale = 1.0f;
    int screenHeightPixels = 576;
    // The scale that divides the insets: 0 (or not a number) counts as 0.1.
    float safeScale() const { return scale > 0.0f ? scale : 0.1f; }
    // The layout size less the insets: W - int((L + R) / s'), H - int((T + B) / s').
    float usableWidth() const;
    float usableHeight() const;
};
ViewMetrics viewMetricsFor(int widthPixels, int heightPixels, const SafeAreaInsets& insets);
ViewMetrics stageViewMetrics();

} // namespace ql
