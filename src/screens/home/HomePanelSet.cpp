/*
 * Keeps one set of panel buttons and shows it in one of two bubbles, upper or lower, next to an
 * anchor object. The opening methods go through openFrame, which hides the other bubble, moves the
 * shared container into the chosen one and stacks the visible panels; the bubble is placed after
 * that. target_, second_ and third_ record what the set is open for and let a repeated request be
 * recognised. updateTransition scales the bubble in and out: close only marks the set closed and
 * leaves the hiding to it, while closeNow hides at once.
 */
#include "screens/home/HomePanelSet.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "core/Easing.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/rows/DataTable09.h"
#include "render/BatchRenderer.h"
#include "screens/SampleScreenClips.h"
#include "ui/Button.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The slot of a panel id; -1 outside 8000..8028.
int homePanelSlot(int id) {
    // Subtracted in 64 bits so that an id near the lowest int cannot overflow before the range
    // check.
    const int64_t index = static_cast<int64_t>(id) - HomePanelSet::kFirstId;
    return index >= 0 && index < HomePanelSet::kSlotCount ? static_cast<int>(index) : -1;
}

// Ids 8001 + i with bit i set have an export of their own.
constexpr uint32_t kOwnExportMask = 131111067u;
// Entry i belongs to id 8001 + i and must be non-null wherever bit i of the mask is set. Bit 3 is
// set and gives 8004 its own export; bit 2 is clear, so 8003 has null here and takes the common
// one.
constexpr const char* kOwnExports[27] = {
    "panel_8001", "panel_8002", nullptr,      "panel_8004", "panel_8005", nullptr,      nullptr,
    "panel_8008", nullptr,      nullptr,      nullptr,      "panel_8012", "panel_8013", nullptr,
    nullptr,      "panel_8016", nullptr,      nullptr,      nullptr,      nullptr,      "panel_8021",
    nullptr,      "panel_8023", "panel_8024", "panel_8025", "panel_8026", "panel_8027"};
constexpr const char kPairExport[] = "panel_pair"; // 8017 and 8018
constexpr const char kCommonExport[] = "panel_common";
constexpr const char kOwnIdNotice[] = "home.panel.own_player";

} // namespace

PanelBubble::PanelBubble(bool upper) : upper_(upper) {
    registerSampleScreenClips();
    setClip(instantiatePanelPart(String(sample_clips::kHomePanelsFile),
                                 String(upper ? sample_clips::kUpperBubbleExport : sample_clips::kLowerBubbleExport)));
    if (MovieClip* clip = getClip()) {
        background_ = clip->getChildByName(sample_clips::kBubbleBackground);
        text_ = clip->findTextField(sample_clips::kBubbleText);
        arrow_ = clip->findMovieClip(sample_clips::kBubbleArrow);
        const float textHeight = text_ != nullptr ? text_->getBoxHeight() : 0.0f;
        width_ = clip->getWidth() - textHeight;
        if (background_ != nullptr && text_ != nullptr) {
            const float stretched = getHeight() - textHeight;
            // A text box as tall as the bubble, or taller, leaves the background at its designed
            // height instead of giving it a zero or negative one.
            if (stretched > 0.0f) {
                background_->setHeight(stretched);
            }
        }
    }
    // Starts hidden; openFrame shows it when the set opens.
    setVisible(false);
}

PanelBubble::~PanelBubble() {
    background_ = nullptr;
    text_ = nullptr;
    arrow_ = nullptr;
    width_ = 0.0f;
}

// The background is measured first because stackPanels resizes it to fit the panels; the bubble's
// own height is only the fallback.
float PanelBubble::bubbleHeight() const {
    return background_ != nullptr ? background_->getHeight() : getHeight();
}

// lift is how far the bubble was moved, zero or negative for up. The arrow goes down by the same
// amount so that it keeps pointing at the target: a bubble raised by 40 gets its arrow at y 40,
// unless the bottom margin stops it earlier.
void PanelBubble::placeArrow(float lift) {
    if (arrow_ != nullptr) {
        // Within the bubble: a column shorter than the margin keeps it at the top.
        arrow_->setPosition(arrow_->getX(),
                            std::max(0.0f, std::min(bubbleHeight() - HomePanelSet::kArrowMargin, -lift)));
        arrow_->setVisible(true);
    }
}

