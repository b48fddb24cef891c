/*
 * Owns the stack of open popups and what is drawn around them: the shade, tooltip, floating texts,
 * flying items and overlays. showPopup puts a popup on the stack and in a layer; update runs the
 * stack from the top down each frame and takes finished popups off. Changes of the stack recompute
 * which popups are visible and where the shade stands, mostly followed by a call to the listeners.
 * The layers get raw pointers while the manager holds the unique_ptrs, so objects are unlinked
 * before they are freed. The home screen is reached through static hooks that may be empty.
 */
#include "ui/PopupManager.h"

#include <algorithm>
#include <cmath>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "text/Font.h"
#include "render/BatchRenderer.h"
#include "ui/BlurBackdrop.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/ScreenRecords.h"
#include "ui/Stage.h"
#include "ui/TextBubble.h"
#include "ui/TextEntryPages.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The single instance. createInstance sets it and the destructor clears it, so getPopupManager
// returns null before and after.
PopupManager* g_manager = nullptr;

// Indexes into layers_, a higher one drawn over a lower one. The shade shares layer 2 with
// ordinary popups so that it can stand between two of them.
constexpr int kShadeLayer = 2;
constexpr int kTopPopupLayer = 3;
constexpr int kTextLayer = 4;
constexpr int kTopPopupKind = 2;
// Popups of kind 2 live in the layer above every other popup; all others in the shade's layer.
int popupLayerOf(int kind) { return kind == kTopPopupKind ? kTopPopupLayer : kShadeLayer; }
constexpr float kCentreSeconds = 2.0f;
constexpr float kFloatingTextWidth = 600.0f;

// Splits a 0xAARRGGBB colour into red, green, blue and alpha from 0 to 1, with alpha moved to the
// end. For example, 0x80FF0000 gives {1, 0, 0, 0.502}, since 0x80 is 128 and 128 / 255 is about
// 0.502.
std::array<float, 4> toRgba(uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 24) & 0xFF) / 255.0f};
}

} // namespace

// The shade under the top popup: the screen behind blurred and darkened. While shown it takes every touch
// outside the popups and passes a tap (a touch that ends over it) to the manager. Its clip is a unit square
// centred on the shade, scaled when a showing starts to the whole screen plus the margin on each side; the
// shade itself stands at the centre of the usable screen.
class PopupShade : public PopupBackdrop {
public:
    explicit PopupShade(PopupManager& manager) : PopupBackdrop(manager) {
        ShapeItem item;
        item.rect = {-0.5f, -0.5f, 0.5f, 0.5f};
        item.rgba = {0.0f, 0.0f, 0.0f, 0.5f};
        shape_.setItems({item});
        clip_.addChild(&backdrop_); // the screen behind the popup, blurred, under the dark shape
        clip_.addChild(&shape_);
        addChild(&clip_);
        setVisible(false);
    }
    // The children are members and are destroyed before the Sprite base, so they are unlinked
    // here; otherwise the base would still list destroyed parts.
    ~PopupShade() override {
        clip_.removeAllChildren();
        removeAllChildren();
    }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool inputOpen() const { return inputOpen_; }
    bool dims() const { return dims_; }
    float shownTime() const { return shownTime_; }
    const Sprite& clip() const { return clip_; }

    // Called once per frame by the manager. A disabled shade returns before touching shownTime_,
    // so a showing that goes on after it is enabled again keeps its size and its time.
    void update(bool dim, bool inputOpen, float dt) {
        if (!enabled_) {
            dims_ = false;
            setInteractive(false);
            setVisible(false);
            return;
        }
        inputOpen_ = inputOpen;
        dims_ = dim;
        if (dim) {
            // The comparison with 0.0f is exact because the idle branch assigns that very value.
            // The size is measured on this frame, so a viewport that changes while the shade is up
            // counts from the next showing.
            if (shownTime_ == 0.0f) {
                // The first frame of a showing: over the whole screen and past its edges.
                float fullWidth = 1024.0f, fullHeight = 576.0f;
                if (const Stage* stage = mainStage(); stage != nullptr && stage->viewport().right > stage->viewport().left) {
                    // Dividing by the scale turns the viewport's size into stage units: a width of
                    // 2048 at a scale of 2 gives 1024. The starting values serve when there is no
                    // stage or its viewport has no width.
                    fullWidth = (stage->viewport().right - stage->viewport().left) / stage->scale();
                    fullHeight = (stage->viewport().bottom - stage->viewport().top) / stage->scale();
                }
                const float width = fullWidth + 2.0f * PopupManager::kShadeMargin;
                const float height = fullHeight + 2.0f * PopupManager::kShadeMargin;
                clip_.setScale(width, height);
                // The scale sits on clip_, not on the shade itself, so the hit rectangle has to be
                // given at full size.
                setHitRect({-width * 0.5f, -height * 0.5f, width * 0.5f, height * 0.5f});
                float usableWidth = 0.0f, usableHeight = 0.0f;
                PopupManager::usableScreen(usableWidth, usableHeight);
                setPosition(std::floor(usableWidth * 0.5f), std::floor(usableHeight * 0.5f));
            }
            setInteractive(true);
            shownTime_ += dt;
        } else {
            shownTime_ = 0.0f;
            setInteractive(false);
        }
        setVisible(dim);
        setAlpha(1.0f);
    }

private:
    Sprite clip_;
    BlurBackdrop backdrop_;
    Shape shape_;
    float shownTime_ = 0.0f;
    bool enabled_ = true;
    bool inputOpen_ = true;
    bool dims_ = false;
};

// The dimming backing of a popup shown with one: takes every touch on it; a tap on it is a backdrop tap.
class PopupBacking : public PopupBackdrop {
public:
    PopupBacking(PopupManager& manager, const QuadRect& rect) : PopupBackdrop(manager) {
        interactive_ = true;
        ShapeItem item;
        item.rect = rect;
        item.rgba = {0.0f, 0.0f, 0.0f, 0.35f};
        shape_.setItems({item});
        addChild(&shape_);
        setHitRect(rect);
    }
    ~PopupBacking() override { removeAllChildren(); }

private:
    Shape shape_;
};

bool PopupBackdrop::onTouchBegin(const TouchEvent& event) {
    Sprite::onTouchBegin(event);
    return true;
}

bool PopupBackdrop::onTouchEnd(const TouchEvent& event) {
    // The pending bit is read before the base handler runs, because that handler may clear it. A
    // touch that began elsewhere and merely ends here has no bit and is not a tap.
    const bool wasDown = (getPendingTouchMask() & touchBit(event.touchId)) != 0;
    Sprite::onTouchEnd(event);
    return wasDown && manager_.onBackdropTap(*this);
}

