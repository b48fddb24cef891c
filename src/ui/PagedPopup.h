#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/ActionSequence.h"
#include "ui/ActionSet.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

// The paged popup (kind 4): a stack of pages shown one at a time under a title line with a back and a
// close button. A page opens a further page on top of itself, back returns to the page below, and the
// popup closes when its last page leaves. Page changes are short fades (0.17 s) run as a transition of
// steps; while a transition runs the popup takes no new page (a page pushed then is deleted at once).
//
// Framed popups (the default) carry their title line and buttons on a frame clip; pages lie under it. An
// unframed popup fades its back button out with a page that leaves and in with a page that has one below.
//
// Each frame: the transition runs when there is one (and nothing else); otherwise the top page is updated,
// or, when it is leaving, taken off the stack (faded out and deleted, the page below faded in; the last
// page is deleted at once and the popup closes). A popup left without pages closes.

namespace ql {

class Message;
class TextField;
class PagedPopup;

// A page of a paged popup (or of another popup that keeps pages): a widget with a page id and a leaving
// flag, and the operations the popup calls.
class TabPage : public ScalableWidget {
public:
    TabPage(int pageId, const String& clipFile, const String& exportName);
    explicit TabPage(int pageId);
    ~TabPage() override;

    // Pages do nothing per frame unless they say so.
    void update(float) override {}
    // After the push; what the push answers (the base: true).
    virtual bool onPushed() { return true; }
    virtual int getPageId() const { return pageId_; }
    virtual bool isClosing() const { return closing_; }
    // Leaves: the closing flag set, the buttons back to their normal state; the popup takes it off on its
    // next frame.
    virtual void close();
    // Another page covers this one, or another popup covers the popup.
    virtual void onHidden() {}
    // A server message offered to the page (non-zero: taken). The base takes none.
    virtual int handleMessage(const Message& message);
    // True when the page handled the back button itself (then it does not leave).
    virtual bool onBackPressed() { return false; }
    virtual bool isScrolling() const { return false; }
    // True while the page still waits for its data: its fade-in waits for it.
    virtual bool isBusy() const { return false; }
    // The title line's two texts for this page (fields may be null).
    virtual void fillTitle(TextField*) {}
    virtual void fillSubtitle(TextField*) {}
    // The popup refreshes its pages with a reason code (after the home's model changed).
    virtual void refreshPage(int /*reason*/) {}

private:
    int pageId_ = 0;
    bool flagA_ = false; // two page flags the subclasses set
    bool flagB_ = false;
    bool closing_ = false;
};

namespace paged_popup {
inline constexpr const char kClipFile[] = "builtin/paged_popup.qc";
inline constexpr const char kExport[] = "paged_popup";
inline constexpr const char kPlainExport[] = "paged_popup_plain";
inline constexpr const char kFrame[] = "frame";
inline constexpr const char kTitle[] = "page_title";
inline constexpr const char kSubtitle[] = "page_subtitle";
inline constexpr const char kBackButton[] = "back_btn";
inline constexpr const char kCloseButton[] = "close_btn";
inline constexpr const char kBackArrow[] = "back_arrow";
inline constexpr const char kThirdButton[] = "third_btn";
inline constexpr float kFadeSeconds = 0.17f;
// The page id with which the home bar stays below the popup.
inline constexpr int kHomeBarBelowPageId = 4;
} // namespace paged_popup

// The clip file of the paged popup, made in code and registered as a built-in clip file.
void registerPagedPopupParts();

// The steps of a page change, run one after the other: each step is an ActionSet of actions run together
// until every one has finished; the next step starts on the following frame. Cancelling finishes every
// action (a wait for the page's data ends).
class PageTransition {
public:
    void addStep(std::vector<std::unique_ptr<UiAction>> actions);
    // True once every step has finished.
    bool step(float dt);
    void cancel();
    bool isFinished() const { return sequence_.isEmpty(); }
    size_t stepCount() const { return stepCount_; }
    size_t currentStep() const { return stepCount_ - static_cast<size_t>(sequence_.count()); }

private:
    ActionSequence sequence_;
    size_t stepCount_ = 0;
};

class PagedPopup : public Popup, public IPagedPopup {
public:
    static constexpr int kKind = PopupManager::kPagedPopupKind;
    // The paged popup itself, as findPagedPopup asks for it; it answers for IPagedPopup too.
    static constexpr PopupInterfaceTag kPopupInterface{"paged_popup"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        if (&tag == &kPopupInterface) {
            return this;
        }
        return &tag == &IPagedPopup::kPopupInterface ? static_cast<IPagedPopup*>(this) : Popup::popupInterface(tag);
    }