void PanelBubble::placeAtTarget(DisplayObject& target, bool useX, float xOffset) {
    const QuadRect bounds = target.getStageBounds();
    const float cx = (bounds.left + bounds.right) * 0.5f;
    const float cy = (bounds.top + bounds.bottom) * 0.5f;
    // The bubble's position is set in its parent's space.
    float localX = cx;
    float localY = cy;
    if (const Sprite* holder = getParent()) {
        holder->globalToLocal(cx, cy, localX, localY);
    }
    if (arrow_ != nullptr) {
        arrow_->setVisible(false);
    }
    float usableWidth = 0.0f;
    float usableHeight = 0.0f;
    PopupManager::usableScreen(usableWidth, usableHeight);
    // Moves the bubble up just enough to end at the usable height plus the margin, and never down.
    // Taking the margin as 20, a usable height of 600, a target centre at 500 and a bubble 200
    // high give 600 - 680, a lift of -80.
    const float lift = std::min(0.0f, usableHeight - (cy + bubbleHeight() - HomePanelSet::kBottomMargin));
    // Without useX the bubble keeps its own x and follows the target only vertically; xOffset is
    // then ignored.
    setPosition(useX ? localX + xOffset : getX(), localY + lift);
    placeArrow(lift);
}

float HomePanelSet::bubbleHeight(const ScalableWidget& frame) {
    DisplayObject* bg = frame.getChildByName(sample_clips::kBubbleBackground);
    return bg != nullptr ? bg->getHeight() : frame.getHeight();
}

// The bubbles are handed to the parent as plain pointers while the set keeps owning them. The
// container gets no parent yet; it enters a bubble's clip on the first openFrame.
HomePanelSet::HomePanelSet(IButtonListener* listener, Sprite* parent) : listener_(listener), parent_(parent) {
    upper_ = std::make_unique<PanelBubble>(true);
    lower_ = std::make_unique<PanelBubble>(false);
    for (PanelBubble* frame : {upper_.get(), lower_.get()}) {
        if (parent_ != nullptr) {
            parent_->addChild(frame);
        }
    }
    container_.setInteractive(true);
    panels_.reserve(kSlotCount);
}

HomePanelSet::~HomePanelSet() {
    // The panels go from the last added to the first.
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
        container_.removeChild(it->get());
        it->reset();
    }
    panels_.clear();
    texts_ = {};
    // The container and the bubbles belong to this set, so they leave the display tree before they
    // are destroyed; otherwise their parents could be left with dangling pointers.
    if (Sprite* holder = container_.getParent()) {
        holder->removeChild(&container_);
    }
    for (PanelBubble* frame : {upper_.get(), lower_.get()}) {
        if (frame != nullptr && frame->getParent() != nullptr) {
            frame->getParent()->removeChild(frame);
        }
    }
}

bool HomePanelSet::settingPanelAllowed() { return !isTable9FlagClear(Table09Setting::SettingPanelShown); }

const char* HomePanelSet::panelExport(int id) {
    const int64_t i = static_cast<int64_t>(id) - 8001;
    // The range check has to come before the shift, since shifting by a negative count or by 32
    // and more is undefined. Id 8017 gives i = 16, whose bit is clear, and falls through to the
    // pair export; id 8000 gives -1 and gets the common one.
    if (i >= 0 && i < 27 && (kOwnExportMask >> i & 1u) != 0) {
        return kOwnExports[i];
    }
    return id == 8017 || id == 8018 ? kPairExport : kCommonExport;
}

// Returns null only for an id outside the slot range, which is why addPanel can use the result
// unchecked after its own check.
std::unique_ptr<GameButton> HomePanelSet::createPanelButton(int id) {
    if (homePanelSlot(id) < 0) {
        return nullptr;
    }
    registerSampleScreenClips();
    auto panel = std::make_unique<GameButton>();
    panel->setup(instantiatePanelPart(String(sample_clips::kHomePanelsFile), String(panelExport(id))), true);
    return panel;
}

