#pragma once

#include <cstdio>

// One line of the home popup walk: "[seconds] home popups: " and the formatted text, flushed at once so
// that the script tests see the lines in order with the peer's.
template <typename... Values>
void printHomeTourLine(double seconds, const char* format, Values... values) {
    std::printf("[%7.3f] home popups: ", seconds);
    std::printf(format, values...);
    std::printf("\n");
    std::fflush(stdout);
}
