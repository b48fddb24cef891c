#pragma once

#include <memory>

#include "core/String.h"
#include "ui/Popup.h"

// The two-page popup (kind 136): an animated content shown over two pages. Page 0 plays the model's
// transition over the popup's clip; when it ends (or a touch skips it) the popup goes on to page 1, and
// closes once the model says it has finished. Each page has a button (page 0: on to page 1; page 1:
// close); page 0 also has an extra button that closes. The screen below is not shaded.

namespace ql {

class Button;

namespace two_page_popup {
inline constexpr int kKind = 136;
inline constexpr const char kExport[] = "two_page_popup";
inline constexpr const char kPageButton[] = "page_btn";
inline constexpr const char kExtraButton[] = "extra_btn";
inline constexpr const char kLabelField[] = "ok_label";
inline constexpr const char kPageLabelKeys[2][24] = {"popup.pages.next", "popup.pages.done"};
inline constexpr const char kPageLabelTexts[2][8] = {"Next", "Done"};
inline constexpr const char kExtraLabelKey[] = "popup.pages.skip";
} // namespace two_page_popup

// A running animation of a page: advanced each frame until it reports its end; finished at once when
// skipped or replaced.
class TwoPageTransition {
public:
    virtual ~TwoPageTransition() = default;
    // True when the animation has ended.
    virtual bool advance(float dt) = 0;
    virtual void finish() = 0;
};

// What the popup shows: updated each frame, it makes page 0's transition and says when it is done.
class TwoPageModel {
public:
    virtual ~TwoPageModel() = default;
    virtual void update(float dt) = 0;
    virtual std::unique_ptr<TwoPageTransition> makeTransition(MovieClip& clip) = 0;
    virtual bool finished() const = 0;
};

class TwoPagePopup : public Popup {
public:
    // The model is not owned; a null model is reported and the popup shows its pages without animation.
    explicit TwoPagePopup(TwoPageModel* model);
    ~TwoPagePopup() override;

    // The stored name of a page part ("page_0", "page_1"); any other page is reported: empty.
    static String pageName(int page);
    // Shows a page: the current one again only when forced; another page than 0 or 1 is reported.
    void showPage(int page, bool force);
    int currentPage() const { return page_; }
    bool transitionRunning() const { return transition_ != nullptr; }
    bool skipRequested() const { return skip_; }

    void update(float dt) override;
    bool onTouchEnd(const TouchEvent& event) override;
    bool closesOnOutsideTap() const override { return false; }
    bool liftsHomeBar() const override { return false; }

    Button* pageButton(int page) const { return page == 0 || page == 1 ? buttons_[page] : nullptr; }
    Button* extraButton() const { return extra_; }
    // The n-th page part (null out of range).
    MovieClip* pagePart(int page) const { return page == 0 || page == 1 ? pages_[page] : nullptr; }

private:
    void startTransition(int page);

    TwoPageModel* model_ = nullptr;
    MovieClip* pages_[2] = {nullptr, nullptr};
    Button* buttons_[2] = {nullptr, nullptr};
    Button* extra_ = nullptr;
    int page_ = -1;
    std::unique_ptr<TwoPageTransition> transition_;
    bool skip_ = false;
    bool closing_ = false;
};

} // namespace ql
