#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ui/ListWidget.h"
#include "ui/Popup.h"

// The paged detail panels of the home's entries (kinds 109 and 136): a row of tab buttons, one per page,
// a row of action buttons, and the pages made on demand by a page controller. Pressing a tab moves the
// panel to that page: the page shown before is hidden and stops taking touches, the new one shows and
// takes them. The panel owns the page object it made last. Kind 109 also plays its clip's sound cues every
// frame and drops its page object once that object says it is done. Neither kind closes on an outside tap
// or lifts the home bar. Main thread only.

namespace ql {

class Button;
class ClipSoundCues;

namespace paged_panel {
inline constexpr int kDetailKind = 109;
inline constexpr int kRewardsKind = 136;
inline constexpr int kPageCount = 2;
inline constexpr int kCloseActionId = 0;
} // namespace paged_panel

// A page object that ends by itself (a one-off animation, a reveal): asked every frame by a kind-109 panel.
class TransientPage {
public:
    virtual ~TransientPage() = default;
    virtual bool pageDone() const = 0;
};

class PagedPanel : public Popup {
public:
    // `pageCount` tab buttons (at least 1) and one close action with id 0.
    PagedPanel(int kind, PageController controller, int pageCount = paged_panel::kPageCount);
    ~PagedPanel() override;

    // The page object of a page: the one the panel holds for it, else a new one made through the controller
    // (null for a page without an object, reported for a page out of range).
    virtual DisplayObject* pageObject(int page);
    // Shows `page` (see above) and remembers it as selected. False when the page has no object.
    virtual bool selectPage(int page);
    // Makes the page object of `page` for the controller: the object through `out` (owned by the panel,
    // replacing the one it held) and, through `select`, a callable that selects that page. False (null,
    // no callable) when the page has no object.
    virtual bool makePageObject(int page, DisplayObject** out, std::function<void()>* select);
    // The current page by its index in the tab list (`fromTabs`) or the action list. A current page already
    // set to another button is reported as an error and kept (false); so is an index out of its list.
    virtual bool setCurrentPage(int index, bool fromTabs = true);

    void update(float dt) override;
    void onButtonPressed(Button& button) override;
    void onActionButton(Button* button, int id) override;
    bool closesOnOutsideTap() const override { return false; }
    bool liftsHomeBar() const override { return false; }

    int selectedPage() const { return selected_; }
    // The button set as the current page (null when none).
    Button* currentPage() const { return current_; }
    int heldPage() const { return heldPage_; }
    DisplayObject* heldPageObject() const { return held_.get(); }
    const std::vector<Button*>& tabButtons() const { return tabs_; }
    const std::vector<Button*>& actionButtons() const { return actions_; }
    int pageCount() const { return static_cast<int>(tabs_.size()); }

private:
    PageController controller_;
    std::unique_ptr<DisplayObject> held_; // the page object made last
    int heldPage_ = -1;
    std::vector<std::unique_ptr<Button>> owned_;
    std::vector<Button*> tabs_;
    std::vector<Button*> actions_;
    Button* current_ = nullptr;
    int selected_ = -1;
    DisplayObject* shown_ = nullptr;
    std::unique_ptr<ClipSoundCues> cues_;
};

} // namespace ql
