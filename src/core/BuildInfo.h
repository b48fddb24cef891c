#pragma once

namespace ql {

// Version and build facts of the program, filled in at configure time.
struct BuildInfo {
    const char* version;
    const char* compiler;
    const char* buildType;
    bool sanitizers;
};

const BuildInfo& buildInfo();

} // namespace ql
