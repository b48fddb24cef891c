/*
 * Keeps the display tree linked and walks it to draw, measure and find touch targets. A sprite's
 * list and the parent pointer and index in its children describe the same link twice, so the add,
 * move and detach methods update both together. Drawing passes matrix, colour and flags down the
 * tree and stamps the flags word of what reached the screen. Touch collection then enters only
 * sprites whose stamp matches the stage's pass, so it relies on a draw of that pass having run.
 * Bounds come from the same draw code, run with a measuring context that collects a box.
 */
#include "ui/DisplayObject.h"

#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"
#include "ui/ClipFile.h"
#include "ui/ClipTexture.h"
#include "ui/DisplayObjectWatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Log.h"
#include "ui/Stage.h"

namespace ql {

namespace {

constexpr const char kTooManyChildren[] = "Display: a sprite already holds %d children; the child is refused";
constexpr const char kCycle[] = "Display: a sprite cannot hold one of its own ancestors";

} // namespace

// ---- DisplayObject

DisplayObject::~DisplayObject() {
    DisplayObjectWatch::objectDestroyed(this);
    // The derived parts are already destroyed here, so the cancelTouches that removeChildAt may
    // call on this object runs the base form, which only zeroes the masks.
    removeFromParent();
}

void DisplayObject::removeFromParent() {
    if (parent_ != nullptr) {
        parent_->removeChildAt(indexInParent_);
    }
}

void DisplayObject::setDisabledFlag(bool disabled) {
    flags_ = disabled ? (flags_ | RenderFlag::kDisabled) : (flags_ & ~RenderFlag::kDisabled);
}

// Only the low three bits of the mode are kept, so 9 is stored as 1. The old mode is cleared first
// because or-ing alone would mix the two.
void DisplayObject::setBlendMode(uint32_t mode) {
    flags_ = (flags_ & ~RenderFlag::kBlendMask) | ((mode & 7u) << RenderFlag::kBlendShift);
}

void DisplayObject::setPositionRounded(float x, float y) {
    // floor goes down, not towards zero: -0.5 becomes -1.
    matrix_.tx = std::floor(x);
    matrix_.ty = std::floor(y);
}

bool DisplayObject::collectTouchTargets(Stage&, const Matrix2x3&) {
    return false;
}

void DisplayObject::cancelTouches() {
    touchMask_ = 0;
    pendingTouchMask_ = 0;
}

Matrix2x3 DisplayObject::getStageMatrix() const { return concatenatedTransform(*this, nullptr); }

// The walk up the parents collects object first and the outermost ancestor last; reading the list
// backwards then multiplies from the outside in. When stopAt is the object itself the list is
// empty and base comes back unchanged. A stopAt that is not in the chain has no effect, and the
// walk runs to the root.
Matrix2x3 DisplayObject::concatenatedTransform(const DisplayObject& object, const DisplayObject* stopAt,
                                               const Matrix2x3& base) {
    // One list per thread, reused between calls so that most walks allocate nothing. Nothing
    // called between the clear and the last read may come back into this function, or it would
    // overwrite the chain.
    thread_local std::vector<const DisplayObject*> chain;
    chain.clear();
    for (const DisplayObject* at = &object; at != nullptr && at != stopAt; at = at->getParent()) {
        if (chain.size() == chain.capacity()) {
            // The requested capacities run 8, 10, 12, 15 and so on.
            chain.reserve(std::max<size_t>(8, chain.capacity() + chain.capacity() / 4));
        }
        chain.push_back(at);
    }
    Matrix2x3 m = base;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        m = Matrix2x3::concat(m, (*it)->getMatrix());
    }
    return m;
}

void DisplayObject::localToStage(float x, float y, float& outX, float& outY) const {
    getStageMatrix().apply(x, y, outX, outY);
}

bool DisplayObject::stageToLocal(float x, float y, float& outX, float& outY) const {
    const Matrix2x3 m = getStageMatrix();
    Matrix2x3 inverse;
    if (!m.invert(inverse)) {
        m.apply(x, y, outX, outY); // a flat matrix has no inverse: the point goes through it uninverted
        return false;
    }
    inverse.apply(x, y, outX, outY);
    return true;
}