GameButton* HomePanelSet::addPanel(int id, const String* title) {
    const int index = homePanelSlot(id);
    if (index < 0) {
        return nullptr;
    }
    // A second request for the same id reports the error and returns the existing panel, with its
    // title unchanged.
    if (slots_[static_cast<size_t>(index)] != nullptr) {
        reportError(String::format("the home panel set has panel %d already", id).c_str(), false);
        return slots_[static_cast<size_t>(index)];
    }
    std::unique_ptr<GameButton> panel = createPanelButton(id);
    panel->setListener(listener_);
    panel->setIntTag(kPanelTag);
    const String key = String::format("home.panel.%d", id);
    // Without a title the label is the localized text for the id, such as home.panel.8004, and the
    // key itself if there is no such text.
    panel->setLabel(title != nullptr ? *title : localizedTextOr(key.c_str(), key.c_str()), true);
    panel->setVisible(id != kSettingPanel || settingPanelAllowed());
    // The container only displays the panel, slots_ finds it by id and panels_ owns it. The order
    // in panels_ is also the stacking order from top to bottom, so the order of addPanel calls
    // sets the layout.
    container_.addChild(panel.get());
    slots_[static_cast<size_t>(index)] = panel.get();
    panels_.push_back(std::move(panel));
    return slots_[static_cast<size_t>(index)];
}

GameButton* HomePanelSet::getPanel(int id) const {
    const int index = homePanelSlot(id);
    return index >= 0 ? slots_[static_cast<size_t>(index)] : nullptr;
}

// A panel that was never added answers false, so false does not prove that the panel exists;
// getPanel tells that.
bool HomePanelSet::isSlotUnavailable(int id) const {
    const GameButton* panel = getPanel(id);
    if (panel == nullptr) {
        return false;
    }
    if ((panel->getFlags() & RenderFlag::kDisabled) != 0 || panel->getState() == Button::kDisabled) {
        return true;
    }
    const MovieClip* clip = panel->clip();
    // For this one panel, a clip past its first frame also counts as unavailable, even while the
    // button is enabled.
    return id == kFramedPanel && clip != nullptr && clip->getCurrentFrame() > 0;
}

void HomePanelSet::setFrameShown(PanelBubble* frame, bool shown) {
    if (frame == nullptr || frame->isVisible() == shown) {
        return;
    }
    // Showing or hiding a frame shows or hides everything in it; the panels keep their own visibility
    // (a panel an owner hid stays hidden when the frame shows again).
    std::array<bool, kSlotCount> own{};
    const size_t count = std::min(panels_.size(), own.size());
    for (size_t i = 0; i < count; ++i) {
        own[i] = panels_[i]->isVisible();
    }
    const bool containerShown = container_.isVisible();
    frame->setVisible(shown);
    // The qualified call restores the container's own visibility without going through an
    // override; the panels get theirs back one by one below.
    container_.DisplayObject::setVisible(containerShown);
    for (size_t i = 0; i < count; ++i) {
        panels_[i]->setVisible(own[i]);
    }
}

// The old bubble is hidden while it may still hold the container, then the container moves over.
// progress_ is left alone, so a bubble switched while fully open appears at full size; a caller
// that wants it to grow again resets progress_ itself.
PanelBubble* HomePanelSet::openFrame(bool upper) {
    PanelBubble* shown = upper ? upper_.get() : lower_.get();
    setFrameShown(upper ? lower_.get() : upper_.get(), false);
    setFrameShown(shown, true);
    shown->setScale(1.0f);
    open_ = true;
    if (MovieClip* clip = shown->getClip()) {
        clip->addChild(&container_); // leaves the other frame
        container_.setPosition(0.0f, 0.0f);
    }
    // Has to follow addChild, because stackPanels finds its bubble through the container's parent.
    stackPanels();
    return shown;
}

bool HomePanelSet::showForPlayer(const LongId& player, const LongId& second, DisplayObject& anchor,
                                 bool closeOverlays, bool upper) {
    // Copied before the home screen refresh, so the comparison below uses what was shown when the
    // call came in, even if the refresh closes the set.
    const std::optional<LongId> shown = second_;
    if (closeOverlays) {
        if (HomeMode* home = runningHomeMode()) {
            home->refreshHomeScreen(0, parent_);
        }
    }
    if (isCurrentPlayerId(player)) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(localizedTextOr(kOwnIdNotice, "That is you"));
        }
        return false;
    }
    // Asking again for the same second id opens nothing. If the refresh above closed the set, it
    // stays closed, so the repeated request works as a toggle.
    if (shown && *shown == second) {
        return false;
    }
    PanelBubble* frame = openFrame(upper);
    target_ = player;
    second_ = second;
    third_.reset();
    frame->placeAtTarget(anchor, false, 0.0f);
    return true;
}

