/*
 * Runs a stack of pages inside one popup and fades between them with queued steps of actions. push
 * and the closing branch of update build a PageTransition from leaveStep and enterStep; update
 * then advances it frame by frame, and the top page gets no updates meanwhile. pages_ keeps the
 * top page at its back and owns the pages, while most actions hold bare pointers to them, so a
 * transition has to go before the pages it refers to. Closing a page just sets a flag, which
 * update acts on once no transition is running.
 */
#include "ui/PagedPopup.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "text/FontManager.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"
#include "ui/StyledTextField.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

namespace ql {

// ---- TabPage

TabPage::TabPage(int pageId, const String& clipFile, const String& exportName)
    : ScalableWidget(clipFile, exportName), pageId_(pageId) {}

TabPage::TabPage(int pageId) : pageId_(pageId) {}

TabPage::~TabPage() {
    flagA_ = false;
    flagB_ = false;
}

// The page stays alive here, so its own handlers can call this. PagedPopup::update looks at the
// flag of the top page alone, so a page closed further down stays until it reaches the top.
void TabPage::close() {
    closing_ = true;
    resetButtonStates();
}

int TabPage::handleMessage(const Message&) { return 0; }

// ---- the clip file

void registerPagedPopupParts() {
    // The static initialiser runs once, on the first call; later calls find the parts registered
    // and do nothing more.
    static const bool registered = [] {
        using namespace paged_popup;
        ClipFileWriter w;
        // The title bar across the top of the design screen (the clip's origin is the screen's centre).
        w.addShape(1, {{-512, -288, 512, -226, 36, 48, 84, 255}});
        w.addShape(2, {{-500, -280, -450, -234, 70, 120, 200, 255}});  // back button face
        w.addShape(3, {{-488, -266, -466, -248, 235, 235, 240, 255}}); // the arrow on it
        w.addShape(4, {{450, -280, 500, -234, 200, 70, 70, 255}});     // close button face
        w.addTextField(5, String(), {-300, -284, 300, -258});
        w.addTextField(6, String(), {-300, -256, 300, -232});
        w.addTimeline(7, {{2, "face"}});
        w.addTimeline(8, {{4, "face"}});
        w.addTimeline(9, {{3, "face"}});
        w.addShape(14, {{390, -280, 440, -234, 70, 160, 110, 255}}); // third button face (hidden until used)
        w.addTimeline(15, {{14, "face"}});
        // Each pair joins an id defined above to a child name. The constructor looks up fields and
        // buttons by these names, so a rename has to go through the shared constants.
        const std::vector<ClipFileChild> bar = {{1, "bar"},       {5, kTitle},         {6, kSubtitle},
                                                {7, kBackButton}, {8, kCloseButton}, {9, kBackArrow},
                                                {15, kThirdButton}};
        w.addTimeline(10, bar);
        w.addTimeline(11, {});                          // where pages go, under the frame
        w.addTimeline(12, {{11, "pages"}, {10, kFrame}});
        w.addExport(kExport, 12);
        // The plain clip takes the bar's children directly, with no child called kFrame. frame_
        // therefore stays null, and that null is how the other methods recognise an unframed
        // popup.
        std::vector<ClipFileChild> plain = {{11, "pages"}};
        plain.insert(plain.end(), bar.begin(), bar.end());
        w.addTimeline(13, plain);
        w.addExport(kPlainExport, 13);
        const std::vector<uint8_t> bytes = w.write();
        registerBuiltInClipFile(String(kClipFile),
                                std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kClipFile))));
        return true;
    }();
    (void)registered;
}