void DisplayObject::localToGlobal(float x, float y, float& outX, float& outY, bool floorToPixel) const {
    localToStage(x, y, outX, outY);
    if (floorToPixel) {
        outX = std::floor(outX);
        outY = std::floor(outY);
    }
}

void DisplayObject::setDimmed(DisplayObject* object, bool disabled, bool dim) {
    if (object != nullptr) {
        object->setDimmed(disabled, dim);
    }
}

void DisplayObject::setDimmed(bool disabled, bool dim) {
    setDisabledFlag(disabled);
    // This replaces whatever alpha the object had. Enabling it again gives 1.0, not the earlier
    // value, so a caller with its own alpha has to set it afterwards.
    setAlpha(disabled && dim ? 0.7f : 1.0f);
}

namespace {

QuadRect measure(DisplayObject& object, const Matrix2x3& parent) {
    DrawContext context;
    context.measuring = true;
    // A hidden object is measured as if shown (its hidden children stay out: their parents skip them);
    // the measuring draw leaves the flags word, pass stamp included, as it was and advances no timeline.
    const bool wasVisible = object.isVisible();
    const uint32_t flags = object.getFlags();
    // The qualified call skips Sprite's override, which would write the flag into the whole
    // subtree. restoreMeasuredState sets the field directly for the same reason.
    object.DisplayObject::setVisible(true);
    object.draw(context, parent, ColorTransform{}, 0, 0.0f);
    object.restoreMeasuredState(wasVisible, flags);
    if (context.measuredAny) {
        return context.measured;
    }
    // Nothing drawn: the empty box at the object's position in the measuring space.
    const Matrix2x3 at = Matrix2x3::concat(parent, object.getMatrix());
    return QuadRect{at.tx, at.ty, at.tx, at.ty};
}

} // namespace

QuadRect DisplayObject::getBounds() {
    return measure(*this, Matrix2x3{});
}

QuadRect DisplayObject::getStageBounds() {
    Matrix2x3 parent;
    if (parent_ != nullptr) {
        parent = parent_->getStageMatrix();
    }
    return measure(*this, parent);
}

// With a null space only the translation is taken out for the measurement; scale and turn still
// count. The full matrix is put back before returning, so the object does not move.
QuadRect DisplayObject::getBoundsIn(const DisplayObject* space) {
    if (space == nullptr) {
        const Matrix2x3 kept = matrix_;
        matrix_.tx = 0.0f;
        matrix_.ty = 0.0f;
        const QuadRect box = measure(*this, Matrix2x3{});
        matrix_ = kept;
        return box;
    }
    Matrix2x3 above;
    // This climbs from the nearest ancestor outwards, so each new matrix goes on the left of what
    // is gathered. The matrix of `space` itself stays out: with space equal to the parent, `above`
    // stays at its default and the result equals getBounds.
    for (const Sprite* p = parent_; p != nullptr && p != space; p = p->getParent()) {
        above = Matrix2x3::concat(p->getMatrix(), above);
    }
    return measure(*this, above);
}

void DisplayObject::getSize(float& outWidth, float& outHeight, const DisplayObject* space) {
    const QuadRect box = getBoundsIn(space);
    outWidth = box.right - box.left;
    outHeight = box.bottom - box.top;
}

float DisplayObject::getWidth() const {
    // Measuring runs the non-const draw and briefly changes the matrix, visible flag and flags
    // word, which are put back before it returns; hence the cast in a const getter.
    const QuadRect box = const_cast<DisplayObject*>(this)->getBoundsIn(nullptr);
    return box.right - box.left;
}

float DisplayObject::getHeight() const {
    const QuadRect box = const_cast<DisplayObject*>(this)->getBoundsIn(nullptr);
    return box.bottom - box.top;
}

