/*
 * Builds the small transient bubbles, places them on the screen and runs their fade and show time.
 * The parts join the display tree as plain pointers, while items_ owns them through keep or
 * addListItem, so a part must go into both. update moves the fade and the remaining time, and a
 * touch that began on the bubble switches it to closing. A negative remaining time is the one
 * signal that the bubble is finished, whether it timed out or faded out.
 */
#include "ui/TransientPopup.h"

#include <algorithm>
#include <cmath>

#include "text/FontManager.h"
#include "ui/DisplayListHelpers.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The notice is built round x = 0: its text box runs from -180 to 180 and its button from -70 to
// 70.
constexpr float kBubbleWidth = 360.0f;
constexpr float kTextHeight = 60.0f;
constexpr float kButtonWidth = 140.0f;
constexpr float kButtonHeight = 36.0f;
constexpr float kMaxNoticeTextHeight = 2048.0f; // a notice never grows taller than this

} // namespace

TransientPopup::TransientPopup(int kind, int id, float showSeconds) : remaining_(showSeconds), kind_(kind), id_(id) {
    interactive_ = true;
    // Matches fade_ at 0, so the bubble is not seen at full strength before its first update.
    setAlpha(0.0f);
}

TransientPopup::~TransientPopup() {
    // Must happen in this body, while the parts still live: items_ deletes them right after it.
    removeItemsFromParents(items_);
    id_ = -1;
}

DisplayObject* TransientPopup::addListItem(std::unique_ptr<DisplayObject> item, float gap) {
    if (item == nullptr) {
        return nullptr;
    }
    // The position comes first because the bounds read next include it.
    item->setPosition(item->getX(), nextY_ + gap);
    const QuadRect box = item->getBounds();
    // The larger value keeps an item with empty bounds from pulling the next one upwards. With
    // nextY_ 0, a gap of 10 and an item drawn 30 high from its origin, the item stands at 10 and
    // nextY_ becomes 40.
    nextY_ = std::max(nextY_ + gap, box.bottom);
    addChild(item.get());
    items_.push_back(std::move(item));
    // The pointer is to the object itself, so it stays valid when items_ grows.
    return items_.back().get();
}