namespace {

// Returned by reference so that setModelViewHooks can assign through it. The hook starts empty,
// and calling an empty std::function throws, so callers test it first.
std::function<void()>& modelViewFadeIn() {
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& modelViewRelease() {
    static std::function<void()> hook;
    return hook;
}

// Called while the arguments for the Popup base are evaluated, so the clip file is registered
// before the base constructor runs with its name.
const String& pagedExport(bool framed) {
    registerPagedPopupParts();
    static const String framedName(paged_popup::kExport);
    static const String plainName(paged_popup::kPlainExport);
    return framed ? framedName : plainName;
}

// Holds the change until the page has its data (or the hold is cancelled). Building it brings the home's
// model view back in; destroying it, finished or not, releases that model view.
class PageHoldAction final : public UiAction {
public:
    // The hook runs at construction, which is while push builds the transition, not when the
    // waiting step gets its turn. A page below still has its fade-out ahead at that moment.
    explicit PageHoldAction(TabPage* page) : page_(page) {
        if (modelViewFadeIn()) {
            modelViewFadeIn()();
        }
    }
    ~PageHoldAction() override {
        if (modelViewRelease()) {
            modelViewRelease()();
        }
    }
    PageHoldAction(const PageHoldAction&) = delete;
    PageHoldAction& operator=(const PageHoldAction&) = delete;
    bool step(float) override { return cancelled_ || page_ == nullptr || !page_->isBusy(); }
    // Sets a flag and nothing else; the next step call then reports the wait as over, even if the
    // page is still busy.
    void finish() override { cancelled_ = true; }

private:
    TabPage* page_;
    bool cancelled_ = false;
};

// Deletes the page it holds when it runs (or when it is destroyed unrun).
class DeletePageAction final : public UiAction {
public:
    explicit DeletePageAction(std::unique_ptr<TabPage> page) : page_(std::move(page)) {}
    ~DeletePageAction() override { drop(); }
    bool step(float) override {
        drop();
        return true;
    }

private:
    // Detaches the page from the display list before freeing it. page_ is null afterwards, so the
    // destructor's call after a normal step does nothing.
    void drop() {
        if (page_ != nullptr) {
            page_->removeFromParent();
            page_.reset();
        }
    }
    std::unique_ptr<TabPage> page_;
};

// Sets a button's touchability when its step runs.
class TouchableAction final : public UiAction {
public:
    TouchableAction(DisplayObject* target, bool touchable) : target_(target), touchable_(touchable) {}
    bool step(float) override {
        if (target_ != nullptr) {
            target_->setInteractive(touchable_);
        }
        return true;
    }

private:
    DisplayObject* target_;
    bool touchable_;
};

} // namespace

// ---- PageTransition

void PageTransition::addStep(std::vector<std::unique_ptr<UiAction>> actions) {
    auto step = std::make_unique<ActionSet>();
    for (auto& action : actions) {
        step->add(std::move(action));
    }
    sequence_.add(std::move(step));
    // Counts steps added and is not lowered as they finish. currentStep subtracts what the
    // sequence still counts: with 3 added and a count of 1, it answers 2.
    ++stepCount_;
}

bool PageTransition::step(float dt) { return sequence_.step(dt); }

void PageTransition::cancel() { sequence_.finish(); }

// ---- PagedPopup

PagedPopup::PagedPopup(bool framed)
    : Popup(kKind, String(paged_popup::kClipFile), pagedExport(framed), PanelLook()) {
    using namespace paged_popup;
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    // The clip's origin is the screen's centre, so the offset is split: the popup takes half the
    // width and the clip half the height, floored to a whole unit. For 1024 by 577 the popup sits
    // at (512, 0) and the clip at (0, 288).
    setPosition(width * 0.5f, 0.0f);
    MovieClip* clip = getClip();
    // Without a clip, frame_, title_ and subtitle_ stay null, and insertPage adds pages to the
    // popup itself.
    if (clip == nullptr) {
        return;
    }
    clip->setPosition(0.0f, std::floor(height * 0.5f));
    frame_ = clip->findMovieClip(kFrame);
    MovieClip& holder = frame_ != nullptr ? *frame_ : *clip;
    // The title line draws through styled fields (a field that cannot be styled is reported and stays
    // null; the title steps pass it by).
    title_ = TextField::toStyledField(holder.findTextField(kTitle));
    subtitle_ = TextField::toStyledField(holder.findTextField(kSubtitle));
    Font* font = FontManager::firstFont();
    for (TextField* field : {title_, subtitle_}) {
        if (field != nullptr) {
            field->setInteractive(false);
            if (font != nullptr) {
                field->setFont(font);
            }
            field->setAlignFlags(0x12); // centred both ways
            field->setTextColour(field == title_ ? std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}
                                                 : std::array<float, 4>{0.75f, 0.8f, 0.9f, 1.0f});
        }
    }
    closeButton_ = adoptGameButton(holder, kCloseButton);
    backButton_ = adoptGameButton(holder, kBackButton);
    if (holder.getChildByName(kThirdButton) != nullptr) {
        thirdButton_ = adoptGameButton(holder, kThirdButton);
        if (thirdButton_ != nullptr) {
            thirdButton_->setVisible(false); // a page that offers the third action shows it
        }
    }
    if (backButton_ != nullptr) {
        backButton_->setVisible(true);
        backButton_->setInteractive(true);
    }
}