FloatingText::FloatingText() : field_(std::make_unique<TextField>()) {
    field_->setMultiline(true);
    field_->setBox({-kFloatingTextWidth / 2, -20.0f, kFloatingTextWidth / 2, 20.0f});
    addChild(field_.get());
}

FloatingText::~FloatingText() {
    removeAllChildren();
}

void FloatingText::setText(const String& text, uint32_t argb) {
    field_->setText(text);
    field_->setTextColour(toRgba(argb));
}

const String& FloatingText::getText() const {
    return field_->getText();
}

const std::array<float, 4>& FloatingText::getTextColour() const {
    return field_->getTextColour();
}

void FloatingText::play() {
    time_ = 0.0f;
    playing_ = true;
    setPosition(originX_, originY_);
    setAlpha(1.0f);
}

void FloatingText::advance(float dt) {
    if (!playing_) {
        return;
    }
    time_ += dt;
    const float t = std::min(time_ / kPlaySeconds, 1.0f);
    setPosition(originX_, originY_ - kRise * t);
    // Opaque for the first two thirds of the play time, then a linear fade. At t = 2/3 the second
    // formula also gives 1, so there is no jump; at t = 5/6 it gives 0.5 and at t = 1 it gives 0.
    setAlpha(t < 2.0f / 3.0f ? 1.0f : (1.0f - t) * 3.0f);
    if (time_ >= kPlaySeconds) {
        playing_ = false;
    }
}

// The order of adding is the drawing order: the layers by index, then frameLayer_ over them. The
// shade and the centre message are put in their layers once and from then on only moved, shown or
// hidden.
PopupManager::PopupManager() : shade_(std::make_unique<PopupShade>(*this)), centre_(std::make_unique<TextField>()) {
    interactive_ = true;
    for (Sprite& layer : layers_) {
        layer.setInteractive(true);
        addChild(&layer);
    }
    layers_[1].setInteractive(false);
    layers_[kShadeLayer].addChild(shade_.get());
    frameLayer_.setInteractive(true);
    addChild(&frameLayer_);
    centre_->setVisible(false);
    centre_->setBox({-kFloatingTextWidth / 2, -30.0f, kFloatingTextWidth / 2, 30.0f});
    layers_[kTextLayer].addChild(centre_.get());
}

PopupManager::~PopupManager() {
    // Cleared first, so code that runs while the parts below are torn down gets null from
    // getPopupManager instead of a half-destroyed manager.
    if (g_manager == this) {
        g_manager = nullptr;
    }
    transient_.reset();
    if (tooltip_ != nullptr) {
        tooltip_->removeFromParent();
        tooltip_.reset();
    }
    for (auto& overlay : overlays_) {
        overlay->removeFromParent();
    }
    overlays_.clear();
    if (connectionIndicator_ != nullptr) {
        connectionIndicator_->removeFromParent();
    }
    watched_.clear();
    // Popups from the top down, then the floating texts and the layers.
    while (!stack_.empty()) {
        // The popup leaves the stack before it is destroyed at the end of this round, so its
        // destructor meets a stack without it. Neither listeners nor onUncovered are called during
        // this teardown.
        std::unique_ptr<Popup> popup = std::move(stack_.back());
        stack_.pop_back();
        popup->removeFromParent();
    }
    for (FloatingTextSlot& slot : floating_) {
        slot.clip.reset();
    }
    liveFloating_ = 0;
    centre_.reset();
    shade_.reset();
    for (Sprite& layer : layers_) {
        layer.removeAllChildren();
    }
    frameLayer_.removeAllChildren();
    removeAllChildren();
}

// A second call changes nothing. Without a main stage the manager is still created, but it is not
// put on one here.
void PopupManager::createInstance() {
    if (g_manager == nullptr) {
        g_manager = new PopupManager();
        if (Stage* stage = mainStage()) {
            addToStage(*g_manager, stage);
        }
    }
}

void PopupManager::destroyInstance() {
    delete g_manager; // clears g_manager
    g_manager = nullptr;
}

// The sprite is made on first use and kept, hidden, between showings. Each call restarts the
// countdown that update runs down, so repeated calls prolong the showing.
void PopupManager::showConnectionIndicator() {
    if (connectionIndicator_ == nullptr) {
        connectionIndicator_ = std::make_unique<Sprite>();
        layer(5).addChild(connectionIndicator_.get());
    }
    connectionIndicator_->setVisible(true);
    connectionIndicatorTime_ = kConnectionIndicatorSeconds;
    ++connectionIndicatorShows_;
}

void PopupManager::hideConnectionIndicator() {
    if (connectionIndicator_ != nullptr) {
        connectionIndicator_->setVisible(false);
    }
    connectionIndicatorTime_ = 0.0f;
}

int PopupManager::removeHomeFlyingItems() {
    return removeFlyingItems(4) + removeFlyingItems(2) + removeFlyingItems(3);
}

PopupManager* PopupManager::findInstance() {
    return g_manager;
}

PopupManager* getPopupManager() {
    return PopupManager::findInstance();
}

// Both outputs are set in every case: 1024 by 576 until the stage has a viewport of positive
// width, the stage's usable size after that.
void PopupManager::usableScreen(float& width, float& height) {
    width = 1024.0f;
    height = 576.0f;
    if (const Stage* stage = mainStage(); stage != nullptr && stage->viewport().right > stage->viewport().left) {
        width = stage->usableWidth();
        height = stage->usableHeight();
    }
}

void PopupManager::fullScreen(float& width, float& height) {
    width = 1024.0f;
    height = 576.0f;
    if (const Stage* stage = mainStage(); stage != nullptr && stage->viewport().right > stage->viewport().left) {
        width = stage->screenWidth();
        height = stage->screenHeight();
    }
}

Popup* PopupManager::getPopupAt(int index) const {
    return index >= 0 && index < getPopupCount() ? stack_[static_cast<size_t>(index)].get() : nullptr;
}

Popup* PopupManager::findPopupKind16() const { return findOpenPopup<PageStackPopup>(kPageStackPopupKind); }

// Searches from the bottom of the stack up. A popup that is closing or finished does not count, so
// its kind is free again as soon as the closing starts, even while the popup is still drawn.
Popup* PopupManager::findPopupByType(int kind) const {
    for (const auto& popup : stack_) {
        if (popup->getPopupKind() == kind && !popup->isFinished() && !popup->isClosing()) {
            return popup.get();
        }
    }
    return nullptr;
}

bool PopupManager::closePopupOfKind(int kind) {
    Popup* popup = findPopupByType(kind);
    if (popup != nullptr) {
        popup->close();
    }
    return popup != nullptr;
}

