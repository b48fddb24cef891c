#pragma once

#include <array>
#include <memory>

#include "app/HomeActionPopup.h"
#include "core/String.h"

// The home's info pages: four pages shown one at a time, stepped with the previous and next buttons
// (wrapping round both ways), a help button that opens the help page for the popup's help text and a tip
// button that shows a short tip beside itself. Any other button goes to the popup's own handling.

namespace ql {

class Sprite;
class TransientPopup;

class InfoPagesPopup final : public HomeActionPopup {
public:
    static constexpr int kKind = 172;
    static constexpr int kPageCount = 4;
    enum ButtonId : int { kPreviousButton = 1, kNextButton = 2, kHelpButton = 3, kTipButton = 4 };
    // The help page's mode for the info pages.
    static constexpr int32_t kHelpMode = 2;
    // The tip: its text's key, and the anchor alignment, bubble id and show flags it is shown with.
    static constexpr const char kTipKey[] = "TID_INFO_PAGES_TIP";
    static constexpr const char kTipFallback[] = "Tap the arrows to read every page.";
    static constexpr int kTipAlign = 33;
    static constexpr int kTipBubbleId = 1094;
    static constexpr int kTipShowFlags = 2;

    explicit InfoPagesPopup(const String& helpText);
    ~InfoPagesPopup() override;

    // (page + step) mod kPageCount, never negative.
    static int stepPage(int page, int step);

    int page() const { return page_; }
    const String& helpText() const { return helpText_; }
    // The page views: only the current one is visible.
    const Sprite* pageView(int index) const;
    // How often the help button asked for the help page, and whether the last ask opened it.
    int helpRequests() const { return helpRequests_; }
    bool helpOpened() const { return helpOpened_; }
    // The tip bubble the last tip press showed (null before one, or when none could be shown).
    TransientPopup* lastTip() const { return lastTip_; }

    void onActionButton(Button* button, int id) override;

private:
    void showPage(int page);

    String helpText_;
    int page_ = 0;
    int helpRequests_ = 0;
    bool helpOpened_ = false;
    TransientPopup* lastTip_ = nullptr;
    std::array<std::unique_ptr<Sprite>, kPageCount> pages_;
};

} // namespace ql
