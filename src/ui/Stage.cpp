/*
 * Draws one display tree and turns pixel touches into calls on its sprites. A touch passes through
 * toStage, a hit test and chainAt, which fills the chains of a tracker; the delivery loops then
 * walk those chains from the deepest sprite outward. Handlers can reach captureTouch or
 * cutChainsAt and shorten a chain in mid-walk, so the loops use indices checked after each call,
 * not iterators. Drawing comes before touches, because drawFrame sets the viewport and the pass
 * value that touch routing relies on.
 */
#include "ui/Stage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/BatchRenderer.h"
#include "text/GlyphCache.h"
#include "ui/TextField.h"

namespace ql {

namespace {

constexpr uint32_t kPassStep = 1024;

bool contains(const std::vector<Sprite*>& chain, const Sprite* sprite) {
    return std::find(chain.begin(), chain.end(), sprite) != chain.end();
}

// The next position of a walk from the deepest member outward that re-reads the chain's length.
size_t nextOutward(size_t position, const std::vector<Sprite*>& chain) {
    // The result can equal the size, so callers must test it before indexing. With five members, a
    // handler at index 3 that cuts the chain to two makes the next position 2, which is skipped,
    // and then 1 is visited.
    return std::min(position, chain.size());
}

} // namespace

namespace {
Stage* gMainStage = nullptr;
} // namespace

Stage* mainStage() {
    return gMainStage;
}

void setMainStage(Stage* stage) {
    gMainStage = stage;
}

void addToStage(DisplayObject& object, Stage* stage) {
    Stage* target = stage != nullptr ? stage : gMainStage;
    if (target != nullptr) {
        target->root().addChild(&object);
    }
}

// A stage's root has no parent and so gives false here, whereas isDescendantOfStage below gives
// true for the root of its own stage.
bool isOnStage(const DisplayObject& object) {
    return object.getParent() != nullptr && object.isDescendantOfStage();
}

bool isDescendantOfStage(Stage* stage, const DisplayObject* object) {
    if (stage == nullptr || object == nullptr) {
        return false;
    }
    const DisplayObject* top = object;
    while (top->getParent() != nullptr) {
        top = top->getParent();
    }
    return top == &stage->root();
}

Stage::Stage() : root_(*this) {
    targets_.reserve(64);
}

Stage::~Stage() {
    // Without this, mainStage() would go on returning the destroyed stage.
    if (gMainStage == this) {
        gMainStage = nullptr;
    }
    // The root's children belong to their creators; they only lose their parent.
    root_.removeAllChildren();
}

void Stage::setInsets(float left, float top, float right, float bottom) {
    insetLeft_ = left;
    insetTop_ = top;
    insetRight_ = right;
    insetBottom_ = bottom;
}

void Stage::drawRoot(BatchRenderer& renderer, uint32_t drawSequence, float dt) {
    pass_ = drawSequence - kPassStep; // drawFrame steps it on to the renderer's sequence
    drawFrame(renderer, renderer.width(), renderer.height(), dt);
}

uint32_t Stage::glyphAtlasGeneration() const { return GlyphCache::layoutGeneration(); }

void Stage::growGlyphAtlas() {
    const int width = glyphAtlasWidth();
    const int height = glyphAtlasHeight();
    const auto [grownWidth, grownHeight] = grownGlyphAtlasSize(width, height);
    // An unchanged size means there is nothing to grow to, so leave before the cached glyphs are
    // dropped.
    if (grownWidth == width && grownHeight == height) {
        return;
    }
    resetGlyphCache();
    if (createGlyphAtlas(grownWidth, grownHeight) == nullptr) {
        createGlyphAtlas(width, height); // an atlas the platform refuses: keep the size that worked
    }
}

uint32_t Stage::drawFrame(BatchRenderer& renderer, int widthPixels, int heightPixels, float dt) {
    pass_ += kPassStep;
    if (pass_ == 0) {
        pass_ = kPassStep; // a stamp of 0 is what an object that never drew carries
    }
    viewport_ = {0, 0, static_cast<float>(widthPixels), static_cast<float>(heightPixels)};
    DrawContext context;
    context.renderer = &renderer;
    context.pass = pass_;
    context.viewport = viewport_;
    context.glyphTexture = glyphTexture_;
    Matrix2x3 screen;
    screen.a = screen.d = scale_;
    screen.tx = insetLeft_;
    screen.ty = insetTop_;
    const ColorTransform neutral;
    // The root draws with its own matrix and colour, like any sprite.
    root_.draw(context, screen, neutral, 0, dt);
    while (renderer.maskDepth() > 0) {
        renderer.popMask(); // a tree that opened masks and never closed them
    }
    return context.quads;
}

namespace {

void prepareSubtree(DisplayObject& object) {
    // A hidden object ends the walk for its whole subtree, so text fields below it are prepared
    // only by a later call that finds them visible.
    if (!object.isVisible()) {
        return;
    }
    if (object.isTextField()) {
        static_cast<TextField&>(object).prepareGlyphs();
    }
    if (object.isSprite()) {
        auto& sprite = static_cast<Sprite&>(object);
        for (int i = 0; i < sprite.getNumChildren(); ++i) {
            prepareSubtree(*sprite.getChildAt(i));
        }
    }
}

} // namespace

void Stage::prepareGlyphs() {
    prepareSubtree(root_);
}

bool Stage::insideTouchArea(float x, float y) const {
    if (viewport_.right <= viewport_.left || viewport_.bottom <= viewport_.top) {
        return true;
    }
    // The inset strips count as screen. With a viewport 800 wide, scale 2 and a left inset of 40,
    // x runs from -20 up to but not including 380.
    const float left = -insetLeft_ / scale_;
    const float top = -insetTop_ / scale_;
    return left <= x && x < left + viewport_.right / scale_ && top <= y && y < top + viewport_.bottom / scale_;
}

// The point stays in touchX_ and touchY_ for objects to read while the root collects, then goes
// back to 0. The returned reference is the stage's own list, which the next call overwrites.
const std::vector<Sprite*>& Stage::collectTouchTargets(float x, float y) {
    touchX_ = x;
    touchY_ = y;
    targets_.clear();
    drawables_.clear();
    root_.collectTouchTargets(*this, Matrix2x3{});
    touchX_ = touchY_ = 0.0f;
    return targets_;
}

void Stage::chainAt(float x, float y, std::vector<Sprite*>& chain) {
    chain.clear();
    const std::vector<Sprite*>& targets = collectTouchTargets(x, y);
    if (targets.empty()) {
        return;
    }
    // Only the last target counts. The chain is its line of parents, so it can also hold ancestors
    // the hit test did not list, and it leaves out siblings that were hit as well.
    for (Sprite* s = targets.back(); s != nullptr; s = s->getParent()) {
        chain.push_back(s);
    }
    std::reverse(chain.begin(), chain.end());
}

float Stage::insetUnits(float pixels) const {
    // At a scale of 1.5, 50 pixels are 33.3 units and give 33; at a scale of 0 or less, 5 pixels
    // give 50. An infinite or NaN result counts as no inset.
    const float units = pixels / (contentScale_ > 0.0f ? contentScale_ : 0.1f);
    return std::isfinite(units) ? std::trunc(std::min(units, 1.0e9f)) : 0.0f;
}

TouchEvent Stage::toStage(const TouchEvent& event) const {
    TouchEvent out = event;
    const float ox = insetLeft_ + originX_;
    const float oy = insetTop_ + originY_;
    out.x = (event.x - ox) / scale_;
    out.y = (event.y - oy) / scale_;
    out.previousX = (event.previousX - ox) / scale_;
    out.previousY = (event.previousY - oy) / scale_;
    out.startX = (event.startX - ox) / scale_;
    out.startY = (event.startY - oy) / scale_;
    return out;
}

Stage::TouchTracker* Stage::findTracker(int touchId) {
    // Idle trackers keep their last touch id, so the search must stop at the active ones.
    for (int i = 0; i < activeTrackers_; ++i) {
        if (trackers_[static_cast<size_t>(i)]->touchId == touchId) {
            return trackers_[static_cast<size_t>(i)].get();
        }
    }
    return nullptr;
}

void Stage::freeTracker(TouchTracker* tracker) {
    for (int i = 0; i < activeTrackers_; ++i) {
        if (trackers_[static_cast<size_t>(i)].get() == tracker) {
            // Freeing A in A, B, C leaves B and C active and A idle at the end. Its chains are
            // emptied because cutChainsAt visits active trackers only, and an idle one would
            // otherwise keep pointers to sprites that may be gone.
            std::unique_ptr<TouchTracker> moved = std::move(trackers_[static_cast<size_t>(i)]);
            trackers_.erase(trackers_.begin() + i);
            moved->beginChain.clear();
            moved->overChain.clear();
            moved->previousOverChain.clear();
            trackers_.push_back(std::move(moved));
            --activeTrackers_;
            return;
        }
    }
}

bool Stage::touchBegan(const TouchEvent& pixels) {
    // A begin for an id that is still down takes a further tracker; the touch's later events reach the
    // earlier one, the first in pool order.
    const TouchEvent event = toStage(pixels);
    if (activeTrackers_ == static_cast<int>(trackers_.size())) {
        trackers_.push_back(std::make_unique<TouchTracker>());
    }
    // The pool holds pointers, so this reference survives a handler that starts another touch and
    // grows the vector. Counting the tracker as active before a handler runs lets captureTouch and
    // cutChainsAt reach its chains.
    TouchTracker& t = *trackers_[static_cast<size_t>(activeTrackers_)];
    ++activeTrackers_;
    t.touchId = event.touchId;
    t.x = event.x;
    t.y = event.y;
    chainAt(event.x, event.y, t.beginChain);
    t.overChain = t.beginChain;

    bool consumed = false;
    const std::vector<Sprite*>* outerPath = std::exchange(offeredPath_, &t.beginChain);
    size_t i = t.beginChain.size();
    while (i > 0) {
        i = nextOutward(i - 1, t.beginChain);
        if (i >= t.beginChain.size()) {
            continue;
        }
        Sprite* s = t.beginChain[i];
        // For root, list, cell and button, where list is a scroll view and button consumes, cell
        // is passed over, list gets its begin and root hears nothing.
        if (!consumed) {
            consumed = s->onTouchBegin(event);
        } else if (s->isScrollView()) {
            s->onTouchBegin(event);
            break;
        }
    }
    offeredPath_ = outerPath;
    // The marks come after the offers, so sprites that a handler cut out of the over chain are not
    // marked.
    for (size_t j = t.overChain.size(); j > 0;) {
        j = nextOutward(j - 1, t.overChain);
        if (j < t.overChain.size()) {
            t.overChain[j]->markTouchPending(event.touchId);
        }
    }
    t.previousOverChain = t.overChain;
    return consumed;
}

bool Stage::touchMoved(const TouchEvent& pixels) {
    TouchTracker* t = findTracker(pixels.touchId);
    if (t == nullptr) {
        return false;
    }
    const TouchEvent event = toStage(pixels);
    t->x = event.x;
    t->y = event.y;
    // The old over chain becomes the previous one and chainAt refills the other vector. Going from
    // root, a, b to root, c then marks c and clears b and a, while root keeps its mark.
    t->previousOverChain.swap(t->overChain);
    chainAt(event.x, event.y, t->overChain);
    const uint32_t bit = DisplayObject::touchBit(event.touchId);
    for (size_t j = t->overChain.size(); j > 0;) {
        j = nextOutward(j - 1, t->overChain);
        if (j < t->overChain.size() && (t->overChain[j]->getPendingTouchMask() & bit) == 0) {
            t->overChain[j]->markTouchPending(event.touchId);
        }
    }
    for (size_t j = t->previousOverChain.size(); j > 0;) {
        j = nextOutward(j - 1, t->previousOverChain);
        if (j < t->previousOverChain.size() && !contains(t->overChain, t->previousOverChain[j])) {
            t->previousOverChain[j]->clearTouchPending(event.touchId);
        }
    }
    // Moves follow the chain from the begin, so a sprite goes on hearing the touch after it has
    // slid off it.
    for (size_t i = t->beginChain.size(); i > 0;) {
        i = nextOutward(i - 1, t->beginChain);
        if (i < t->beginChain.size() && t->beginChain[i]->onTouchMove(event)) {
            return true;
        }
    }
    return false;
}

void Stage::clearOver(TouchTracker& t, int touchId) {
    const uint32_t bit = DisplayObject::touchBit(touchId);
    for (size_t j = t.overChain.size(); j > 0;) {
        j = nextOutward(j - 1, t.overChain);
        if (j < t.overChain.size() && (t.overChain[j]->getPendingTouchMask() & bit) != 0) {
            t.overChain[j]->clearTouchPending(touchId);
        }
    }
}

bool Stage::touchEnded(const TouchEvent& pixels) {
    TouchTracker* t = findTracker(pixels.touchId);
    if (t == nullptr) {
        return false;
    }
    const TouchEvent event = toStage(pixels);
    bool consumed = false;
    const std::vector<Sprite*>* outerPath = std::exchange(offeredPath_, &t->beginChain);
    for (size_t i = t->beginChain.size(); i > 0;) {
        i = nextOutward(i - 1, t->beginChain);
        if (i >= t->beginChain.size()) {
            continue;
        }
        Sprite* s = t->beginChain[i];
        if (consumed) {
            s->releaseTouch(event.touchId);
        } else {
            consumed = s->onTouchEnd(event);
        }
    }
    offeredPath_ = outerPath;
    // This has to come before freeTracker, which empties the over chain it reads.
    clearOver(*t, event.touchId);
    freeTracker(t);
    return consumed;
}

bool Stage::touchCancelled(int touchId) {
    TouchTracker* t = findTracker(touchId);
    if (t == nullptr) {
        return false;
    }
    for (size_t i = t->beginChain.size(); i > 0;) {
        i = nextOutward(i - 1, t->beginChain);
        if (i < t->beginChain.size()) {
            t->beginChain[i]->releaseTouch(touchId);
        }
    }
    clearOver(*t, touchId);
    freeTracker(t);
    return false;
}

void Stage::captureTouch(int touchId, Sprite* sprite) {
    for (int k = 0; k < activeTrackers_; ++k) {
        TouchTracker& t = *trackers_[static_cast<size_t>(k)];
        if (t.touchId != touchId) {
            continue;
        }
        for (std::vector<Sprite*>* chain : {&t.beginChain, &t.overChain, &t.previousOverChain}) {
            auto at = std::find(chain->begin(), chain->end(), sprite);
            if (at == chain->end()) {
                continue;
            }
            // In root, a, b, c a capture by a keeps two members, and c and then b are dropped.
            // Each is popped before it is told, so its handler already finds the chain without it.
            // Only the begin chain sends releaseTouch, so a sprite in all three chains is told
            // once.
            const size_t keep = static_cast<size_t>(at - chain->begin()) + 1;
            while (chain->size() > keep) {
                Sprite* deeper = chain->back();
                chain->pop_back();
                if (chain == &t.beginChain) {
                    deeper->releaseTouch(touchId);
                }
            }
        }
    }
}

bool Stage::isOnTouchPath(const Sprite* sprite) const {
    // The path is the live begin chain, so a sprite cut from it during the offer no longer counts.
    return offeredPath_ != nullptr && sprite != nullptr &&
           std::find(offeredPath_->begin(), offeredPath_->end(), sprite) != offeredPath_->end();
}

void Stage::cutChainsAt(const DisplayObject* child) {
    for (int k = 0; k < activeTrackers_; ++k) {
        TouchTracker& t = *trackers_[static_cast<size_t>(k)];
        for (std::vector<Sprite*>* chain : {&t.beginChain, &t.overChain, &t.previousOverChain}) {
            auto at = std::find(chain->begin(), chain->end(), child);
            if (at != chain->end()) {
                // Members behind the child in a chain are its descendants, so they go too: cutting
                // a from root, a, b, c leaves root. No handler is called, and a delivery loop in
                // progress copes through nextOutward.
                chain->erase(at, chain->end());
            }
        }
    }
}

} // namespace ql