// The factor multiplies the present scale instead of replacing it. A box 50 wide asked to be 100
// gives a factor of 2, so an object already at scale 3 ends at 6.
void DisplayObject::stretchToWidth(float width) {
    const QuadRect box = getBounds();
    const float current = box.right - box.left;
    if (current > 0.0f && width > 0.0f) {
        scaleInParent(width / current, 1.0f);
    }
}

void DisplayObject::scaleToSize(float width, float height) {
    const QuadRect box = getBounds();
    const float w = box.right - box.left;
    const float h = box.bottom - box.top;
    // A non-finite size leaves its axis alone: a 40 x 20 box with width 80 and height infinity
    // gets sx = 2 and sy = 1.
    const float sx = w > 0.0f && std::isfinite(width) ? width / w : 1.0f;
    const float sy = h > 0.0f && std::isfinite(height) ? height / h : 1.0f;
    scaleInParent(sx, sy);
}

// For an object given a quarter turn (a = 0, b = 1, c = -1, d = 0), sx = 2 changes c to -2. The
// box doubles in the parent's x although it is the object's local y axis that stretches.
void DisplayObject::scaleInParent(float sx, float sy) {
    // The parent's x row (a, c) and y row (b, d): the box measured in the parent scales by (sx, sy) about
    // the object's origin whatever its turn.
    matrix_.a *= sx;
    matrix_.c *= sx;
    matrix_.b *= sy;
    matrix_.d *= sy;
}

// x and y are taken by value, so a caller may pass the same variables as input and output, as
// placeChildAt does. On failure the outputs still hold the uninverted point, not the input.
bool DisplayObject::localToLocal(const DisplayObject& from, const DisplayObject& to, float x, float y, float& outX,
                                 float& outY) {
    float sx = 0.0f;
    float sy = 0.0f;
    from.localToStage(x, y, sx, sy);
    return to.stageToLocal(sx, sy, outX, outY);
}

void DisplayObject::setHeight(float height) {
    const QuadRect box = getBounds();
    const float current = box.bottom - box.top;
    if (current > 0.0f && height > 0.0f) {
        scaleInParent(1.0f, height / current);
    }
}

void DisplayObject::setWidth(float width) {
    const QuadRect box = getBounds();
    const float current = box.right - box.left;
    if (current > 0.0f && width > 0.0f) {
        scaleInParent(width / current, 1.0f);
    }
}

// Only the topmost object is asked for its stage. A detached subtree therefore answers null, and
// so does an object whose root is not a sprite. The walk is repeated on each call, so its cost
// grows with the depth.
Stage* DisplayObject::getStage() const {
    const DisplayObject* top = this;
    while (top->parent_ != nullptr) {
        top = top->parent_;
    }
    return top->isSprite() ? static_cast<const Sprite*>(top)->stageOwner() : nullptr;
}

// ---- Sprite

bool Sprite::placeChildAt(DisplayObject* object, Sprite* container, int index) {
    if (object == nullptr || container == nullptr) {
        return false;
    }
    if (Sprite* from = object->getParent()) {
        float x = object->getX();
        float y = object->getY();
        // Within the same container the position is already in the right space and is not
        // converted. Otherwise only the position is carried over; scale and turn keep their values
        // and will look different if the two parents differ in them.
        if (from != container && !DisplayObject::localToLocal(*from, *container, x, y, x, y)) {
            x = object->getX(); // a container that cannot invert: the position stays as it was
            y = object->getY();
        }
        // Removing first makes the index count in the list without the object. In [A, B, C],
        // placing A at 2 gives [B, C, A], while a direct addChildAt(A, 2) would give [B, A, C].
        object->removeFromParent();
        object->setPosition(x, y);
    } else {
        debugLog("placeChildAt: the object has no parent; its position is kept");
    }
    // When the container refuses the object here, the object has already left its old parent and
    // stays without one.
    return index < 0 ? container->addChild(object) : container->addChildAt(object, index);
}

namespace {

uint8_t g_defaultFrameStepMode = 0;

} // namespace

