#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/BatchRenderer.h"
#include "ui/DisplayObject.h"
#include "ui/TouchDispatcher.h"

// The stage: the root of one display tree, the geometry that maps it onto the screen, the pass value that
// stamps what drew, and the routing of touches through the tree.
//
// Drawing: drawFrame advances the pass value by 1024 and draws the root with the matrix (scale, 0, 0,
// scale, left inset, top inset) into the batch renderer. Sprites that drew on screen carry the pass value
// in their stamp; only those take touches.
//
// Touches arrive from the one TouchDispatcher (the stage is one of its receivers), in pixels. Positions
// become stage units: (position - (inset + origin)) / scale. Each touch that is down has a tracker with
// three chains of sprites (root first, deepest last): the begin chain (where it began), the over chain
// (what lies under it now) and the previous over chain.
//   begin:  onTouchBegin from the deepest member outward until one consumes it; then the nearest further
//           member that is a scroll view also gets onTouchBegin, and delivery stops. Every over member,
//           deepest first, gets markTouchPending.
//   move:   new over chain; members newly under the touch get markTouchPending, members no longer under
//           it clearTouchPending; then onTouchMove outward through the begin chain until one consumes it.
//   end:    onTouchEnd outward until one consumes it, every member further out gets releaseTouch instead;
//           then over members holding the pending bit get clearTouchPending.
//   cancel: releaseTouch to every begin member, deepest first; the over chain is cleared as for end.
// Every delivery loop re-reads the chain length after each call, so handlers may take sprites out of the
// tree. A sprite taken out of the tree leaves every chain (with everything deeper than it).

namespace ql {

class BatchRenderer;
class Stage;

// The root sprite of a stage.
class StageSprite : public Sprite {
public:
    explicit StageSprite(Stage& stage) : stage_(stage) { interactive_ = true; }
    Stage* stageOwner() const override { return &stage_; }

private:
    Stage& stage_;
};

class Stage : public ITouchReceiver, public IDisplayRoot {
public:
    Stage();
    ~Stage() override;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    Sprite& root() { return root_; }

    // Screen geometry: the pixels per stage unit, the safe-area insets (pixels) and the touch origin.
    void setScale(float scale) {
        contentScale_ = scale;
        scale_ = scale > 0.0f ? scale : 1.0f;
    }
    float scale() const { return scale_; }
    void setInsets(float left, float top, float right = 0.0f, float bottom = 0.0f);
    float insetLeft() const { return insetLeft_; }
    float insetTop() const { return insetTop_; }
    float insetRight() const { return insetRight_; }
    float insetBottom() const { return insetBottom_; }
    void setTouchOrigin(float x, float y) { originX_ = x; originY_ = y; }
    // The viewport in pixels (drawFrame takes it from the renderer's frame).
    void setViewport(float width, float height) { viewport_ = {0, 0, width, height}; }
    const QuadRect& viewport() const { return viewport_; }
    // The screen size in stage units without the safe-area insets: the viewport over the scale, less the
    // two insets over the scale as a whole number of units (the fraction stays usable). A scale set as 0
    // divides the insets as 0.1.
    // The whole screen in stage units, the insets included.
    float screenWidth() const { return (viewport_.right - viewport_.left) / scale_; }
    float screenHeight() const { return (viewport_.bottom - viewport_.top) / scale_; }
    float usableWidth() const { return (viewport_.right - viewport_.left) / scale_ - insetUnits(insetLeft_ + insetRight_); }
    float usableHeight() const { return (viewport_.bottom - viewport_.top) / scale_ - insetUnits(insetTop_ + insetBottom_); }

    // Draws the tree into the renderer (its frame must be begun); dt advances the clips. Returns the quads
    // handed to the renderer.
    uint32_t drawFrame(BatchRenderer& renderer, int widthPixels, int heightPixels, float dt);
    uint32_t pass() const { return pass_; }
    // IDisplayRoot: the frame of `BatchRenderer::renderFrame`, whose draw sequence becomes the pass value;
    // the glyph atlas is the glyph cache's.
    void drawRoot(BatchRenderer& renderer, uint32_t drawSequence, float dt) override;
    uint32_t glyphAtlasGeneration() const override;
    // The glyph cache is made anew with the larger atlas (see grownGlyphAtlasSize); the texts lay out again.
    void growGlyphAtlas() override;
    // Typesets the visible text fields and rasterises their glyphs (before the atlas texture is made).
    void prepareGlyphs();
    // The glyph atlas texture that texts draw with (none: texts draw no glyphs).
    void setGlyphTexture(std::shared_ptr<GpuTexture> texture) { glyphTexture_ = std::move(texture); }

