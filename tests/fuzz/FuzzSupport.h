#pragma once

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "core/Log.h"

namespace ql::fuzz {

// Sends standard output to /dev/null: the program's failure lines (and backtraces) go there, while
// libFuzzer reports on standard error. Call from LLVMFuzzerInitialize.
inline void silenceStandardOutput() {
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
}

// What every target calls first from LLVMFuzzerInitialize: rejected inputs are the normal case here, so
// their failure lines are silenced and no backtrace is symbolised for them (that alone cost most of the
// run time of the targets that reject much).
inline void quietLogging() {
    silenceStandardOutput();
    setErrorBacktraces(false);
}

// A property every input must keep: a broken one stops the run at once, where libFuzzer saves the input.
inline void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace ql::fuzz