// Sprites copy the value when they are constructed, so a later change reaches only sprites made
// after it.
void Sprite::setDefaultFrameStepMode(uint8_t mode) {
    g_defaultFrameStepMode = mode;
}

uint8_t Sprite::defaultFrameStepMode() {
    return g_defaultFrameStepMode;
}

Sprite::Sprite() : playbackMode(g_defaultFrameStepMode) {}

Sprite::Sprite(int capacity) : playbackMode(g_defaultFrameStepMode) {
    if (capacity >= 0) {
        // The mask comes before the clamp: 70000 becomes 4464, while 65535 passes the mask and is
        // then clamped to kMaxChildren.
        reserveChildren(capacity & 0xFFFF);
    }
}

void Sprite::reserveChildren(int n) {
    const size_t wanted = static_cast<size_t>(std::clamp(n, 0, kMaxChildren));
    if (children_.capacity() < wanted) {
        children_.reserve(wanted);
    }
}

// Children are not owned and may outlive the sprite. Their back links are cleared so that a
// child's own destructor does not call into a destroyed parent. This bypasses removeChildAt, so no
// touch is cancelled on them here.
Sprite::~Sprite() {
    for (DisplayObject* child : children_) {
        child->parent_ = nullptr;
        child->indexInParent_ = -1;
    }
    children_.clear();
}

bool Sprite::addChild(DisplayObject* child) {
    return addChildAt(child, getNumChildren());
}

bool Sprite::addChildAt(DisplayObject* child, int index) {
    if (child == nullptr || child == this) {
        return false;
    }
    if (child->parent_ == this) {
        // It lands before the child that stands at the index now (an index past the end: last).
        const int from = child->indexInParent_;
        const int at = std::max(index, 0);
        // Taking the child out shifts the later ones down, hence the minus one. In [A, B, C, D], A
        // sent to 2 ends at 1, giving [B, A, C, D], just before C. D sent to 1 ends at 1, giving
        // [A, D, B, C].
        moveChildToIndex(child, at >= getNumChildren() ? getNumChildren() - 1 : (from < at ? at - 1 : at));
        return true;
    }
    // Only ancestors need checking, since the sprite itself was refused above. A cycle would make
    // the walks up the parents and down the children endless.
    for (const Sprite* p = parent_; p != nullptr; p = p->getParent()) {
        if (p == child) {
            reportError(kCycle);
            return false;
        }
    }
    if (getNumChildren() >= kMaxChildren) {
        reportError(String::format(kTooManyChildren, kMaxChildren));
        return false;
    }
    // The refusals come before this point, so a refused child stays with its former parent.
    // Removal may run release handlers, so the index is clamped against the count as it stands
    // afterwards.
    child->removeFromParent();
    index = std::clamp(index, 0, getNumChildren());
    if (children_.size() == children_.capacity()) {
        // A full list doubles (one slot for the first child), never past the cap.
        reserveChildren(children_.empty() ? 1 : getNumChildren() * 2);
    }
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    // The children from the insertion point on have shifted by one. Their stored index must match
    // the list, because removal and getChildIndex use it without searching.
    for (int i = index; i < getNumChildren(); ++i) {
        children_[static_cast<size_t>(i)]->indexInParent_ = i;
    }
    return true;
}

bool Sprite::removeChild(DisplayObject* child) {
    if (child == nullptr || child->parent_ != this) {
        return false;
    }
    removeChildAt(child->indexInParent_);
    return true;
}

// The bare unlinking step: the index must be valid, and touches are left as they are.
// removeChildAt adds the range check and the touch handling.
void Sprite::detachAt(int index) {
    DisplayObject* child = children_[static_cast<size_t>(index)];
    children_.erase(children_.begin() + index);
    for (int i = index; i < getNumChildren(); ++i) {
        children_[static_cast<size_t>(i)]->indexInParent_ = i;
    }
    child->parent_ = nullptr;
    child->indexInParent_ = -1;
}