bool HomePanelSet::openAt(const LongId& target, DisplayObject& anchor, bool upper) {
    if (open_ && target_ && *target_ == target) {
        return false;
    }
    PanelBubble* frame = openFrame(upper);
    target_ = target;
    second_.reset();
    third_.reset();
    const QuadRect bounds = anchor.getStageBounds();
    // Shifts by half the anchor's width, to the right for the upper bubble and to the left for the
    // lower: an anchor 80 wide gives 40 or -40.
    frame->placeAtTarget(anchor, true, (upper ? 0.5f : -0.5f) * (bounds.right - bounds.left));
    return true;
}

bool HomePanelSet::openForTarget(const LongId& target, const LongId* second, const String& text,
                                 DisplayObject& anchor, bool showRelation, bool toggle, bool placement, float offset,
                                 int checks, const String& selfText, const String& text2) {
    // Both ids are copied before the refresh below, which may clear them. The texts are stored
    // even when the call ends up opening nothing.
    const std::optional<LongId> shownTarget = target_;
    const std::optional<LongId> shownSecond = second_;
    texts_[0] = text;
    texts_[1] = text2;
    if (toggle) {
        if (HomeMode* home = runningHomeMode()) {
            home->refreshHomeScreen(0, parent_);
        }
    }
    // Checked after the refresh, so a zero target with toggle set still refreshes the home screen
    // and then opens nothing.
    if (target.isZero()) {
        return false;
    }
    if ((checks & kSelfCheck) != 0 && isCurrentPlayerId(target)) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(!selfText.isEmpty() ? selfText : localizedTextOr(kOwnIdNotice, "That is you"));
        }
        return false;
    }
    // A given second id is the only thing compared; the target counts only when there is none. The
    // same target with a different second id therefore opens anew.
    const bool sameTarget = second == nullptr && shownTarget && *shownTarget == target;
    const bool sameSecond = second != nullptr && shownSecond && *shownSecond == *second;
    if (open_ && (sameTarget || sameSecond)) {
        if (toggle) {
            close();
        }
        return false;
    }
    const QuadRect bounds = anchor.getStageBounds();
    const float centre = bounds.left + (bounds.right - bounds.left) * 0.5f;
    // The upper bubble's width stands in for both, as the side is not chosen yet.
    const float width = upper_->getWidth();
    bool upper = false;
    if ((checks & kSideByRightEdge) != 0) {
        float usableWidth = 0.0f;
        float usableHeight = 0.0f;
        PopupManager::usableScreen(usableWidth, usableHeight);
        // Upper is taken when the bubble fits to the right of the anchor's centre: centre 500 and
        // width 300 fit in 900 but not in 700.
        upper = centre + width <= usableWidth;
    } else {
        // By default lower is preferred, and upper is taken only when the left side lacks room:
        // centre 200 with width 300 gives -100 and picks upper.
        upper = centre - width < 0.0f;
    }
    PanelBubble* frame = openFrame(upper);
    // Restarts the growth from nothing, even when the set was already open for another target.
    progress_ = 0.0f;
    target_ = target;
    if (second != nullptr) {
        second_ = *second;
    } else {
        second_.reset();
    }
    third_.reset();
    // Showing or hiding this panel changes the height of the stack, so the panels are stacked
    // again before placeAtTarget measures the bubble. target_ is already set by now, as
    // refreshTargetButton reads it.
    if (GameButton* relation = getPanel(8004)) {
        relation->setVisible(showRelation);
        if (showRelation) {
            refreshTargetButton();
        }
        stackPanels();
    }
    frame->placeAtTarget(anchor, placement, offset);
    return true;
}

bool HomePanelSet::showForEntry(const LongId& entry, DisplayObject& anchor, bool closeOverlays, bool upper, float x,
                                float y) {
    // Taken before the popup refresh for the same reason as in showForPlayer, but here the target
    // is what identifies a repeated request.
    const std::optional<LongId> shown = target_;
    if (closeOverlays && runningHomeMode() != nullptr) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->refreshTopPopup();
        }
    }
    if (shown && *shown == entry) {
        return false;
    }
    PanelBubble* frame = openFrame(upper);
    target_ = entry;
    second_.reset();
    third_.reset();
    refreshTargetButton();
    // No bounds to keep inside: the frame goes at y and its arrow stays at the top.
    const QuadRect bounds = anchor.getStageBounds();
    frame->setPosition(x + (upper ? 0.5f : -0.5f) * (bounds.right - bounds.left), y);
    frame->placeArrow(0.0f);
    return true;
}

// Leaves the bubble visible so that updateTransition can shrink it. Clearing the ids at once lets
// the same target be opened again while the bubble is still closing.
void HomePanelSet::close() {
    target_.reset();
    second_.reset();
    third_.reset();
    open_ = false;
}

