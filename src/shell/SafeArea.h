#pragma once

#include "render/ScreenMetrics.h"

// The shell's safe-area query and the developer's way to force insets.

namespace ql {

// The measured inset of one screen edge in pixels (0 top, 1 right, 2 bottom, 3 left). A Linux window has
// no notch or rounded corner: every edge, and any edge number outside 0..3, measures 0.
double safeAreaInsetPixels(int edge);

// Makes the inset queries measure through safeAreaInsetPixels.
void installSafeAreaQuery();

// Reads "L,T,R,B": four whole pixel counts 0..65535 separated by commas, nothing else. False, with out
// untouched, for anything else.
bool parseSafeAreaInsets(const char* text, SafeAreaInsets& out);

// Overrides all four edges with the given insets.
void overrideSafeAreaInsets(const SafeAreaInsets& insets);

} // namespace ql
