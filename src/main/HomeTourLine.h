#pragma once

// One line of the home popup walk: "[seconds] home popups: " and the formatted text, flushed at once so
// that the script tests see the lines in order with the peer's.
__attribute__((format(printf, 2, 3))) void printHomeTourLine(double seconds, const char* format, ...);