namespace {
// The hooks live in function-local statics, built on first use. They can therefore be set before a
// manager exists, and they outlast the manager.
std::function<void(int)>& popupHomeRefresher() {
    static std::function<void(int)> refresher;
    return refresher;
}
std::function<void()>& popupOverlayDismisser() {
    static std::function<void()> dismisser;
    return dismisser;
}
std::function<void(bool)>& popupHomeBarMover() {
    static std::function<void(bool)> mover;
    return mover;
}
std::function<Sprite*()>& popupHomeItemLayer() {
    static std::function<Sprite*()> layer;
    return layer;
}
std::function<void(float&, float&)>& popupFloatingTextPosition() {
    static std::function<void(float&, float&)> position;
    return position;
}
} // namespace

// Takes ownership whatever the answer: on false the popup is destroyed on return. The order is
// fixed: the covered popups and the home screen hear of the change while the old stack still
// stands, then the popup is placed, pushed and given a layer, and the listeners are told last,
// when visibility and shade are up to date.
bool PopupManager::showPopup(std::unique_ptr<Popup> popup, bool centre, bool force, bool backing) {
    if (popup == nullptr) {
        return false;
    }
    const int kind = popup->getPopupKind();
    if (!force && findPopupByType(kind) != nullptr) {
        return false; // one of the kind is open: the new one is deleted here
    }
    // Read before the push, since the listeners get the kind of the old top; -1 stands for an
    // empty stack.
    const int previous = stack_.empty() ? -1 : stack_.back()->getPopupKind();
    // The overlays drawn over the screens (the chat panels) fold away under a popup.
    if (popupOverlayDismisser()) {
        popupOverlayDismisser()();
    }
    // The whole stack is told, not just the old top, so a popup deep in the stack gets the call
    // again with each new one.
    for (const auto& open : stack_) {
        open->onCovered();
    }
    // The home screen hears of the change (reason 1) before the new popup is on the stack.
    if (popupHomeRefresher()) {
        popupHomeRefresher()(1);
    }
    float w = 0, h = 0;
    usableScreen(w, h);
    if (centre) {
        popup->setPositionRounded(w * 0.5f, h * 0.5f);
    }
    if (backing) {
        auto dim = std::make_unique<PopupBacking>(*this, QuadRect{-w * 0.6f, -h * 0.6f, w * 0.6f, h * 0.6f});
        // The position is relative to the popup, so the popup must be placed before this. On a
        // 1024 by 576 screen a popup at (512, 288) gives (0, 0), and one at (400, 288) gives (112,
        // 0). The rectangle reaches 0.6 of the screen to each side, which covers it with some
        // overlap.
        dim->setPosition(w * 0.5f - popup->getX(), h * 0.5f - popup->getY());
        popup->setBacking(std::move(dim));
    }
    Popup* raw = popup.get();
    stack_.push_back(std::move(popup));
    // `raw` is still valid after the move, because the stack's unique_ptr holds the same object.
    layers_[popupLayerOf(kind)].addChild(raw);
    if (raw->liftsHomeBar() && !raw->keepsHomeBarInPlace()) {
        moveHomeBar(true); // in front of the popups while this one stands
    }
    bool covered = false;
    const Popup* top = applyVisibility(nullptr, covered);
    applyScreenLayer(top, covered);
    placeShade();
    notify(previous, kind);
    return true;
}

namespace {
// Shows or hides a popup by its own flag: a hidden popup's parts are not drawn, and the parts it hid
// itself stay hidden when it shows again (Sprite::setVisible would set every part's flag).
void popupManagerShow(Popup& popup, bool shown) { popup.DisplayObject::setVisible(shown); }
} // namespace

// Walks from the top down and returns the topmost popup that is open or idle. A live popup below a
// full-screen one is hidden. With a list, a full-screen page and a small dialog stacked in that
// order, the dialog and the page show, the list is hidden, the dialog is returned and `covered`
// ends true. `excluded` names a popup that is about to go but still stands on the stack, so it
// covers nothing.
Popup* PopupManager::applyVisibility(const Panel* excluded, bool& covered) {
    covered = false;
    Popup* top = nullptr;
    for (size_t i = stack_.size(); i-- > 0;) {
        Popup& popup = *stack_[i];
        popupManagerShow(popup, true);
        if (&popup == excluded || !popup.isOpenOrIdle()) {
            continue; // closing and closed popups stay drawn and hide nothing
        }
        if (covered) {
            popupManagerShow(popup, false);
        }
        if (top == nullptr) {
            top = &popup;
        }
        // Updated after the hiding test above, so a full-screen popup hides those below it but not
        // itself.
        covered = covered || popup.isFullScreen();
    }
    return top;
}

// Takes the two results of applyVisibility. The screens are hidden only while the top popup itself
// fills the screen; with a small dialog on top of a full-screen page they show. Without any live
// popup they show too.
void PopupManager::applyScreenLayer(const Popup* top, bool covered) {
    if (screenLayer_ != nullptr) {
        // Its screens keep what they hid.
        screenLayer_->DisplayObject::setVisible(top == nullptr || !(covered && top->isFullScreen()));
    }
}

// The panel may still be on the stack at this point, as it is when removePopup calls this, so it
// is passed on as excluded and the state comes out as if it had left. With null nothing is
// excluded and the current stack is simply applied again.
void PopupManager::onPanelClosed(Panel* panel) {
    if (popupHomeRefresher()) {
        popupHomeRefresher()(1);
    }
    bool covered = false;
    Popup* top = applyVisibility(panel, covered);
    if (top != nullptr) {
        // Drawn above the other popups of its layer (a kind-2 popup stays above every other popup), with
        // the home bar in front of it when it asks for the bar.
        layers_[popupLayerOf(top->getPopupKind())].addChild(top);
        if (top->liftsHomeBar() && !top->keepsHomeBarInPlace()) {
            moveHomeBar(true);
        }
    }
    applyScreenLayer(top, covered);
    placeShade();
}

// Moves an object to another container without a visible jump: its place is taken in stage
// coordinates before the change of parent and converted into the container's space after it. A
// negative index appends. The pass over the popups in the first line runs even when the object is
// null or cannot be attached.
bool PopupManager::attachKeepingPosition(DisplayObject* object, Sprite& container, int index) {
    onPanelClosed(nullptr);
    if (object == nullptr) {
        return false;
    }
    float stageX = 0.0f, stageY = 0.0f;
    object->localToGlobal(0.0f, 0.0f, stageX, stageY);
    if (object->getParent() != nullptr) {
        // Where the object stands: its origin in its parent's space, as the stage sees it.
        object->getParent()->localToGlobal(object->getX(), object->getY(), stageX, stageY);
    }
    const bool attached = index < 0 ? container.addChild(object) : container.addChildAt(object, index);
    if (!attached) {
        return false;
    }
    // The stage values are the starting point in case the conversion below leaves the outputs
    // alone.
    float x = stageX, y = stageY;
    container.globalToLocal(stageX, stageY, x, y);
    object->setPosition(x, y);
    return true;
}