    explicit PagedPopup(bool framed = true);
    ~PagedPopup() override;

    // Takes the page in every case. While a transition runs the page is deleted at once (false); a null
    // page is reported. Otherwise the page below fades out, the wait for the new page's data follows, then
    // the new page and the title line fade in; answers the page's onPushed.
    bool push(std::unique_ptr<TabPage> page);
    // Back: unless the top page handles it, the top page leaves; then the buttons' normal state.
    void goBack() override;
    // A running transition is cancelled and stepped (0.1 s at a time) to its end, then dropped.
    void finishPendingTransition();
    // The message goes to the pages from the top down: 2 as soon as one takes it, else 1.
    int handleMessage(const Message& message);

    int pageCount() const override { return static_cast<int>(pages_.size()); }
    TabPage* page(int index) const;
    TabPage* topPage() const { return pages_.empty() ? nullptr : pages_.back().get(); }
    bool inTransition() const { return transition_ != nullptr; }
    const PageTransition* transition() const { return transition_.get(); }
    bool isFramed() const { return frame_ != nullptr; }
    MovieClip* frame() const { return frame_; }
    TextField* titleField() const { return title_; }
    TextField* subtitleField() const { return subtitle_; }

    // IPagedPopup: every page refreshed with the reason; a pushed object that is not a page is dropped (false),
    // a page answers what push answers (false when a running page change discarded it).
    void refreshPage(int index, int reason) override;
    bool pushPage(std::unique_ptr<DisplayObject> page) override;

    void update(float dt) override;
    // Close closes the popup, back goes back, the third button runs onHomeButton (every open popup closes); others do nothing.
    void onButtonPressed(Button& button) override;
    void onBackButton(Button&) override { goBack(); }
    // The popup has its own frame (framed or not, the title line and buttons are its own).
    bool isUnframed() const override { return false; }
    // Both navigation buttons, then every button of the widget, to their normal state.
    void resetButtonStates();
    // The home bar rises above the popup unless the top page is the one that keeps it below; the bar
    // follows while the open popup's top page changes.
    bool liftsHomeBar() const override;
    void onCovered() override;
    // No page: the touch is consumed and reaches nothing; else the top page decides, once: a touch the
    // stage offered the page on its way here is not offered to it again (the page left it).
    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;

    // What the home does around pages: a pushed page's wait starts the home's model-view fade-in, and the
    // popup's end releases the model view it kept. Installed by the application; none by default.
    static void setModelViewHooks(std::function<void()> fadeIn, std::function<void()> release);

private:
    std::vector<std::unique_ptr<UiAction>> leaveStep(TabPage& page);
    std::vector<std::unique_ptr<UiAction>> enterStep(TabPage& page, bool backFadesIn);
    void insertPage(TabPage& page);
    // The home bar moved when the top page changed the answer of liftsHomeBar (while the popup is open).
    void followTopPage(bool barLifted);
    void showBackArrow();

    std::vector<std::unique_ptr<TabPage>> pages_;
    std::unique_ptr<PageTransition> transition_;
    MovieClip* frame_ = nullptr;  // in the popup's clip
    TextField* title_ = nullptr;  // in the frame (or the clip)
    TextField* subtitle_ = nullptr;
};

// Closes an open paged popup, shows a new empty one and answers it (null when the manager is missing or
// refused it).
PagedPopup* createPagedPopup(bool framed = true);
// createPagedPopup, then the page pushed onto it.
PagedPopup* openPagedPopup(std::unique_ptr<TabPage> page);
// The open paged popup that is not closing (null when none).
PagedPopup* findPagedPopup();

} // namespace ql