PagedPopup::~PagedPopup() {
    // Goes first because its actions point at the pages and title fields freed below. Destroying a
    // pending PageHoldAction also calls the release hook, so the hook can run more than once while
    // one popup is torn down.
    transition_.reset();
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
        (*it)->removeFromParent();
    }
    pages_.clear();
    if (modelViewRelease()) {
        modelViewRelease()();
    }
    title_ = nullptr;
    subtitle_ = nullptr;
}

void PagedPopup::setModelViewHooks(std::function<void()> fadeIn, std::function<void()> release) {
    modelViewFadeIn() = std::move(fadeIn);
    modelViewRelease() = std::move(release);
}

TabPage* PagedPopup::page(int index) const {
    return index >= 0 && index < pageCount() ? pages_[static_cast<size_t>(index)].get() : nullptr;
}

// Builds the actions that fade a page and the title line out together. The page must outlive the
// step, which is why update deletes a removed page in a separate step after this one.
std::vector<std::unique_ptr<UiAction>> PagedPopup::leaveStep(TabPage& page) {
    std::vector<std::unique_ptr<UiAction>> actions;
    actions.push_back(std::make_unique<FadeOutAction>(paged_popup::kFadeSeconds, &page));
    actions.push_back(std::make_unique<FadeOutAction>(paged_popup::kFadeSeconds, title_));
    actions.push_back(std::make_unique<FadeOutAction>(paged_popup::kFadeSeconds, subtitle_));
    if (frame_ == nullptr && backButton_ != nullptr) {
        actions.push_back(std::make_unique<FadeOutAction>(paged_popup::kFadeSeconds, backButton_));
        // Takes effect as the step is built, so an unframed popup's back button ignores touches
        // before its fade has begun. The TouchableAction in enterStep turns it on again.
        backButton_->setInteractive(false);
    }
    return actions;
}

std::vector<std::unique_ptr<UiAction>> PagedPopup::enterStep(TabPage& page, bool backFadesIn) {
    std::vector<std::unique_ptr<UiAction>> actions;
    actions.push_back(std::make_unique<PageHeaderAction>(&page, title_, subtitle_));
    page.setVisible(false); // until its fade begins (after its data arrived)
    actions.push_back(std::make_unique<FadeInAction>(paged_popup::kFadeSeconds, &page));
    actions.push_back(std::make_unique<FadeInAction>(paged_popup::kFadeSeconds, title_));
    actions.push_back(std::make_unique<FadeInAction>(paged_popup::kFadeSeconds, subtitle_));
    if (backFadesIn && frame_ == nullptr && backButton_ != nullptr) {
        actions.push_back(std::make_unique<FadeInAction>(paged_popup::kFadeSeconds, backButton_));
        actions.push_back(std::make_unique<TouchableAction>(backButton_, true));
    }
    return actions;
}

void PagedPopup::insertPage(TabPage& page) {
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        addChild(&page);
        return;
    }
    const int frameIndex = frame_ != nullptr ? clip->getChildIndex(frame_) : 0;
    // Starting from pages at 0 and the frame at 1, the first page goes in at 0 and moves the frame
    // to 2; the second goes in at 1, above the first page and still under the frame. Without a
    // frame the index is 0 - 1, raised to 0.
    clip->addChildAt(&page, std::max(frameIndex - 1, 0));
}

void PagedPopup::showBackArrow() {
    if (frame_ != nullptr) {
        if (DisplayObject* arrow = frame_->getChildByName(paged_popup::kBackArrow)) {
            arrow->setVisible(true);
        }
    }
}

