#pragma once

#include <string>

// A virtual X server for the window tests: started on first use (once per test program) on a display
// number it picks itself, with DISPLAY pointing at it (and WAYLAND_DISPLAY cleared); stopped when the
// program exits. Where it cannot start within ten seconds (no Xvfb, no free display) the tests that need it
// skip with the reason.

namespace ql {

class XvfbDisplay {
public:
    static XvfbDisplay& shared();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool running() const { return pid_ > 0; }
    // Why it is not running (empty when it is).
    const std::string& reason() const { return reason_; }
    // ":N" while running.
    const std::string& display() const { return display_; }

private:
    XvfbDisplay();

    int pid_ = -1;
    std::string reason_;
    std::string display_;
};

} // namespace ql
