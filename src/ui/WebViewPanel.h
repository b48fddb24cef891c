#pragma once

#include <memory>

#include "ui/DisplayObject.h"

// The panel around the in-game web view. Every frame it reads its controller's busy and timing states
// (while timing, the controller's elapsed time grows by the frame time): the loading indicator shows
// exactly while busy (its clip starting when busy begins); a shown web view is hidden when busy or after
// more than 2 seconds of timing, and shown again at the stored place 0.2 seconds after it is neither. The
// back button shows while the web view can go back, the further button while it is neither busy nor
// shown. It consumes every touch end.

namespace ql {

class MovieClip;

namespace web_view_panel {
inline constexpr float kTimingLimit = 2.0f;
inline constexpr float kShowDelay = 0.2f;
} // namespace web_view_panel

// What the panel moves: the platform's web view.
class IWebViewHandle {
public:
    virtual ~IWebViewHandle() = default;
    virtual void show(float x, float y, float width, float height) = 0;
    virtual void hide() = 0;
    virtual bool canGoBack() const = 0;
};

// The web view controller's record the panel reads and keeps.
struct WebViewController {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool busy = false;
    bool timing = false;
    float elapsed = 0.0f;
    bool shown = false;
};

class WebViewPanel : public Sprite {
public:
    // The parts are shown as children of the panel (not owned: the caller keeps them); any may be null.
    WebViewPanel(IWebViewHandle* view, DisplayObject* furtherButton, MovieClip* loadingIndicator, DisplayObject* backButton);
    ~WebViewPanel() override;

    WebViewController& controller() { return controller_; }
    const WebViewController& controller() const { return controller_; }
    float delay() const { return delay_; }

    // The frame's step (drawing runs it first).
    void update(float dt);
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour, uint32_t flags,
              float dt) override;
    bool onTouchEnd(const TouchEvent& event) override;

private:
    IWebViewHandle* view_ = nullptr;
    DisplayObject* further_ = nullptr;
    MovieClip* loading_ = nullptr;
    DisplayObject* back_ = nullptr;
    WebViewController controller_;
    float delay_ = 0.0f;
    bool wasBusy_ = false;
};

} // namespace ql