bool PagedPopup::push(std::unique_ptr<TabPage> page) {
    if (transition_ != nullptr) {
        return false; // a page pushed while the pages change is deleted here
    }
    if (page == nullptr) {
        reportError(String());
        return false;
    }
    finishPendingTransition();
    transition_ = std::make_unique<PageTransition>();
    // Read before the new page joins the stack, because it decides both whether a page must fade
    // out and whether an unframed back button fades in.
    const bool pageBelow = !pages_.empty();
    if (pageBelow) {
        TabPage& top = *pages_.back();
        transition_->addStep(leaveStep(top));
        top.onHidden();
    }
    {
        std::vector<std::unique_ptr<UiAction>> wait;
        wait.push_back(std::make_unique<PageHoldAction>(page.get()));
        transition_->addStep(std::move(wait));
    }
    transition_->addStep(enterStep(*page, pageBelow));
    // The reference is taken before the move below empties page; the object itself stays at the
    // same address inside pages_.
    TabPage& pushed = *page;
    // liftsHomeBar answers for the current top page, so the old answer has to be read before
    // push_back changes it.
    const bool barLifted = liftsHomeBar();
    pages_.push_back(std::move(page));
    followTopPage(barLifted);
    insertPage(pushed);
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->refreshTopPopup();
    }
    resetButtonStates();
    showBackArrow();
    // Comes last, when the page is on the stack and in the display list. A push made from inside
    // onPushed finds transition_ set and is refused.
    return pushed.onPushed();
}

bool PagedPopup::pushPage(std::unique_ptr<DisplayObject> page) {
    auto* asPage = dynamic_cast<TabPage*>(page.get());
    if (asPage == nullptr) {
        return false;
    }
    // The cast succeeded, so ownership passes from the DisplayObject pointer to a TabPage pointer
    // for the same object. On the failed cast above, the object is destroyed with the parameter.
    page.release();
    return push(std::unique_ptr<TabPage>(asPage)); // false when refused (the page is gone then)
}

void PagedPopup::refreshPage(int index, int reason) {
    if (TabPage* shown = page(index)) {
        shown->refreshPage(reason);
    }
}

void PagedPopup::goBack() {
    if (pages_.empty()) {
        return;
    }
    TabPage& top = *pages_.back();
    if (!top.onBackPressed()) {
        top.close();
    }
    resetButtonStates();
}

void PagedPopup::finishPendingTransition() {
    if (transition_ == nullptr) {
        return;
    }
    // Cancelling asks the actions to finish, but the sequence must still be stepped to run down.
    // The loop allows 10000 steps of 0.1 s, which is 1000 s of animation time.
    transition_->cancel();
    // Every step ends within its fades; the bound only guards against a step that never would.
    for (int i = 0; i < 10000 && !transition_->step(0.1f); ++i) {
    }
    transition_.reset();
}

int PagedPopup::handleMessage(const Message& message) {
    // By index: a page's handler may push a page, which can move the stack; the pages below keep their
    // places, and a page pushed meanwhile is not offered this message.
    for (size_t i = pages_.size(); i-- > 0;) {
        if (i < pages_.size() && pages_[i]->handleMessage(message) != 0) {
            return 2;
        }
    }
    return 1;
}

void PagedPopup::update(float dt) {
    Popup::update(dt); // the open and close animation
    if (transition_ != nullptr) {
        if (transition_->step(dt)) {
            transition_.reset();
        }
        // Also returns on the frame in which the transition ends, so a top page that was closed
        // during the fades is taken off on a later frame.
        return;
    }
    if (!pages_.empty()) {
        TabPage& top = *pages_.back();
        if (!top.isClosing()) {
            top.update(dt);
            return;
        }
        const bool barLifted = liftsHomeBar();
        // The page leaves the stack at once but must live through its fade-out, so a local owns it
        // until DeletePageAction takes over. leaveStep has to be built before that move, while
        // removed still points to the page.
        std::unique_ptr<TabPage> removed = std::move(pages_.back());
        pages_.pop_back();
        followTopPage(barLifted);
        if (!pages_.empty()) {
            transition_ = std::make_unique<PageTransition>();
            transition_->addStep(leaveStep(*removed));
            {
                std::vector<std::unique_ptr<UiAction>> drop;
                drop.push_back(std::make_unique<DeletePageAction>(std::move(removed)));
                transition_->addStep(std::move(drop));
            }
            // The back button fades in again if a page remains underneath: going from 3 pages to 2
            // passes true, going from 2 to 1 passes false and leaves an unframed popup's button
            // faded out.
            transition_->addStep(enterStep(*pages_.back(), pages_.size() >= 2));
            showBackArrow();
        } else {
            removed->removeFromParent();
            removed.reset();
            if (!isClosing() && !isClosed()) {
                close();
            }
        }
        return;
    }
    // Reached with an empty stack and no transition, so a popup from createPagedPopup needs a page
    // before its next update or it closes itself.
    if (!isClosing() && !isClosed()) {
        close();
    }
}