// removeFromParent, removeChild and removeAllChildren come through this virtual method, so an
// override sees those removals too. The child is only unlinked, not freed.
DisplayObject* Sprite::removeChildAt(int index) {
    if (index < 0 || index >= getNumChildren()) {
        return nullptr;
    }
    DisplayObject* child = children_[static_cast<size_t>(index)];
    Stage* stage = getStage();
    detachAt(index);
    // Out of the tree first: the release handlers of its subtree see it detached, and then no touch
    // chain of the stage holds it or anything below it.
    if (stage != nullptr) {
        child->cancelTouches();
        stage->cutChainsAt(child);
    }
    return child;
}

void Sprite::removeAllChildren() {
    // Taking the last child leaves no later index to renumber. The list is read again on each
    // round because a release handler may change it; a child added meanwhile is removed as well.
    while (!children_.empty()) {
        removeChildAt(getNumChildren() - 1);
    }
}

DisplayObject* Sprite::getChildAt(int index) const {
    if (index < 0 || index >= getNumChildren()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

int Sprite::getChildIndex(const DisplayObject* child) const {
    return child != nullptr && child->parent_ == this ? child->indexInParent_ : -1;
}

void Sprite::moveChildToIndex(DisplayObject* child, int index) {
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    const int from = child->indexInParent_;
    // The target is the child's final place, so no correction for its own removal is needed,
    // unlike in addChildAt.
    const int to = std::clamp(index, 0, getNumChildren() - 1);
    if (from == to) {
        return;
    }
    children_.erase(children_.begin() + from);
    children_.insert(children_.begin() + to, child);
    // Only the places between the two positions changed: a move from 1 to 3 renumbers 1, 2 and 3.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
        children_[static_cast<size_t>(i)]->indexInParent_ = i;
    }
}

// Both pass the value down by index, the count read at every step: a child's own operation may add or
// remove its siblings (the list may move), and a child added behind it takes the value too.
void Sprite::setInteractive(bool interactive) {
    interactive_ = interactive;
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->setInteractive(interactive);
    }
}

// The value overwrites the children's own flags. Hiding a sprite and showing it again also shows
// children that had been hidden one by one.
void Sprite::setVisible(bool visible) {
    visible_ = visible;
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->setVisible(visible);
    }
}

void Sprite::setHitRect(const QuadRect& rect, bool extends) {
    hasHitRect_ = true;
    hitRect_ = rect;
    hitRectExtends_ = extends;
}

void Sprite::setFlagRecursive(uint8_t mode) {
    playbackMode = mode;
    // Only clips are followed: a plain sprite child and everything below it keep their values.
    for (DisplayObject* child : children_) {
        if (child->isMovieClip()) {
            // The cast relies on isMovieClip being true only for types derived from Sprite.
            static_cast<Sprite*>(child)->setFlagRecursive(mode);
        }
    }
}

bool Sprite::drawChildren(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& colour,
                          uint32_t flags, float dt) {
    bool any = false;
    // Index loop: a child's draw (a clip's frame advance) may change this list.
    for (size_t i = 0; i < children_.size(); ++i) {
        DisplayObject* child = children_[i];
        // The check comes before the visibility test, so a hidden stop object still ends the
        // drawing. The stopped flag lives in the context, so the loops of the enclosing sprites
        // break too and nothing later in the tree is drawn.
        if (child == context.stopAt) {
            context.stopped = true;
        }
        if (context.stopped) {
            break;
        }
        if (child->isVisible()) {
            // The draw stands on the left of the || so that it runs even when an earlier child has
            // already drawn.
            any = child->draw(context, matrix, colour, flags, dt) || any;
        }
    }
    return any;
}

