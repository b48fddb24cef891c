/*
 * Converts a screen size in pixels into stage units, using one scale that fits a 1024 x 576 stage
 * between the side insets. Screen size, inset overrides and the measuring callback are file-level
 * state written by the setters; stageViewMetrics reads them afresh on each call, so nothing needs
 * refreshing after a change. Until setScreenSize gets a positive size, the metrics are those of a
 * 1024 x 576 screen.
 */
#include "render/ScreenMetrics.h"

#include <algorithm>
#include <cmath>

namespace ql {

// Takes the smaller of safe width / 1024 and height / 576. For 2400 x 1080 without insets the
// width scale is 2.34375, which would leave 461 units of height, under 576, so the height scale
// 1.875 is used.
float computeUiScale(uint32_t width, uint32_t height, uint32_t leftInset, uint32_t rightInset) {
    if (width == 0 || height == 0) return 0.0f;
    // Insets wider than the screen leave no safe width; the height rule below then decides.
    const uint64_t insets = uint64_t{leftInset} + rightInset;
    const uint32_t safeWidth = insets >= width ? 0 : static_cast<uint32_t>(width - insets);
    const float widthScale = static_cast<float>(safeWidth) * 0.0009765625f;
    const float heightScale = static_cast<float>(height) / 576.0f;
    if (!(widthScale > 0.0f)) return heightScale;
    return std::ceil(static_cast<float>(height) / widthScale) < 576.0f ? heightScale : widthScale;
}

// Rounds up so the units cover the last partial pixel, and caps at the largest int. The negated
// test also turns a NaN scale into 0.
int stageUnits(int pixels, float scale) {
    if (!(scale > 0.0f) || pixels <= 0) return 0;
    const double units = std::ceil(static_cast<double>(pixels) / scale);
    return units >= 2147483647.0 ? 2147483647 : static_cast<int>(units);
}

namespace {

SafeAreaMeasure gMeasure = nullptr;
// Indexed top, right, bottom, left, the same edge numbers the measuring callback receives. A
// negative entry means no override, so setting -1 brings the measurement back, while 0 forces no
// inset.
int32_t gOverrides[4] = {-1, -1, -1, -1};

uint32_t insetOf(int edge) {
    if (gOverrides[edge] >= 0) return static_cast<uint32_t>(gOverrides[edge]);
    const double measured = gMeasure != nullptr ? gMeasure(edge) : 0.0;
    // A measurement that is not a pixel count (negative, NaN, beyond 32 bits) counts as no inset.
    if (!(measured >= 0.0) || measured >= 4294967296.0) return 0;
    // The checks above keep this cast in range, as converting an out-of-range double is undefined.
    // Fractions are dropped: 44.7 becomes 44.
    return static_cast<uint32_t>(measured);
}

} // namespace

void setSafeAreaMeasure(SafeAreaMeasure measure) { gMeasure = measure; }
uint32_t safeAreaTopInsetPixels() { return insetOf(0); }
uint32_t safeAreaRightInsetPixels() { return insetOf(1); }
uint32_t safeAreaBottomInsetPixels() { return insetOf(2); }
uint32_t safeAreaLeftInsetPixels() { return insetOf(3); }
void setSafeAreaTopOverride(int32_t value) { gOverrides[0] = value; }
void setSafeAreaRightOverride(int32_t value) { gOverrides[1] = value; }
void setSafeAreaBottomOverride(int32_t value) { gOverrides[2] = value; }
void setSafeAreaLeftOverride(int32_t value) { gOverrides[3] = value; }

SafeAreaInsets safeAreaInsets() {
    return {safeAreaTopInsetPixels(), safeAreaRightInsetPixels(), safeAreaBottomInsetPixels(),
            safeAreaLeftInsetPixels()};
}

namespace {

int gScreenWidth = 0;
int gScreenHeight = 0;

} // namespace

void setScreenSize(int width, int height) {
    gScreenWidth = width > 0 ? width : 0;
    gScreenHeight = height > 0 ? height : 0;
}
int getScreenWidth() { return gScreenWidth; }
int getScreenHeight() { return gScreenHeight; }
ScreenRect getScreenRect() { return {0, 0, gScreenWidth, gScreenHeight}; }

// Height as thousandths of width, truncated and limited to the int range. A zero width gives 0 and
// so counts as not tall.
int screenHeightPerMille(int width, int height) {
    if (width == 0) return 0;
    // In 64 bits: a height of more than two million pixels would overflow the product.
    const int64_t ratio = int64_t{height} * 1000 / width;
    return ratio > 2147483647 ? 2147483647 : ratio < -2147483647 ? -2147483647 : static_cast<int>(ratio);
}

// A 768 x 1024 screen gives exactly 1333 after truncation and is not tall; 1080 x 1920 gives 1777
// and is.
bool isTallScreen(int width, int height) { return screenHeightPerMille(width, height) > 1333; }
bool isTallScreen() { return isTallScreen(gScreenWidth, gScreenHeight); }
bool isNotTallScreen() { return !isTallScreen(); }
bool isNarrowScreen() { return kNarrowScreenWidth > static_cast<float>(gScreenWidth); }
bool isReferenceWidthScreen() { return static_cast<float>(gScreenWidth) == kReferenceScreenWidth; }

float ViewMetrics::usableWidth() const {
    // Insets are in pixels and width in units, hence the division. Insets totalling 88 at a
    // safeScale() of 1.875 give 46.93, cut to 46, so a width of 1280 leaves 1234. A non-finite
    // quotient takes nothing off.
    const float insets = (insetLeft + insetRight) / safeScale();
    return static_cast<float>(width) - (std::isfinite(insets) ? std::trunc(std::min(insets, 1.0e9f)) : 0.0f);
}

float ViewMetrics::usableHeight() const {
    const float insets = (insetTop + insetBottom) / safeScale();
    return static_cast<float>(height) - (std::isfinite(insets) ? std::trunc(std::min(insets, 1.0e9f)) : 0.0f);
}

ViewMetrics viewMetricsFor(int widthPixels, int heightPixels, const SafeAreaInsets& insets) {
    ViewMetrics m;
    // One bad dimension replaces both, so the two stay in proportion; screenHeightPixels then
    // reports 576. The insets passed in still apply.
    if (widthPixels <= 0 || heightPixels <= 0) {
        widthPixels = 1024;
        heightPixels = 576;
    }
    m.screenHeightPixels = heightPixels;
    m.insetLeft = static_cast<float>(insets.left);
    m.insetRight = static_cast<float>(insets.right);
    m.insetTop = static_cast<float>(insets.top);
    m.insetBottom = static_cast<float>(insets.bottom);
    m.scale = computeUiScale(static_cast<uint32_t>(widthPixels), static_cast<uint32_t>(heightPixels), insets.left,
                             insets.right);
    // Needs the scale set above. Width and height cover the whole screen, insets included;
    // usableWidth and usableHeight take those off.
    m.width = stageUnits(widthPixels, m.scale);
    m.height = stageUnits(heightPixels, m.scale);
    return m;
}

ViewMetrics stageViewMetrics() { return viewMetricsFor(gScreenWidth, gScreenHeight, safeAreaInsets()); }

} // namespace ql