void PagedPopup::onButtonPressed(Button& button) {
    if (&button == closeButton_) {
        close();
    } else if (&button == backButton_) {
        goBack();
    } else if (&button == thirdButton_) {
        onHomeButton(button);
    }
}

void PagedPopup::resetButtonStates() {
    if (backButton_ != nullptr) {
        backButton_->setState(0);
    }
    if (closeButton_ != nullptr) {
        closeButton_->setState(0);
    }
    ClipWidget::resetButtonStates();
}

void PagedPopup::followTopPage(bool barLifted) {
    // The manager lifted the bar (or not) by this popup's answer when it showed it, and lowers it by the
    // answer when the popup closes; in between the bar follows the answer as the top page changes.
    PopupManager* popups = PopupManager::findInstance();
    // The bar moves just for the open popup, and just when the answer has changed. Pushing a page
    // with id 4 over one with another id turns true into false, so moveHomeBar gets false; popping
    // it passes true again.
    if (popups != nullptr && popups->findOpenPopupType4() == this && !keepsHomeBarInPlace() &&
        liftsHomeBar() != barLifted) {
        PopupManager::moveHomeBar(!barLifted);
    }
}

bool PagedPopup::liftsHomeBar() const {
    // An empty stack counts as lifting the bar, so a first page with id 4 changes the answer and
    // one with another id does not.
    return pages_.empty() || pages_.back()->getPageId() != paged_popup::kHomeBarBelowPageId;
}

void PagedPopup::onCovered() {
    if (!pages_.empty()) {
        pages_.back()->onHidden();
    }
}

namespace {
// Whether the stage offers this touch along a path through the page: the page had it first then, and
// since it reached the popup the page left it.
bool pageHadTouch(const PagedPopup& popup, const TabPage& page) {
    const Stage* stage = popup.getStage();
    return stage != nullptr && stage->isOnTouchPath(&page);
}
} // namespace

bool PagedPopup::onTouchBegin(const TouchEvent& event) {
    // The base class handles the touch first, but its answer is dropped; the result comes from the
    // page stack.
    Sprite::onTouchBegin(event);
    if (pages_.empty()) {
        return true;
    }
    TabPage& top = *pages_.back();
    return pageHadTouch(*this, top) ? false : top.onTouchBegin(event);
}

bool PagedPopup::onTouchEnd(const TouchEvent& event) {
    Sprite::onTouchEnd(event);
    if (pages_.empty()) {
        return true;
    }
    TabPage& top = *pages_.back();
    return pageHadTouch(*this, top) ? false : top.onTouchEnd(event);
}

// ---- opening

PagedPopup* findPagedPopup() {
    PopupManager* popups = PopupManager::findInstance();
    return popups != nullptr ? queryPopupInterface<PagedPopup>(popups->findOpenPopupType4()) : nullptr;
}

PagedPopup* createPagedPopup(bool framed) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return nullptr;
    }
    if (Popup* open = popups->findOpenPopupType4()) {
        open->close();
    }
    auto popup = std::make_unique<PagedPopup>(framed);
    // Kept because the move below empties popup. The pointer is used just after showPopup has
    // accepted the popup.
    PagedPopup* shown = popup.get();
    if (!popups->showPopup(std::move(popup))) {
        return nullptr;
    }
    refreshTextFieldsRecursive(shown->getClip(), false, false, false);
    return shown;
}

PagedPopup* openPagedPopup(std::unique_ptr<TabPage> page) {
    PagedPopup* popup = createPagedPopup();
    if (popup != nullptr) {
        // The push result is not passed on: the caller gets the popup even if the page was null or
        // onPushed answered false. When no popup could be created, the page is destroyed with the
        // parameter.
        popup->push(std::move(page));
    }
    return popup;
}

} // namespace ql
