#include "shell/ShellNotice.h"

#include <algorithm>

namespace ql {

ShellNotice::ShellNotice(std::string text, int displayMilliseconds)
    : view_(std::make_shared<NoticeView>()), displayMilliseconds_(std::max(0, displayMilliseconds)) {
    view_->text = std::move(text);
}

ShellNotice::~ShellNotice() {
    if (view_->superview != nullptr) view_->superview->remove(*view_);
}

NoticeOverlay& NoticeOverlay::instance() {
    static NoticeOverlay overlay;
    return overlay;
}

void NoticeOverlay::show(std::shared_ptr<ShellNotice> notice) {
    if (!notice) return;
    const std::shared_ptr<NoticeView>& view = notice->view();
    if (view->superview != nullptr) return; // already up
    view->superview = this;
    view->alpha = 0.0f;
    views_.push_back(view);
    running_.push_back(Running{std::move(notice), 0.0f});
}

void NoticeOverlay::advance(float dt) {
    if (!(dt > 0.0f)) return;
    std::vector<std::shared_ptr<ShellNotice>> finished;
    for (auto it = running_.begin(); it != running_.end();) {
        it->elapsed += dt;
        NoticeView& view = *it->notice->view();
        const float hold = static_cast<float>(it->notice->displayMilliseconds()) / 1000.0f;
        const float fade = ShellNotice::kFadeSeconds;
        const float t = it->elapsed;
        if (t < fade) {
            view.alpha = t / fade;
        } else if (t < fade + hold) {
            view.alpha = 1.0f;
        } else if (t < fade + hold + fade) {
            view.alpha = 1.0f - (t - fade - hold) / fade;
        } else {
            // Faded out: the view leaves the overlay even while someone else still holds the notice.
            view.alpha = 0.0f;
            takeAway(view);
            finished.push_back(std::move(it->notice));
            it = running_.erase(it);
            continue;
        }
        ++it;
    }
    // Released after the loop: each release takes its view away.
    finished.clear();
}

std::string NoticeOverlay::topText() const { return views_.empty() ? std::string() : views_.back()->text; }

void NoticeOverlay::takeAway(NoticeView& view) {
    views_.erase(std::remove_if(views_.begin(), views_.end(),
                                [&view](const std::shared_ptr<NoticeView>& held) { return held.get() == &view; }),
                 views_.end());
    view.superview = nullptr;
}

void NoticeOverlay::remove(NoticeView& view) {
    takeAway(view);
    // A view taken away early (during its fade-in, say) is done with: its timer never fades it out, and a
    // later show starts afresh. The notices are released after the list is settled.
    std::vector<std::shared_ptr<ShellNotice>> dropped;
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->notice->view().get() == &view) {
            dropped.push_back(std::move(it->notice));
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
}

void NoticeOverlay::clear() {
    for (const auto& view : views_) view->superview = nullptr;
    views_.clear();
    running_.clear();
}

void showShellNotice(const String& text) {
    NoticeOverlay::instance().show(std::make_shared<ShellNotice>(text.c_str(), kShellNoticeMilliseconds));
}

} // namespace ql
