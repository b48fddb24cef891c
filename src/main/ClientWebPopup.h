#pragma once

#include <memory>
#include <string>

// The client's web popup (--web-popup URL): once the home is up the page opens in a WebPopup on the
// popup manager's top layer; the run follows the page's command, an outside link and a page beside it,
// then closes the popup. Each step prints one line. Main thread only.

namespace ql {
class WebPopup;
}

struct ClientWebPopupRun {
    ClientWebPopupRun();
    ~ClientWebPopupRun();
    // Opens the page on a screen of that size (pixels).
    void open(const std::string& url, int screenWidth, int screenHeight, double t);
    // The frame's step (nothing before open or after the close).
    void frame(float dt, double t);
    bool closed() const { return step_ > 3; }

private:
    std::unique_ptr<ql::WebPopup> popup_;
    int step_ = 0;
    double stepStart_ = 0.0;
};