// Puts the shade behind the topmost popup that is neither closing nor finished. It has to run
// after each change of the stack or of the child order, since addChild can put a popup on the
// wrong side of the shade.
void PopupManager::placeShade() {
    Popup* top = nullptr;
    for (size_t i = stack_.size(); i-- > 0;) {
        if (!stack_[i]->isFinished() && !stack_[i]->isClosing()) {
            top = stack_[i].get();
            break;
        }
    }
    Sprite& layer = layers_[kShadeLayer];
    if (top != nullptr && top->getParent() == &layer) {
        // Right under the top popup.
        const int at = layer.getChildIndex(top);
        const int shadeAt = layer.getChildIndex(shade_.get());
        // Moving the shade takes it out of its old place first, so a popup above it slides down by
        // one. Shade at 0 and popup at 3: the target is 2 and the popup ends at 3. Shade at 4 and
        // popup at 2: the target is 2 and the popup is pushed up to 3.
        layer.moveChildToIndex(shade_.get(), shadeAt < at ? at - 1 : at);
    } else {
        // Reached with no live popup, or with a top popup in another layer. For a kind-2 popup the
        // last place here lies above the ordinary popups and still under that one.
        layer.moveChildToIndex(shade_.get(), layer.getNumChildren() - 1);
    }
}

void PopupManager::updateShade(bool dim, bool inputOpen, float dt) {
    shade_->update(dim, inputOpen, dt);
}

bool PopupManager::shadeDims() const { return shade_->dims(); }
bool PopupManager::shadeInputOpen() const { return shade_->inputOpen(); }
float PopupManager::shadeShownTime() const { return shade_->shownTime(); }
void PopupManager::setShadeEnabled(bool enabled) { shade_->setEnabled(enabled); }
bool PopupManager::isShadeEnabled() const { return shade_->isEnabled(); }

const Sprite* PopupManager::shade() const {
    return shade_.get();
}

// Only the topmost live popup is asked; the loop just steps over popups already on their way out.
// True means the tap was used, which includes a popup that may not close now. False means there
// was no live popup or it does not close on outside taps, though it was told of this one.
bool PopupManager::closeTopPopupFromShade() {
    for (size_t i = stack_.size(); i-- > 0;) {
        Popup& popup = *stack_[i];
        if (popup.isFinished() || popup.isClosing()) {
            continue; // already going
        }
        if (!popup.closesOnOutsideTap()) {
            popup.onOutsideTap();
            return false;
        }
        // The shade answers as a popup's button would: its sound, then the popup goes, unless it may not
        // close now (its may-close test): then it stays, and the tap is still taken.
        playButtonSound(Panel::popupButtonSound());
        if (popup.canClose()) {
            popup.closeFromOutside();
            // A popup that has begun to close no longer counts in placeShade, so the shade drops
            // under the next one without waiting for the frame's update.
            placeShade();
        }
        return true;
    }
    return false;
}

// Decides who gets a tap beside a popup, and the order is the rule: first the popup, which can
// decline outside taps, then the backdrop's own listener, then an open text bubble, and last the
// closing of the popup. Each step that takes the tap ends the search, so one tap never closes both
// a bubble and the popup under it.
bool PopupManager::onBackdropTap(PopupBackdrop& backdrop) {
    const Sprite* parent = backdrop.getParent();
    if (!backdrop.isVisible() || (parent != nullptr && !parent->isVisible())) {
        return false; // a hidden shade, or the backing of a hidden popup
    }
    Popup* top = nullptr;
    for (size_t i = stack_.size(); i-- > 0 && top == nullptr;) {
        if (!stack_[i]->isFinished() && !stack_[i]->isClosing()) {
            top = stack_[i].get();
        }
    }
    if (top == nullptr) {
        return false;
    }
    if (!top->closesOnOutsideTap()) {
        top->onOutsideTap();
        return false;
    }
    if (backdrop.tapListener()) {
        // A copy runs: the listener may replace or clear itself.
        const std::function<void()> listener = backdrop.tapListener();
        listener();
        return true;
    }
    if (transient_ != nullptr && transient_->getKind() == TextBubble::kKind && !transient_->isClosing()) {
        transient_->setClosing(); // the text goes first; the popup stays for the next tap
        return true;
    }
    return closeTopPopupFromShade();
}

void PopupManager::setShadeTapListener(std::function<void()> listener) { shade_->setTapListener(std::move(listener)); }

void PopupManager::setHomeRefresher(std::function<void(int reason)> refresher) { popupHomeRefresher() = std::move(refresher); }

void PopupManager::setOverlayDismisser(std::function<void()> dismisser) {
    popupOverlayDismisser() = std::move(dismisser);
}

void PopupManager::setHomeBarMover(std::function<void(bool lift)> mover) { popupHomeBarMover() = std::move(mover); }

void PopupManager::setHomeItemLayer(std::function<Sprite*()> layer) { popupHomeItemLayer() = std::move(layer); }

bool PopupManager::moveHomeBar(bool lift) {
    if (!popupHomeBarMover()) {
        return false;
    }
    popupHomeBarMover()(lift);
    return true;
}

void PopupManager::setFloatingTextPosition(std::function<void(float& x, float& y)> position) {
    popupFloatingTextPosition() = std::move(position);
}

// Here the hints go first, then the popup is refreshed, then the home screen.
// refreshHomeAndTopPopup does the last two in reverse order and leaves the hints up. Both give the
// home refresher reason 0, while changes of the stack give 1.
void PopupManager::refreshTopPopup() {
    closeTooltipAndHint();
    if (Popup* top = getTopPopup()) {
        top->refresh();
    }
    if (popupHomeRefresher()) {
        popupHomeRefresher()(0);
    }
}

// Removes both at once with no closing step, so pointers returned by showTooltip and
// showTransientPopup are dead after this call.
void PopupManager::closeTooltipAndHint() {
    if (transient_ != nullptr) {
        transient_->removeFromParent();
        transient_.reset();
    }
    if (tooltip_ != nullptr) {
        tooltip_->removeFromParent();
        tooltip_.reset();
    }
}

void PopupManager::refreshHomeAndTopPopup() {
    if (popupHomeRefresher()) {
        popupHomeRefresher()(0);
    }
    if (Popup* top = getTopPopup()) {
        top->refresh();
    }
}