void HomePanelSet::closeNow() {
    close();
    setFrameShown(lower_.get(), false);
    setFrameShown(upper_.get(), false);
    // The next opening then grows from zero instead of starting at the old size.
    progress_ = 0.0f;
}

bool HomePanelSet::isOpen() const {
    return open_ && ((lower_ != nullptr && lower_->isVisible()) || (upper_ != nullptr && upper_->isVisible()));
}

PanelBubble* HomePanelSet::frameHoldingPanels() const {
    const Sprite* holder = container_.getParent();
    for (PanelBubble* frame : {upper_.get(), lower_.get()}) {
        // The container's parent is a bubble's clip, not the bubble itself, hence the comparison
        // with getClip. Before the first openFrame there is no parent and the result is null.
        if (frame != nullptr && holder != nullptr && frame->getClip() == holder) {
            return frame;
        }
    }
    return nullptr;
}

void HomePanelSet::stackPanels() {
    PanelBubble* frame = frameHoldingPanels();
    TextField* anchor = frame != nullptr ? frame->textField() : nullptr;
    // The anchor's box in the container's space (the container stands unscaled in the frame's clip).
    float centreX = 0.0f;
    float top = 0.0f;
    if (anchor != nullptr) {
        const QuadRect box = anchor->getBounds();
        centreX = (box.left + box.right) * 0.5f - container_.getX();
        top = box.top - container_.getY();
    }
    float stacked = 0.0f;
    for (const std::unique_ptr<GameButton>& panel : panels_) {
        // Hidden panels take no space, so whoever changes a panel's visibility while the set is
        // open has to stack again.
        if (!panel->isVisible()) {
            continue;
        }
        const QuadRect box = panel->getBounds();
        // Moves each panel by the gap between its bounds and its place, which works wherever its
        // origin lies. With x 10, bounds from 0 to 40 and centreX 50, the new x is 10 + 50 - 20 =
        // 40, and the bounds become 30 to 70, centred on 50.
        panel->setPosition(panel->getX() + centreX - (box.left + box.right) * 0.5f,
                           panel->getY() + top + stacked - box.top);
        stacked += panel->getHeight();
    }
    // A non-null anchor implies a non-null frame, so the frame needs no check of its own. The
    // height set here is what bubbleHeight reports to the placement.
    if (anchor != nullptr && frame->background() != nullptr) {
        frame->background()->setHeight(stacked + kStackMargin);
    }
}

void HomePanelSet::showPointerFlag(bool flag) {
    if (!isOpen()) {
        return;
    }
    // isOpen has confirmed that one of the bubbles is visible, so when it is not the upper one,
    // lower_ is present and visible.
    PanelBubble* shown = upper_ != nullptr && upper_->isVisible() ? upper_.get() : lower_.get();
    if (MovieClip* arrow = shown->arrow()) {
        arrow->gotoAndStop(flag ? 0 : 1);
    }
}

void HomePanelSet::updateTransition(float dt) {
    const float step = dt > 0.0f ? kTransitionRate * dt : 0.0f; // a NaN or negative frame time moves nothing
    if (open_) {
        progress_ = std::min(1.0f, progress_ + step);
    } else {
        progress_ -= step;
        // The bubbles are hidden only once progress drops below zero: 0.05 with a step of 0.1
        // gives -0.05, which is set to 0 and hides both. Later calls while closed find them hidden
        // already, and setFrameShown returns early.
        if (progress_ < 0.0f) {
            progress_ = 0.0f;
            setFrameShown(lower_.get(), false);
            setFrameShown(upper_.get(), false);
        }
    }
    // A back ease-out runs past its end value before settling, so the bubble grows slightly beyond
    // full size and comes back to 1.
    const float scale = BackEasing().easeOut(progress_, 0.0f, 1.0f, 1.0f);
    for (PanelBubble* frame : {upper_.get(), lower_.get()}) {
        if (frame != nullptr && frame->isVisible()) {
            if (MovieClip* clip = frame->getClip()) {
                // The scale goes on the clip inside the bubble, while openFrame keeps the bubble
                // itself at 1.
                clip->setScale(scale);
            }
        }
    }
}

void HomePanelSet::refreshTargetButton() {
    if (GameButton* relation = getPanel(8004)) {
        // Depends on target_ alone, so it has to be called after target_ is assigned, as the
        // opening methods that use it do.
        relation->setEnabled(target_.has_value());
    }
}

} // namespace ql
