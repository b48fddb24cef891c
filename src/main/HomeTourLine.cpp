/*
 * Prints the stamp and prefix, the caller's values through vprintf, then a newline and a flush.
 */
#include "main/HomeTourLine.h"

#include <cstdarg>
#include <cstdio>

void printHomeTourLine(double seconds, const char* format, ...) {
    std::printf("[%7.3f] home popups: ", seconds);
    va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
    std::printf("\n");
    std::fflush(stdout);
}