bool Sprite::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                  uint32_t flags, float dt) {
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    ColorTransform colour;
    uint32_t childFlags = (flags | (flags_ & RenderFlag::kLowBits)) & RenderFlag::kLowBits;
    ColorTransform::concat(colour, colour_, parentColour, childFlags);
    bool any = drawChildren(context, matrix, colour, childFlags, dt);
    // A hit rectangle on screen counts as drawn, so a sprite that shows nothing can still get the
    // stamp and be touched. While measuring it is left out, so bounds cover drawn content only.
    if (!context.measuring && isHitRectOnScreen(context, matrix)) {
        any = true;
    }
    if (any && !context.measuring) {
        // The render flags in the low bits stay and the bits above them are replaced by the pass.
        // With ten low bits, flags 0x0805 in pass 0x1400 become 0x1405.
        flags_ = (flags_ & RenderFlag::kLowBits) | (context.pass & ~RenderFlag::kLowBits);
    }
    return any;
}

bool Sprite::isHitRectOnScreen(DrawContext& context, const Matrix2x3& matrix) const {
    if (!hasHitRect_) {
        return false;
    }
    // The box around the four corners; it must overlap the viewport (touching its edge is not enough:
    // nothing there can be tapped).
    const float xs[2] = {hitRect_.left, hitRect_.right};
    const float ys[2] = {hitRect_.top, hitRect_.bottom};
    float left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; i < 4; ++i) {
        float x = 0, y = 0;
        // Bit 0 of i picks the x side and bit 1 the y side: 0 is left top, 1 right top, 2 left
        // bottom, 3 right bottom. All four are needed because a turned rectangle may have its
        // extreme at any corner.
        matrix.apply(xs[i & 1], ys[i >> 1], x, y);
        left = i == 0 ? x : std::min(left, x);
        right = i == 0 ? x : std::max(right, x);
        top = i == 0 ? y : std::min(top, y);
        bottom = i == 0 ? y : std::max(bottom, y);
    }
    const QuadRect& view = context.viewport;
    return right > view.left && bottom > view.top && left < view.right && top < view.bottom;
}

bool Sprite::collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) {
    // A sprite without the current stamp did not reach the screen in the stage's pass, so its
    // whole subtree is skipped.
    if (!interactive_ || getPassStamp() != (stage.pass() & ~RenderFlag::kLowBits)) {
        return false;
    }
    std::vector<Sprite*>& targets = stage.touchTargets();
    // The sprite enters the list before its children, so parents stand ahead of their descendants.
    // Its place is kept as an index because further additions may move the list's storage.
    targets.push_back(this);
    const size_t place = targets.size() - 1;
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    bool hit = false;
    if (hasHitRect_) {
        // A touch inside the rectangle is a hit even when no child is hit. Outside it, the
        // children are asked only if the rectangle extends.
        hit = hitTestHitRect(stage, matrix);
        if (!hit && !hitRectExtends_) {
            targets.resize(place);
            return false;
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        DisplayObject* child = children_[i];
        if (child->isVisible()) {
            // Each visible child is asked even after a hit, so overlapping siblings can all end up
            // in the list, in child order.
            hit = child->collectTouchTargets(stage, matrix) || hit;
        }
    }
    if (!hit) {
        // Only this sprite's own entry and what its children added after it are dropped.
        targets.resize(place);
    }
    return hit;
}

bool Sprite::hitTestHitRect(const Stage& stage, const Matrix2x3& matrix) const {
    const QuadRect box = transformedBox(matrix, hitRect_);
    const float x = stage.touchPointX();
    const float y = stage.touchPointY();
    return box.left <= x && x <= box.right && box.top <= y && y <= box.bottom && stage.insideTouchArea(x, y);
}

void Sprite::cancelTouches() {
    // Touches are ended through the virtual releaseTouch rather than by zeroing the masks, so
    // overrides get to react. The base form drops all pending bits at once, and the bound on id
    // ends the loop even if an override keeps a bit set.
    for (int id = 0; id < kTouchBits && pendingTouchMask_ != 0; ++id) {
        if ((pendingTouchMask_ & touchBit(id)) != 0) {
            releaseTouch(id);
        }
    }
    releaseAllTouches();
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->cancelTouches();
    }
}

// This tests the box of the drawn content, not the hit rectangle, and does not look at the visible
// flag. The box comes from a measuring draw of the whole subtree, so the call costs more than a
// simple rectangle test.
bool Sprite::hitTest(float x, float y) {
    if (!interactive_) {
        return false;
    }
    const QuadRect b = getStageBounds();
    return b.left <= x && x <= b.right && b.top <= y && y <= b.bottom;
}

