#pragma once

#include <fcntl.h>
#include <unistd.h>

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

} // namespace ql::fuzz