bool TransientPopup::layoutArrow(DisplayObject& arrow, DisplayObject& anchor, int side, float margin) {
    if (side < 0 || side > 3) {
        return false;
    }
    // The bubble's own extent (without its arrow), relative to its position.
    const bool arrowShown = arrow.isVisible();
    arrow.setVisible(false);
    const QuadRect outer = getBounds();
    // Put back to what it was, so an arrow that was hidden before stays hidden.
    arrow.setVisible(arrowShown);
    const QuadRect box{outer.left - getX(), outer.top - getY(), outer.right - getX(), outer.bottom - getY()};
    const QuadRect target = anchor.getStageBounds();
    const float gap = 2.0f * margin;
    // These positions put the middle of the box on the middle of the target, wherever the box lies
    // round its origin: a target from 100 to 140 and a box from 0 to 100 give 120 - 50 = 70.
    const float midX = (target.left + target.right) * 0.5f - (box.left + box.right) * 0.5f;
    const float midY = (target.top + target.bottom) * 0.5f - (box.top + box.bottom) * 0.5f;
    // Angle (quarter turns) and the arrow's place on the bubble's edge.
    static constexpr float kQuarterSin[4] = {0.0f, -1.0f, 0.0f, 1.0f};
    static constexpr float kQuarterCos[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    float x = 0.0f, y = 0.0f, arrowX = 0.0f, arrowY = 0.0f;
    switch (side) {
    case 0:
        x = midX;
        // With target.top 200, margin 5 and box.bottom 40, y is 150: the bubble's lower edge lies
        // at 190, 10 above the target.
        y = target.top - gap - box.bottom;
        arrowX = (box.left + box.right) * 0.5f;
        arrowY = box.bottom - 1.0f;
        break;
    case 1:
        x = target.right + gap - box.left;
        y = midY;
        arrowX = box.left;
        arrowY = (box.top + box.bottom) * 0.5f;
        break;
    case 2:
        x = midX;
        y = target.bottom + gap - box.top;
        arrowX = (box.left + box.right) * 0.5f;
        arrowY = box.top;
        break;
    default:
        x = target.left - gap - box.right;
        y = midY;
        arrowX = box.right;
        arrowY = (box.top + box.bottom) * 0.5f;
        break;
    }
    const float sine = kQuarterSin[side];
    const float cosine = kQuarterCos[side];
    // The arrow's place is relative to the bubble, so it travels with the bubble when the limits
    // below shift it.
    arrow.setMatrix({cosine, sine, -sine, cosine, arrowX, arrowY});
    // Kept on screen.
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    // The limits hold the box's edges, not its origin: a box from -100 to 100 on a screen 640 wide
    // allows x from 100 to 540. std::clamp needs a lower limit no greater than the upper one,
    // which the max ensures; a box wider than the screen lines up with the left edge.
    x = std::clamp(x, -box.left, std::max(-box.left, width - box.right));
    y = std::clamp(y, -box.top, std::max(-box.top, height - box.bottom));
    setPosition(x, y);
    return true;
}

void TransientPopup::update(float dt) {
    if (closing_) {
        // The show time stands still while closing. A full fade takes a sixth of a second, and a
        // bubble closed halfway through its fade in goes down from the alpha it had reached.
        fade_ = std::max(0.0f, fade_ - kFadePerSecond * dt);
        if (fade_ <= 0.0f) {
            remaining_ = -1.0f; // faded out: the manager deletes it
        }
    } else {
        fade_ = std::min(1.0f, fade_ + kFadePerSecond * dt);
        // Running out of time does not start a fade: remaining_ just turns negative.
        remaining_ -= dt;
    }
    setAlpha(fade_);
}

bool TransientPopup::onTouchBegin(const TouchEvent& event) {
    Sprite::onTouchBegin(event);
    return true;
}

bool TransientPopup::onTouchEnd(const TouchEvent& event) {
    // Read before the base class handles the end, which may change the mask.
    if ((getPendingTouchMask() & touchBit(event.touchId)) != 0) {
        setClosing(); // began on the bubble: it goes, wherever the touch ends
    }
    Sprite::onTouchEnd(event);
    return true;
}

NoticeWithButton::NoticeWithButton(IButtonListener* listener, const String& text, const String& buttonLabel)
    : TransientPopup(1, 3) {
    Font* font = FontManager::firstFont();
    auto field = std::make_unique<TextField>();
    field->setMultiline(true);
    field->setFont(font);
    field->setTextColour({0.15f, 0.15f, 0.2f, 1.0f});
    // The width has to be set before the text is measured, as the line breaks depend on it.
    field->setBox({-kBubbleWidth / 2, 0, kBubbleWidth / 2, kTextHeight});
    field->setText(text);
    // A text taller than the box makes the box grow to it, half of the growth upwards, so that the
    // text never runs into the button below it.
    const float measured = field->measureTextHeight();
    // A measured height of 100 gives a lift of 20 and a box from -20 to 80; a height that is not
    // finite falls back to 60.
    const float textHeight = std::isfinite(measured) ? std::clamp(measured, kTextHeight, kMaxNoticeTextHeight) : kTextHeight;
    const float lift = (textHeight - kTextHeight) * 0.5f;
    field->setBox({-kBubbleWidth / 2, -lift, kBubbleWidth / 2, textHeight - lift});
    auto back = std::make_unique<Shape>();
    ShapeItem item;
    // The 1.75 is the 0.75 button height of space above the button plus the button itself, and the
    // 10 is the rim on every side.
    item.rect = {-kBubbleWidth / 2 - 10, -10 - lift, kBubbleWidth / 2 + 10, textHeight - lift + kButtonHeight * 1.75f + 10};
    item.rgba = {0.98f, 0.96f, 0.88f, 1.0f};
    back->setItems({item});
    // Added before the text and the button so that they are drawn over it.
    addChild(back.get());
    text_ = field.get();
    // nextY_ is still 0 and there is no gap, so the field stays at y 0 and its box can be read in
    // the bubble's coordinates.
    addListItem(std::move(field));
    auto button = std::make_unique<GameButton>();
    auto shape = std::make_unique<Shape>();
    ShapeItem faceItem;
    faceItem.rect = {-kButtonWidth / 2, 0, kButtonWidth / 2, kButtonHeight};
    faceItem.rgba = {0.24f, 0.63f, 0.35f, 1.0f};
    shape->setItems({faceItem});
    button->setup(std::move(shape));
    button->setListener(listener);
    button_ = button.get();
    // Below the text box (not below what its text happens to draw): the box's bottom plus 0.75 of the
    // button's height.
    button->setPosition(button->getX(), textHeight - lift + kButtonHeight * 0.75f);
    addChild(button.get());
    keep(std::move(button));
    auto caption = std::make_unique<TextField>();
    caption->setFont(font);
    caption->setTextColour({1.0f, 1.0f, 1.0f, 1.0f});
    caption->setBox(faceItem.rect);
    caption->setText(buttonLabel);
    caption->setPosition(button_->getX(), button_->getY());
    // The caption covers the whole face of the button and would otherwise catch touches meant for
    // it.
    caption->setInteractive(false);
    addChild(caption.get());
    keep(std::move(caption));
    keep(std::move(back));
}

AnchoredNotice::AnchoredNotice(DisplayObject* anchor, const String& text, int id) : TransientPopup(2, id), anchor_(anchor), value_(id) {
    Font* font = FontManager::firstFont();
    auto back = std::make_unique<Shape>();
    ShapeItem item;
    // The origin is the middle of the top edge; place() relies on this when it works out x and y.
    item.rect = {-kWidth / 2, 0, kWidth / 2, kHeight};
    item.rgba = {0.12f, 0.14f, 0.22f, 0.94f};
    back->setItems({item});
    addChild(back.get());
    keep(std::move(back));
    auto field = std::make_unique<TextField>();
    field->setMultiline(true);
    field->setFont(font);
    field->setTextColour({1.0f, 1.0f, 1.0f, 1.0f});
    field->setBox({-kWidth / 2 + 8, 6, kWidth / 2 - 8, kHeight - 6});
    field->setText(text);
    field->setInteractive(false);
    text_ = field.get();
    addChild(field.get());
    keep(std::move(field));
    place();
}

AnchoredNotice::~AnchoredNotice() {
    // The anchor is not owned, so it is only let go.
    anchor_ = nullptr;
    value_ = -1;
}

void AnchoredNotice::place() {
    if (anchor_ == nullptr) {
        return;
    }
    float width = 0, height = 0;
    PopupManager::usableScreen(width, height);
    const QuadRect box = anchor_->getStageBounds();
    float y = box.top - kGap - kHeight;
    // An anchor whose top is at 66 just leaves room above (66 - 6 - 56 = 4); at 65 the bubble goes
    // below.
    below_ = y < kMargin;
    if (below_) {
        y = box.bottom + kGap;
    }
    y = std::clamp(y, kMargin, std::max(kMargin, height - kHeight - kMargin));
    // x is the bubble's middle, so half the width joins the margin: on a screen 640 wide it stays
    // between 124 and 516. On a screen too narrow for both margins the left one wins.
    const float x = std::clamp((box.left + box.right) * 0.5f, kWidth / 2 + kMargin, std::max(kWidth / 2 + kMargin, width - kWidth / 2 - kMargin));
    // The bubble lives in a layer at the stage's origin.
    setPosition(x, y);
}

} // namespace ql