bool Sprite::onTouchBegin(const TouchEvent& event) {
    touchMask_ |= touchBit(event.touchId);
    return false;
}

bool Sprite::onTouchMove(const TouchEvent&) {
    return false;
}

bool Sprite::onTouchEnd(const TouchEvent& event) {
    touchMask_ &= ~touchBit(event.touchId);
    return false;
}

void Sprite::markTouchPending(int touchId) {
    pendingTouchMask_ |= touchBit(touchId);
}

void Sprite::clearTouchPending(int touchId) {
    pendingTouchMask_ &= ~touchBit(touchId);
}

// The id selects only the held touch, while the pending bits of all touches go. With pending 0b101
// and held 0b011, releasing touch 0 leaves pending 0 and held 0b010.
void Sprite::releaseTouch(int touchId) {
    for (int id = 0; id < kTouchBits && pendingTouchMask_ != 0; ++id) {
        if ((pendingTouchMask_ & touchBit(id)) != 0) {
            clearTouchPending(id); // an override may keep its bit: the loop re-reads the mask
        }
    }
    touchMask_ &= ~touchBit(touchId);
}

void Sprite::releaseAllTouches() {
    for (int id = 0; id < kTouchBits && touchMask_ != 0; ++id) {
        if ((touchMask_ & touchBit(id)) != 0) {
            releaseTouch(id);
        }
    }
}

// ---- Shape

std::unique_ptr<Shape> Shape::createFromDefinition(const ShapeDefinition& definition) {
    return std::make_unique<Shape>(&definition.items);
}

const std::vector<ShapeItem>& Shape::items() const {
    return shared_ != nullptr ? *shared_ : own_;
}

void Shape::setItems(std::vector<ShapeItem> items) {
    own_ = std::move(items);
    // A non-null shared_ takes precedence in items(), so it must be cleared for the new list to be
    // used. The definition's own list is not changed.
    shared_ = nullptr;
}

bool Shape::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                 uint32_t flags, float) {
    return drawComposed(context, Matrix2x3::concat(parentMatrix, matrix_), parentColour, flags);
}

// clear alone would keep the allocated storage, so shrink_to_fit asks for it to be given back.
// Without the reset of shared_, items() would still return the definition's list.
void Shape::clearItems() {
    own_.clear();
    own_.shrink_to_fit();
    shared_ = nullptr;
}

bool Shape::drawComposed(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& parentColour,
                         uint32_t flags) {
    return drawItemList(context, matrix, parentColour, flags, items());
}

bool Shape::drawItemList(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& parentColour,
                         uint32_t flags, const std::vector<ShapeItem>& list) {
    ColorTransform colour;
    uint32_t ownFlags = flags;
    ColorTransform::concat(colour, colour_, parentColour, ownFlags);
    bool any = false;
    // The blend mode (the shape's own, else the one its parents pass down) joins the material word.
    const uint32_t ownBlend = flags_ & RenderFlag::kBlendMask;
    // An own mode of 0 means inherit. Under a parent passing down mode 2, a shape with mode 0
    // draws with 2 and a shape with mode 3 draws with 3.
    const uint32_t blend = ownBlend != 0 ? ownBlend : flags & RenderFlag::kBlendMask;
    for (const ShapeItem& item : list) {
        if (item.clipTexture != nullptr) {
            ql3dContext* device = context.renderer != nullptr ? context.renderer->device().get() : nullptr;
            std::shared_ptr<GpuTexture> texture = device != nullptr ? item.clipTexture->deviceTexture(*device) : nullptr;
            // When measuring, an item without a device texture still counts, so bounds do not
            // depend on a renderer or on textures being ready.
            if (texture == nullptr && !context.measuring) {
                continue; // nothing to draw it with
            }
            any = context.addQuad(matrix, item.rect, texture, item.material | blend, item.rgba, colour, item.uv) || any;
            continue;
        }
        any = context.addQuad(matrix, item.rect, item.texture, item.material | blend, item.rgba, colour, item.uv) || any;
    }
    if (any && !context.measuring) {
        flags_ = (flags_ & RenderFlag::kLowBits) | (context.pass & ~RenderFlag::kLowBits);
    }
    return any;
}

