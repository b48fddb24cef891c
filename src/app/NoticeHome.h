#pragma once

#include "files/DownloadManager.h"

// The running home as the notice downloads see it: the current home model's values and time, and the home
// screen of the running home mode. The client installs it at start (installNoticeHome). Main thread only.

namespace ql {

class RunningHomeNotices final : public NoticeHome {
public:
    bool hasHomeModel() const override;
    int32_t modelIntValue(int32_t id, int32_t fallback) const override;
    int32_t modelValueOrDefault(int32_t id) const override;
    // The mode manager's current mode is the home mode.
    bool hasHomeMode() const override;
    // The current home logic's adjusted count with 0 (0 outside the home).
    int64_t timeValue() const override;
    // The home screen's cached badge value to 0, when the home mode has a screen.
    void resetScreenBadge() override;
};

// The process-wide instance the client installs.
RunningHomeNotices& runningHomeNotices();

} // namespace ql