// A type 27 popup is returned only while a type 39 one is open as well; alone it gives null.
Popup* PopupManager::findListPopupPair() const {
    return findOpenPopupType39() != nullptr ? findOpenPopupType27() : nullptr;
}

void PopupManager::refreshPopupPages(Popup* popup, int reason) {
    auto* paged = queryPopupInterface<IPagedPopup>(popup);
    if (paged == nullptr) {
        return;
    }
    const int pages = paged->pageCount();
    for (int i = 0; i < pages; ++i) {
        paged->refreshPage(i, reason);
    }
}

// Only direct children of layers_ qualify: an object nested deeper, or one in frameLayer_, is left
// where it is.
bool PopupManager::removeFromOwnLayer(DisplayObject& object) {
    for (Sprite& layer : layers_) {
        if (object.getParent() == &layer) {
            return layer.removeChild(&object);
        }
    }
    return false;
}

bool deletePopupCachedPart(Popup& popup) {
    IPopupCachedPart* holder = queryPopupInterface<IPopupCachedPart>(&popup);
    std::unique_ptr<DisplayObject> part = holder != nullptr ? holder->releaseCachedPart() : nullptr;
    return part != nullptr; // deleted here
}

// At most one popup per kind is called. If `force` let two of a kind onto the stack,
// findPopupByType gives the lower one. An empty callback calls nothing and the result is 0.
int PopupManager::callForPopupTypes(const std::function<void(Popup&)>& callback) const {
    int called = 0;
    for (int kind : kBroadcastKinds) {
        if (Popup* popup = findPopupByType(kind); popup != nullptr && callback) {
            callback(*popup);
            ++called;
        }
    }
    return called;
}

// The result says whether such a popup is open, not whether the mode was set: a mode outside 0 to
// 2, or a popup without the mode interface, is left unchanged and the popup is still returned.
Popup* PopupManager::setPopupKind99Mode(int mode) {
    Popup* popup = findPopupByType(kModePopupKind);
    if (popup != nullptr && mode >= 0 && mode <= 2) {
        if (auto* holder = queryPopupInterface<IPopupModeHolder>(popup)) {
            holder->setPopupMode(mode);
        }
    }
    return popup;
}

int PopupManager::addFlyingItemToHome(int kind, int count, float x, float y, float spacing) {
    int placed = 0;
    if (count <= 0 || FlyingItem::findCounter(kind) == nullptr) {
        return 0; // no counter of the kind on the screen: nothing to fly to
    }
    Sprite* itemLayer = popupHomeItemLayer() ? popupHomeItemLayer()() : nullptr;
    if (itemLayer == nullptr) {
        return 0; // no home screen to draw them on
    }
    // The items need a rectangle to start from, so the point becomes a square of 2 by 2 around it.
    const QuadRect start{x - 1.0f, y - 1.0f, x + 1.0f, y + 1.0f};
    // Each item carries an amount of 1, and a count above kMaxFlyingToHome is cut to it. The items
    // leave one after another: with a spacing of 0.1 the delays are 0, 0.1, 0.2 and so on. An item
    // that could not be placed still uses up its turn but is not counted in the result.
    for (int i = 0; i < count && i < kMaxFlyingToHome; ++i) {
        auto item = std::make_unique<FlyingItem>(start, kind, 1, itemLayer, nullptr);
        if (!item->isPlaced()) {
            item->removeFromParent();
            continue;
        }
        item->setStartDelay(static_cast<float>(i) * spacing);
        flyingItems_.push_back(std::move(item));
        ++placed;
    }
    return placed;
}

int PopupManager::removeFlyingItems(int kind) {
    int removed = 0;
    // Runs backwards so that an erase only shifts items already looked at. A kind of -1 matches
    // all of them.
    for (size_t i = flyingItems_.size(); i-- > 0;) {
        if (kind == -1 || flyingItems_[i]->getKind() == kind) {
            flyingItems_[i]->removeFromParent();
            flyingItems_.erase(flyingItems_.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
        }
    }
    return removed;
}

// The hint is asked to close and stays until its own closing is done, unlike in
// closeTooltipAndHint, which deletes it. The tooltip and the home screen are not touched.
void PopupManager::refreshTopPopupOnly() {
    if (transient_ != nullptr) {
        transient_->setClosing();
    }
    if (Popup* top = getTopPopup()) {
        top->refresh();
    }
}

// There is one transient popup at a time: the old one is unlinked here and destroyed by the
// assignment. Passing null just removes the current one. The returned pointer is borrowed.
TransientPopup* PopupManager::showTransientPopup(std::unique_ptr<TransientPopup> popup) {
    if (transient_ != nullptr) {
        transient_->removeFromParent();
    }
    transient_ = std::move(popup);
    if (transient_ != nullptr) {
        layers_[kTextLayer].addChild(transient_.get());
    }
    return transient_.get();
}

// Only calls close and takes nothing off the stack itself; popups leave in update once they report
// finished.
void PopupManager::closeAll() {
    // The popups open when the sweep starts, bottom to top: a popup a close opens is not swept, and a
    // close that takes popups off the stack cuts the sweep short.
    const size_t count = stack_.size();
    for (size_t i = 0; i < count && i < stack_.size(); ++i) {
        if (!stack_[i]->isClosing() && !stack_[i]->isClosed()) {
            stack_[i]->close();
        }
    }
}

// Hands the popup to the caller, who then owns it; null means it was not on the stack. Visibility
// is worked out while the popup still stands there, excluded. Only after it is off the stack does
// a new top hear onUncovered, and the listeners come last.
std::unique_ptr<Popup> PopupManager::removePopup(Popup* popup) {
    const auto it = std::find_if(stack_.begin(), stack_.end(), [popup](const auto& entry) { return entry.get() == popup; });
    if (popup == nullptr || it == stack_.end()) {
        return nullptr;
    }
    const int kind = popup->getPopupKind();
    onPanelClosed(popup);
    const bool wasTop = it + 1 == stack_.end();
    std::unique_ptr<Popup> taken = std::move(*it);
    stack_.erase(it);
    taken->removeFromParent();
    if (wasTop) {
        if (Popup* top = getTopPopup()) {
            top->onUncovered();
        }
    }
    placeShade();
    notify(kind, stack_.empty() ? -1 : stack_.back()->getPopupKind());
    return taken;
}

// Has two forms. With a null replacement the old popup is removed, and the listeners are told
// before it leaves the stack. With a replacement the new popup takes the old one's stack position,
// child index and rounded position, and no listener is called. Either way the caller receives the
// old popup.
std::unique_ptr<Popup> PopupManager::replacePopup(Popup* old, std::unique_ptr<Popup> replacement) {
    const auto it = std::find_if(stack_.begin(), stack_.end(), [old](const auto& entry) { return entry.get() == old; });
    if (old == nullptr || it == stack_.end()) {
        return nullptr;
    }
    if (replacement == nullptr) {
        const int kind = old->getPopupKind();
        onPanelClosed(old);
        // The top once the old entry is gone, told while it is still there.
        const Popup* below = nullptr;
        for (auto entry = stack_.rbegin(); entry != stack_.rend() && below == nullptr; ++entry) {
            if (entry->get() != old) {
                below = entry->get();
            }
        }
        notify(kind, below == nullptr ? -1 : below->getPopupKind());
        // The search is repeated because a listener may have changed the stack, which would leave
        // the first iterator pointing nowhere.
        const auto again = std::find_if(stack_.begin(), stack_.end(), [old](const auto& entry) { return entry.get() == old; });
        if (again == stack_.end()) {
            return nullptr; // a listener took it away
        }
        std::unique_ptr<Popup> taken = std::move(*again);
        stack_.erase(again);
        taken->removeFromParent();
        placeShade();
        return taken;
    }
    Sprite& target = layers_[popupLayerOf(replacement->getPopupKind())];
    int index = -1;
    if (old->getParent() != nullptr) {
        // Read before the old popup is unlinked, since it has no index afterwards. The new kind
        // may belong to another layer with fewer children, so the index is checked against the
        // target and the popup is appended when it does not fit.
        index = old->getIndexInParent();
    }
    old->removeFromParent();
    replacement->setPosition(std::floor(old->getX()), std::floor(old->getY()));
    Popup* raw = replacement.get();
    if (index < 0 || index > target.getNumChildren() || !target.addChildAt(raw, index)) {
        target.addChild(raw);
    }
    std::unique_ptr<Popup> taken = std::move(*it);
    *it = std::move(replacement);
    bool covered = false;
    const Popup* top = applyVisibility(nullptr, covered);
    applyScreenLayer(top, covered);
    placeShade();
    return taken;
}

void PopupManager::addListener(IPopupListener* listener) {
    if (listener != nullptr && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

// The entry is blanked, not erased, because this may be called from inside notify, whose loop goes
// by index. Outside a notification the null stays until the next one clears it out.
void PopupManager::removeListener(IPopupListener* listener) {
    const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) {
        *it = nullptr; // compacted after the current notification
    }
}

// The size is read again each round, so a listener added by another one is called in the same
// pass. Nulls left by removeListener are skipped and erased once the loop is over.
void PopupManager::notify(int previousKind, int topKind) {
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i] != nullptr) {
            listeners_[i]->onPopupStackChanged(previousKind, topKind);
        }
    }
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), nullptr), listeners_.end());
}

