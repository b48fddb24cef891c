#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"

// The shell's transient notice: a small view with a text, put over the game for its display time. Shown,
// it is added to the root view, fades in for 0.5 s, stays (display time / 1000) seconds, fades out for
// 0.5 s to alpha 0 and is then removed and released; a notice released while its view is still up takes
// the view away with it. The overlay's time runs with the shell's frames; in a window the text of the
// newest notice up stands in the window's title. Main thread only.

namespace ql {

class NoticeOverlay;

struct NoticeView {
    std::string text;
    float alpha = 0.0f;
    NoticeOverlay* superview = nullptr; // where it is added (null: removed)
};

class ShellNotice {
public:
    static constexpr float kFadeSeconds = 0.5f;

    ShellNotice(std::string text, int displayMilliseconds);
    ~ShellNotice();
    ShellNotice(const ShellNotice&) = delete;
    ShellNotice& operator=(const ShellNotice&) = delete;

    const std::shared_ptr<NoticeView>& view() const { return view_; }
    int displayMilliseconds() const { return displayMilliseconds_; }

private:
    std::shared_ptr<NoticeView> view_;
    int displayMilliseconds_;
};

// The root view's notices and their animations.
class NoticeOverlay {
public:
    static NoticeOverlay& instance();

    void show(std::shared_ptr<ShellNotice> notice);
    // Runs the animations by dt seconds; notices done are removed and released.
    void advance(float dt);
    // The views up, oldest first.
    const std::vector<std::shared_ptr<NoticeView>>& views() const { return views_; }
    // The newest text up ("" when none).
    std::string topText() const;
    // Takes the view away at once and stops its notice's animation (shown again, it starts afresh).
    void remove(NoticeView& view);
    void clear();

private:
    // Out of the list of views up, with no superview.
    void takeAway(NoticeView& view);

    struct Running {
        std::shared_ptr<ShellNotice> notice;
        float elapsed = 0.0f;
    };
    std::vector<Running> running_;
    std::vector<std::shared_ptr<NoticeView>> views_;
};

// The game's notices while no loading screen is up (the app's notice sink): a notice of
// kShellNoticeMilliseconds on the overlay.
inline constexpr int kShellNoticeMilliseconds = 2500;
void showShellNotice(const String& text);

} // namespace ql