namespace {
bool shapePreciseTouchesOn = false;
} // namespace

void Shape::setPreciseTouches(bool on) { shapePreciseTouchesOn = on; }
bool Shape::preciseTouches() { return shapePreciseTouchesOn; }

// A shape only answers yes or no and does not enter the target list itself; its answer keeps the
// parent sprite in the list.
bool Shape::collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) {
    const Matrix2x3 matrix = Matrix2x3::concat(parentMatrix, matrix_);
    const float sx = stage.touchPointX();
    const float sy = stage.touchPointY();
    if (!stage.insideTouchArea(sx, sy)) {
        return false;
    }
    // The precise test carries the touch into local space instead of boxing the item on the stage.
    // A 10 x 10 square turned by 45 degrees has a stage box about 14.1 wide: a touch in a corner
    // of that box hits in box mode and misses here.
    if (preciseHitTest_ || shapePreciseTouchesOn) {
        Matrix2x3 inverse;
        // A flat matrix leaves no area to touch, so the precise test reports a miss.
        if (!matrix.invert(inverse)) {
            return false;
        }
        float x = 0.0f;
        float y = 0.0f;
        inverse.apply(sx, sy, x, y);
        for (const ShapeItem& item : items()) {
            const QuadRect& r = item.rect;
            if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) {
                return true;
            }
        }
        return false;
    }
    for (const ShapeItem& item : items()) {
        const QuadRect box = transformedBox(matrix, item.rect);
        if (box.left <= sx && sx <= box.right && box.top <= sy && sy <= box.bottom) {
            return true;
        }
    }
    return false;
}

// ---- MaskMarker

bool MaskMarker::draw(DrawContext& context, const Matrix2x3&, const ColorTransform&, uint32_t, float) {
    // Measuring has to work without a renderer, so the mask state is tracked in the context
    // instead.
    if (context.measuring) {
        switch (code_) {
        case kBeginMask: context.beginMeasuredMaskShape(); break;
        case kBeginContent: context.enterMeasuredMask(); break;
        case kEndMask: context.leaveMeasuredMask(); break;
        default: break;
        }
        return false;
    }
    if (context.renderer == nullptr) {
        return false;
    }
    // A mask inside a mask draws only within the outer one.
    switch (code_) {
    case kBeginMask: context.renderer->setMaskMode(BatchRenderer::kMaskModeBegin); break;
    case kBeginContent: context.renderer->setMaskMode(BatchRenderer::kMaskModeContent); break;
    case kEndMask: context.renderer->setMaskMode(BatchRenderer::kMaskModeEnd); break;
    default: break;
    }
    // Read back after the switch so that the context carries the renderer's own nesting count.
    context.maskDepth = static_cast<int>(context.renderer->maskDepth());
    return false;
}

Matrix2x3 fitBoundsInto(DisplayObject& object, float width, float height) {
    // The reset makes getBounds measure in the object's own coordinates. The object is left with
    // the default matrix; applying the returned one is up to the caller.
    object.setMatrix(Matrix2x3{});
    const QuadRect box = object.getBounds();
    Matrix2x3 m;
    const float w = box.right - box.left;
    const float h = box.bottom - box.top;
    if (w > 0.0f && h > 0.0f) {
        m.a = width / w;
        m.d = height / h;
        // The box's top left corner is moved to the origin after scaling. A box from (10, 20) to
        // (60, 120) fitted into 100 x 100 gives a = 2, d = 1, tx = -20, ty = -20, so x runs from 0
        // to 100 and so does y.
        m.tx = -box.left * m.a;
        m.ty = -box.top * m.d;
    }
    return m;
}

} // namespace ql