// One frame of everything the manager owns. Popups run first because they decide the shade's two
// flags, which are applied further down; the tooltip, hint, frame widgets, texts and flying items
// follow and see a stack already cleared of finished popups.
void PopupManager::update(float dt) {
    if (updating_) {
        return; // a popup's update asked for the manager's: once per frame
    }
    updating_ = true;
    // From the top of the stack down, each popup that stood when the pass began once: popups shown or put
    // in place during the pass wait for the next frame, and one taken off the stack during the pass (by an
    // update above it) is passed over. The order is taken first, so an update that takes a lower popup
    // off and shifts the stack neither runs a popup twice nor skips one. A popup that is finished after its
    // update leaves the stack at once (the listeners are told before the popups below it run theirs). The
    // top popup says whether the shade lets touches through; any modal popup makes it dim.
    bool inputOpen = true;
    bool dim = false;
    bool removed = false;
    passOrder_.clear();
    for (size_t i = stack_.size(); i-- > 0;) {
        passOrder_.push_back(stack_[i].get());
    }
    // Finds a popup by address and gives stack_.size() when it is gone. The pointer is compared
    // and not followed, because a popup taken off during the pass may already be deleted.
    const auto indexOf = [this](const Popup* popup) {
        for (size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i].get() == popup) {
                return i;
            }
        }
        return stack_.size();
    };
    for (size_t k = 0; k < passOrder_.size(); ++k) {
        Popup* popup = passOrder_[k];
        if (indexOf(popup) == stack_.size()) {
            continue; // taken off the stack during the pass
        }
        // Index 0 is the popup that was on top when the pass began. Nothing has run yet, so it is
        // still on the stack.
        if (k == 0) {
            inputOpen = popup->closesOnOutsideTap();
        }
        dim = dim || popup->isModal();
        popup->runUpdate(dt);
        // Looked up again because the update may have removed this popup or shifted its place; the
        // index from before the call cannot be used.
        const size_t i = indexOf(popup);
        if (i < stack_.size() && popup->isFinished()) {
            removeAt(i);
            removed = true;
        }
    }
    passOrder_.clear();
    updating_ = false;
    // Catches popups that another popup's update finished after their own turn. The flag carries
    // over removals already made above, so visibility is recomputed for those too.
    removeFinished(removed);
    if (tooltip_ != nullptr) {
        tooltip_->update(dt);
        if (tooltip_->isClosed()) {
            tooltip_->removeFromParent();
            tooltip_.reset();
        }
    }
    if (transient_ != nullptr) {
        // A transient popup whose time ran out gives way to a refresh of the top popup; else it runs.
        if (transient_->remainingTime() < 0.0f) {
            // This deletes the hint through closeTooltipAndHint, so transient_ is null afterwards,
            // and an open tooltip goes with it.
            refreshTopPopup();
        } else {
            transient_->update(dt);
        }
    }
    // The per-frame layer's widgets; one that an update takes out is passed over, one put in waits.
    std::vector<DisplayObject*> frameChildren;
    frameChildren.reserve(static_cast<size_t>(frameLayer_.getNumChildren()));
    for (int i = 0; i < frameLayer_.getNumChildren(); ++i) {
        frameChildren.push_back(frameLayer_.getChildAt(i));
    }
    for (DisplayObject* child : frameChildren) {
        if (child->getParent() == &frameLayer_ && child->isClipWidget()) {
            // The cast relies on the isClipWidget test just above; a clip widget that is not
            // scalable gives null and is not updated.
            if (ScalableWidget* widget = static_cast<ClipWidget*>(child)->asScalableWidget()) {
                widget->update(dt);
            }
        }
    }
    // With an empty stack `dim` is still false, so the shade hides on the frame the last modal
    // popup leaves.
    updateShade(dim, inputOpen, dt);
    updateFloatingTexts(dt);
    if (connectionIndicatorTime_ > 0.0f) {
        connectionIndicatorTime_ = std::max(connectionIndicatorTime_ - dt, 0.0f);
        if (connectionIndicatorTime_ <= 0.0f && connectionIndicator_ != nullptr) {
            connectionIndicator_->setVisible(false);
        }
    }
    // The last first; a hidden item waits; one that finished goes.
    for (size_t i = flyingItems_.size(); i-- > 0;) {
        // The bound is tested again because an item's update may remove other items and shorten
        // the vector. The order of the tests matters: a hidden item is not updated at all, so its
        // time stands still.
        if (i < flyingItems_.size() && flyingItems_[i]->isVisible() && !flyingItems_[i]->update(dt)) {
            flyingItems_[i]->removeFromParent();
            flyingItems_.erase(flyingItems_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (centre_->isVisible()) {
        centreTime_ += dt;
        if (centreTime_ >= kCentreSeconds) {
            centre_->setVisible(false);
        }
    }
}

// The popup is moved out and the slot erased first, so onUncovered and the listeners see the stack
// without it while the object itself is still alive. Visibility and the shade are left to
// removeFinished, which lets several removals share one recomputation.
void PopupManager::removeAt(size_t i) {
    std::unique_ptr<Popup> done = std::move(stack_[i]);
    const bool wasTop = i + 1 == stack_.size();
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(i));
    done->removeFromParent();
    const int closedKind = done->getPopupKind();
    if (wasTop) {
        if (Popup* top = getTopPopup()) {
            top->onUncovered();
        }
    }
    // The listeners hear of it before it is deleted.
    notify(closedKind, stack_.empty() ? -1 : stack_.back()->getPopupKind());
    done.reset();
}

void PopupManager::removeFinished(bool removed) {
    for (size_t i = stack_.size(); i-- > 0;) {
        // The calls made by removeAt can shorten the stack further, so the index is checked before
        // it is used.
        if (i >= stack_.size() || !stack_[i]->isFinished()) {
            continue;
        }
        removeAt(i);
        removed = true;
    }
    if (removed) {
        // The rule of every change of the stack: what a popup destroyed without closing covered shows
        // again, and a closed one leaves the popups as its close left them.
        bool covered = false;
        const Popup* top = applyVisibility(nullptr, covered);
        applyScreenLayer(top, covered);
    }
    placeShade();
}

// Two passes, so a text already up is found before a free slot is taken. With slot 0 free and slot
// 1 showing "Saved", another "Saved" gets slot 1 and restarts there instead of appearing twice.
// Null means that all slots hold other texts.
FloatingTextSlot* PopupManager::findFloatingTextSlot(const String& text) {
    for (FloatingTextSlot& slot : floating_) {
        if (slot.clip != nullptr && slot.clip->getText().view() == text.view()) {
            return &slot;
        }
    }
    for (FloatingTextSlot& slot : floating_) {
        if (slot.clip == nullptr) {
            return &slot;
        }
    }
    return nullptr;
}

void PopupManager::showFloatingTextAt(float x, float y, const String& text, uint32_t argb, float delay) {
    FloatingTextSlot* slot = findFloatingTextSlot(text);
    if (slot == nullptr) {
        // Six other texts are up: this one is dropped, and said so.
        reportError(String::format("floating text '%s' dropped: all %d slots are in use", text.c_str(),
                                   static_cast<int>(floating_.size())));
        return;
    }
    slot->delay = delay;
    if (slot->clip == nullptr) {
        slot->clip = std::make_unique<FloatingText>();
        // liveFloating_ counts the slots that hold a clip, so it has to change wherever a clip is
        // made or dropped.
        ++liveFloating_;
    }
    FloatingText& clip = *slot->clip;
    clip.setText(text, argb);
    clip.setOrigin(x, y);
    layers_[kTextLayer].addChild(&clip); // a reused clip moves to the top
    if (delay > 0.0f) {
        // A delayed text waits hidden and stopped; updateFloatingTexts shows and plays it when the
        // delay runs out. A reused clip that was already playing is stopped here too.
        clip.stop();
        clip.setVisible(false);
    } else {
        clip.setVisible(true);
        clip.play();
    }
}

void PopupManager::showFloatingText(const String& text, uint32_t argb, float delay) {
    float x = 0, y = 0;
    if (const auto& position = popupFloatingTextPosition()) {
        position(x, y);
    } else {
        float w = 0, h = 0;
        usableScreen(w, h);
        x = std::floor(w * 0.5f);
        // Without a position hook the text starts centred at three tenths of the height: on a 1024
        // by 576 screen that is (512, 172), as 172.8 is rounded down.
        y = std::floor(h * 0.3f);
    }
    showFloatingTextAt(x, y, text, argb, delay);
}

void PopupManager::showFloatingTextCentred(const String& text, uint32_t argb, float delay) {
    float w = 0, h = 0;
    usableScreen(w, h);
    showFloatingTextAt(w * 0.5f, h * 0.5f, text, argb, delay); // the exact centre, not rounded
}

void PopupManager::showLocalizedMessage(const String& key) {
    const String* text = localize(key);
    // A key without a text is shown as it is, so the message still appears.
    showFloatingTextCentred(text != nullptr ? *text : key, kWhite, 0.0f);
}

// The returned pointer is borrowed: it is valid until the item finishes in update or
// removeFlyingItems takes it. Null means the item could not be placed. An item added hidden does
// not move, because update passes over invisible items, so the caller has to show it to start it.
FlyingItem* PopupManager::addFlyingItem(DisplayObject* source, int kind, int amount, bool hidden,
                                        DisplayObject* target, float dx, float dy, float delay) {
    auto item = std::make_unique<FlyingItem>(source, kind, amount, &layer(kLayerCount - 1), target);
    if (!item->isPlaced()) {
        item->removeFromParent();
        return nullptr;
    }
    item->moveBy(dx, dy);
    item->setDelay(delay);
    item->setVisible(!hidden);
    flyingItems_.push_back(std::move(item));
    return flyingItems_.back().get();
}

// Works like addFlyingItem, but starts from a rectangle in stage coordinates, for a start that has
// no object of its own, and passes a data row on to the item.
FlyingItem* PopupManager::addFlyingItemAt(const QuadRect& startStageRect, int kind, int amount, bool hidden,
                                          DisplayObject* target, const GameData* dataRow, float dx, float dy,
                                          float delay) {
    auto item = std::make_unique<FlyingItem>(startStageRect, kind, amount, &layer(kLayerCount - 1), target, dataRow);
    if (!item->isPlaced()) {
        item->removeFromParent();
        return nullptr;
    }
    item->moveBy(dx, dy);
    item->setDelay(delay);
    item->setVisible(!hidden);
    flyingItems_.push_back(std::move(item));
    return flyingItems_.back().get();
}

// Sums what is still on its way: finished items are left out even if they are still in the list,
// and kAnyFlyingCategory matches every category.
int PopupManager::getFlyingAmount(int category) const {
    int amount = 0;
    for (size_t i = flyingItems_.size(); i-- > 0;) {
        const FlyingItem& item = *flyingItems_[i];
        if (!item.isFinished() && (category == kAnyFlyingCategory || item.getCategory() == category)) {
            amount += item.pendingCount();
        }
    }
    return amount;
}

int PopupManager::getFlyingAmountOfKind(int kind, int category) const {
    int amount = 0;
    for (size_t i = flyingItems_.size(); i-- > 0;) {
        const FlyingItem& item = *flyingItems_[i];
        if (item.getKind() == kind && !item.isFinished() &&
            (category == kAnyFlyingCategory || item.getCategory() == category)) {
            amount += item.pendingCount();
        }
    }
    return amount;
}

void PopupManager::updateFloatingTexts(float dt) {
    for (FloatingTextSlot& slot : floating_) {
        if (slot.clip == nullptr) {
            continue;
        }
        // Time left over when the delay ends is not carried on: with a delay of 0.1 and a step of
        // 0.25 the text starts from time 0 on this frame and first moves on the next.
        if (slot.delay > 0.0f) {
            slot.delay -= dt;
            if (slot.delay <= 0.0f) {
                slot.clip->setVisible(true);
                slot.clip->play();
            }
            continue;
        }
        slot.clip->advance(dt);
        if (!slot.clip->isPlaying()) {
            slot.clip->removeFromParent();
            // Dropping the clip is what frees the slot for another text.
            slot.clip.reset();
            --liveFloating_;
        }
    }
}

void PopupManager::showCentreMessage(const String& text) {
    float w = 0, h = 0;
    usableScreen(w, h);
    centre_->setText(text);
    // Ten characters or fewer stay on one line; from eleven on the field may wrap.
    // measureCentreMessage uses the same limit so that it sets the field up the same way.
    centre_->setMultiline(text.getCharacterCount() > 10);
    centre_->setPosition(std::floor(w * 0.5f), std::floor(h * 0.5f));
    centre_->setVisible(true);
    // A new message restarts the two seconds even if the last one is still up.
    centreTime_ = 0.0f;
}

// Measures with the centre field itself, so its text is replaced, also when a message is showing.
// Neither visibility nor time is changed. Without a font the width is 0.
float PopupManager::measureCentreMessage(const String& text) {
    centre_->setText(text);
    centre_->setMultiline(text.getCharacterCount() > 10);
    Font* font = centre_->getFont();
    return font != nullptr ? static_cast<float>(font->measureTextWidth(text)) : 0.0f;
}

// The refresh must come first: it deletes the current tooltip and hint, and would delete the new
// bubble if that were stored before it. A null bubble therefore still clears what was up.
TooltipBubble* PopupManager::showTooltip(std::unique_ptr<TooltipBubble> bubble, int side, float x, float y) {
    refreshTopPopup();
    if (bubble == nullptr) {
        return nullptr;
    }
    tooltip_ = std::move(bubble);
    tooltip_->setSide(side);
    tooltip_->setAnchor(x, y);
    layers_[kTextLayer].addChild(tooltip_.get());
    return tooltip_.get();
}

// The manager owns the overlay from here on; the returned pointer is borrowed and ends with
// removeOverlay or with the manager.
DisplayObject* PopupManager::addOverlay(std::unique_ptr<DisplayObject> overlay) {
    if (overlay == nullptr) {
        return nullptr;
    }
    DisplayObject* shown = overlay.get();
    layers_[kLayerCount - 1].addChild(shown);
    overlays_.push_back(std::move(overlay));
    return shown;
}

// Ties an overlay to an object by address, so that objectGone can remove it later. One object may
// have several followers, each with its own entry.
void PopupManager::watchObject(const void* object, DisplayObject* follower) {
    if (object != nullptr && follower != nullptr) {
        watched_.emplace_back(object, follower);
    }
}

// Removes every follower of the object and says whether there was one. The search starts over each
// round because removeOverlay erases from watched_ as well, which makes iterators into it invalid.
bool PopupManager::objectGone(const void* object) {
    bool found = false;
    for (;;) {
        auto it = std::find_if(watched_.begin(), watched_.end(), [object](const auto& entry) { return entry.first == object; });
        if (object == nullptr || it == watched_.end()) {
            return found;
        }
        // Taken out of the entry before the entry is erased on the next line.
        DisplayObject* follower = it->second;
        removeWatchedObject(watched_, object);
        removeOverlay(follower);
        found = true;
    }
}

// The watch entries go before the overlay is deleted, so none is left with a dangling follower.
// The loop returns right after the erase because `it` is no longer valid. An object that is not an
// overlay changes nothing.
bool PopupManager::removeOverlay(DisplayObject* overlay) {
    for (auto it = overlays_.begin(); it != overlays_.end(); ++it) {
        if (it->get() == overlay) {
            // What followed an object no longer does.
            watched_.erase(std::remove_if(watched_.begin(), watched_.end(),
                                          [overlay](const auto& entry) { return entry.second == overlay; }),
                           watched_.end());
            overlay->removeFromParent();
            overlays_.erase(it);
            return true;
        }
    }
    return false;
}

// The open paged popup is closed first because showPopup refuses a kind that is already open; one
// that is closing no longer counts. A popup of another kind or without the page interface is
// refused before that, so the open one is not lost for nothing.
bool PopupManager::openPagedPopup(std::unique_ptr<Popup> popup) {
    if (popup == nullptr || popup->getPopupKind() != kPagedPopupKind || queryPopupInterface<IPagedPopup>(popup.get()) == nullptr) {
        return false;
    }
    closePopupType4();
    return showPopup(std::move(popup), true);
}

// The page's ownership passes in here: if no paged popup is open, the page is destroyed on return.
bool PopupManager::pushPagedPopupPage(std::unique_ptr<DisplayObject> page) {
    auto* paged = queryPopupInterface<IPagedPopup>(findOpenPopupType4());
    return paged != nullptr && page != nullptr && paged->pushPage(std::move(page));
}

// True means a paged popup was open and was told to go back; what goBack did with its pages is not
// reported.
bool PopupManager::closeTopPage() {
    auto* paged = queryPopupInterface<IPagedPopup>(findOpenPopupType4());
    if (paged == nullptr) {
        return false;
    }
    paged->goBack();
    return true;
}

} // namespace ql