    // Touch routing (positions in pixels). True when a sprite consumed the event.
    bool touchBegan(const TouchEvent& event);
    bool touchMoved(const TouchEvent& event);
    bool touchEnded(const TouchEvent& event);
    bool touchCancelled(int touchId);
    // Later events of the touch reach `sprite` and its ancestors only; the members deeper than it get
    // releaseTouch and leave the chains.
    void captureTouch(int touchId, Sprite* sprite);
    int activeTouchCount() const { return activeTrackers_; }
    // The tracker pool: trackers are made only when every one is in use and live as long as the stage.
    // The active ones come first, in the order their touches began; a released tracker moves behind all
    // others (keeping the id of its last touch), and the next begin takes the idle one right behind the
    // active ones.
    int touchTrackerCount() const { return static_cast<int>(trackers_.size()); }
    int trackerTouchId(int index) const {
        return index >= 0 && index < touchTrackerCount() ? trackers_[static_cast<size_t>(index)]->touchId : -1;
    }

    // ITouchReceiver: the dispatcher's events.
    void onTouchBeganAt(const TouchEvent& event) override { touchBegan(event); }
    void onTouchMovedAt(const TouchEvent& event) override { touchMoved(event); }
    void onTouchEndedAt(const TouchEvent& event) override { touchEnded(event); }
    void onTouchCancelled(int touchId) override { touchCancelled(touchId); }
    // A touch a display object under it consumed is the stage's.
    bool offerTouchBegan(const TouchEvent& event) override { return touchBegan(event); }
    bool offerTouchMoved(const TouchEvent& event) override { return touchMoved(event); }
    bool offerTouchEnded(const TouchEvent& event) override { return touchEnded(event); }

    // The hit test behind the chains (stage units): every interactive sprite on the path to what lies
    // under the point, parent before child.
    const std::vector<Sprite*>& collectTouchTargets(float x, float y);

    // Used by the display objects during collection.
    std::vector<Sprite*>& touchTargets() { return targets_; }
    // The 3-D drawables the last collection reached, in the order they were hit (scene sprites append them).
    std::vector<TouchDrawable*>& touchDrawables() { return drawables_; }
    float touchPointX() const { return touchX_; }
    float touchPointY() const { return touchY_; }
    // Whether a stage point lies on the screen: left and top edges included, right and bottom excluded
    // (the pixel row and column past the screen are not on it). Without a viewport every point does.
    bool insideTouchArea(float x, float y) const;
    // A child leaves the tree: every chain loses it and everything deeper.
    void cutChainsAt(const DisplayObject* child);
    // While the stage offers a touch begin or end: whether `sprite` is on that touch's path (it is offered
    // the touch itself, inner sprites before outer ones). False outside such an offer.
    bool isOnTouchPath(const Sprite* sprite) const;

private:
    struct TouchTracker {
        int touchId = -1;
        float x = 0.0f;
        float y = 0.0f;
        std::vector<Sprite*> beginChain;
        std::vector<Sprite*> overChain;
        std::vector<Sprite*> previousOverChain;
    };

    TouchEvent toStage(const TouchEvent& event) const;
    float insetUnits(float pixels) const;
    void chainAt(float x, float y, std::vector<Sprite*>& chain);
    TouchTracker* findTracker(int touchId);
    void freeTracker(TouchTracker* tracker);
    void clearOver(TouchTracker& tracker, int touchId);

    StageSprite root_;
    uint32_t pass_ = 0;
    float scale_ = 1.0f;
    float contentScale_ = 1.0f; // as set (scale_ takes 1 for a scale that is not positive)
    float insetLeft_ = 0.0f;
    float insetTop_ = 0.0f;
    float insetRight_ = 0.0f;
    float insetBottom_ = 0.0f;
    float originX_ = 0.0f;
    float originY_ = 0.0f;
    QuadRect viewport_{0, 0, 0, 0};
    std::shared_ptr<GpuTexture> glyphTexture_;
    std::vector<Sprite*> targets_;
    std::vector<TouchDrawable*> drawables_;
    float touchX_ = 0.0f;
    float touchY_ = 0.0f;
    std::vector<std::unique_ptr<TouchTracker>> trackers_; // active ones first
    int activeTrackers_ = 0;
    const std::vector<Sprite*>* offeredPath_ = nullptr; // the chain a begin or end is being offered along
};

// The game's stage (the one the frame draws); null until the game installs it.
Stage* mainStage();
void setMainStage(Stage* stage);
// Appends the object as the last child of the stage's root (the main stage when none is given).
void addToStage(DisplayObject& object, Stage* stage = nullptr);
// Whether the object's parent chain reaches a stage's root (false without a parent).
bool isOnStage(const DisplayObject& object);
// Whether the object's parent chain reaches the given stage's root (false for a null object or stage).
bool isDescendantOfStage(Stage* stage, const DisplayObject* object);

} // namespace ql
