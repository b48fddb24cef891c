#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "render/BatchRenderer.h"
#include "ui/ColorTransform.h"
#include "ui/DrawContext.h"
#include "ui/Matrix2x3.h"
#include "ui/TouchDispatcher.h"

// The display list: a tree of display objects that the stage draws every frame.
//
// Every object has a visible flag, a colour transform, a 2D matrix into its parent's space, a flags word
// (bits 0-9 render flags, bits 10-31 the stamp of the last pass in which it drew on screen), two touch
// masks and its parent with its index there. Kinds are told apart by virtual type tests, never by
// run-time type information. A Sprite never owns its children; their creator does (a MovieClip owns its
// timeline instances, a widget its parts). Destroying a display object first removes it from its parent.
//
// Touch masks hold one bit per touch: bit (id mod 32), so ids 0 to 31 each have a bit of their own and -1
// (no touch) lands on bit 31. touchMask: touches that began on the object and are held; pendingTouchMask:
// touches that lie over it now.

namespace ql {

class ClipTexture;
class ShapeDefinition;
class Sprite;
class Stage;

// Something drawn in 3-D that a touch can reach (a scene node's model view); the stage lists the ones a
// touch pass reached beside its sprites.
class TouchDrawable {
public:
    virtual ~TouchDrawable() = default;
};

class DisplayObject {
public:
    DisplayObject() = default;
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    virtual bool isSprite() const { return false; }
    virtual bool isMovieClip() const { return false; }
    virtual bool isTextField() const { return false; }
    virtual bool isShape() const { return false; }
    virtual bool isMaskMarker() const { return false; }
    virtual bool isScrollView() const { return false; }
    virtual bool isButton() const { return false; }
    virtual bool isClipWidget() const { return false; }
    virtual bool isScene3DView() const { return false; }
    // A sprite that plays a part of an effect (the battle view's SpriteEffect): besides the display
    // operations it answers the effect operations (stop, update, isFinished, its 3-D position, direction,
    // looping, forget, attach and its two scales).
    virtual bool isEffectSprite() const { return false; }

    Sprite* getParent() const { return parent_; }
    int getIndexInParent() const { return indexInParent_; }
    // Takes the object out of its parent's child list (nothing without a parent).
    void removeFromParent();

    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }

    // Transform.
    const Matrix2x3& getMatrix() const { return matrix_; }
    void setMatrix(const Matrix2x3& m) { matrix_ = m; }
    float getX() const { return matrix_.tx; }
    float getY() const { return matrix_.ty; }
    void setX(float x) { matrix_.tx = x; }
    void setY(float y) { matrix_.ty = y; }
    void setPosition(float x, float y) { matrix_.tx = x; matrix_.ty = y; }
    // Writes a and d directly (there is no separate rotation).
    void setScale(float sx, float sy) { matrix_.a = sx; matrix_.d = sy; }
    // Both at once. An effect sprite takes it as its effect scale: it is shown at that times its second
    // scale, which it keeps.
    virtual void setScale(float s) { setScale(s, s); }
    void setScaleX(float sx) { matrix_.a = sx; }
    void setScaleY(float sy) { matrix_.d = sy; }
    float getScaleX() const { return matrix_.a; }
    float getScaleY() const { return matrix_.d; }
    // The position rounded down to whole units (sharp edges for pixel-aligned art).
    void setPositionRounded(float x, float y);

    // Colour.
    const ColorTransform& getColorTransform() const { return colour_; }
    ColorTransform& colorTransform() { return colour_; }
    void setColorTransform(const ColorTransform& c) { colour_ = c; }
    void setAlpha(float alpha) { colour_.setAlpha(alpha); }
    float getAlpha() const { return static_cast<float>(colour_.multiplyAlpha) / 255.0f; }

    // Flags.
    uint32_t getFlags() const { return flags_; }
    // Sets or clears bits of the flag word (the look and blend bits; the pass stamp is the renderer's).
    void setFlagBits(uint32_t bits) { flags_ |= bits & RenderFlag::kLowBits; }
    void clearFlagBits(uint32_t bits) { flags_ &= ~(bits & RenderFlag::kLowBits); }
    void addRenderFlags(uint32_t bits) { setFlagBits(bits); }
    // Render flag 16: no meaning to the renderer; passed down to the children's draws with the others.
    void setRenderFlag16(bool on) { on ? setFlagBits(RenderFlag::kFlag16) : clearFlagBits(RenderFlag::kFlag16); }
    uint32_t getPassStamp() const { return flags_ & ~RenderFlag::kLowBits; }
    void setDisabledFlag(bool disabled);
    // The disabled (dimmed) look alone; the alpha stays.
    void setDimmed(bool dimmed) { setDisabledFlag(dimmed); }
    // The disabled flag, and alpha 0.7 when the object is both disabled and dimmed (1.0 otherwise).
    void setDimmed(bool disabled, bool dim);
    // The same on an object that may be null (nothing then).
    static void setDimmed(DisplayObject* object, bool disabled, bool dim);
    void setBlendMode(uint32_t mode);
    uint32_t getBlendMode() const { return (flags_ & RenderFlag::kBlendMask) >> RenderFlag::kBlendShift; }

    uint32_t getTouchMask() const { return touchMask_; }
    uint32_t getPendingTouchMask() const { return pendingTouchMask_; }
    static constexpr int kTouchBits = 32;
    static uint32_t touchBit(int touchId) { return 1u << (static_cast<unsigned>(touchId) & 31u); }

    int walkMark = 0; // scratch value of tree walks

    // Drawing: composes the object's matrix and colour onto the parent's and hands its quads to the
    // context. True when something reached the viewport. `flags` carries the parent's render flags.
    virtual bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                      uint32_t flags, float dt) = 0;
    // Touch-target collection (see Sprite); leaves answer whether the stage's touch point lies on them.
    virtual bool collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix);
    // Clears the touch state of the object (and of its subtree for sprites).
    virtual void cancelTouches();
    // Nothing for a leaf; a sprite stores the flag and passes it to its children.
    virtual void setInteractive(bool) {}

    // The box of what the object draws, in its parent's space (its own matrix applied); a hidden object is
    // measured as if shown. When it draws nothing, the empty box at its position (tx, ty).
    QuadRect getBounds();
    // The same box in stage space (through every ancestor).
    QuadRect getStageBounds();
    // The box in the space of `space`: through the ancestors below it (every one when it is not an
    // ancestor); with a null space, in the object's own orientation without its translation.
    QuadRect getBoundsIn(const DisplayObject* space);
    void getSize(float& outWidth, float& outHeight, const DisplayObject* space);
    // The size of the box with a null space.
    virtual float getWidth() const;
    virtual float getHeight() const;
    // Scales x (or y) so that the box in the parent's space becomes `width` wide (`height` high); nothing
    // for an object that draws nothing on that axis or a size that is not above 0.
    void stretchToWidth(float width);
    // Both at once from one measurement: the box in the parent's space becomes width x height (an axis
    // whose box is empty keeps its scale).
    void scaleToSize(float width, float height);
    // A point of `from`'s space in `to`'s space (through the stage); false when `to` cannot invert.
    static bool localToLocal(const DisplayObject& from, const DisplayObject& to, float x, float y, float& outX,
                             float& outY);
    // Stretches the object along its parent's y (or x) axis so that its box has that height (width);
    // an empty box or a size that is not positive changes nothing.
    void setHeight(float height);
    void setWidth(float width);
    // Points between the object's space and the stage.
    void localToStage(float x, float y, float& outX, float& outY) const;
    // False when the stage matrix cannot invert (determinant 0); the point then goes through it uninverted.
    bool stageToLocal(float x, float y, float& outX, float& outY) const;
    Matrix2x3 getStageMatrix() const;
    // base, then the matrices of object's parents up to (not including) stopAt from the outermost in, then
    // object's own: object's transform into stopAt's space (null: the stage's) seen through base. The
    // chain is gathered in the thread's scratch list, which grows by a quarter when full.
    static Matrix2x3 concatenatedTransform(const DisplayObject& object, const DisplayObject* stopAt,
                                           const Matrix2x3& base = Matrix2x3());
    void localToGlobal(float x, float y, float& outX, float& outY) const { localToStage(x, y, outX, outY); }
    // With floorToPixel both results are rounded down to whole pixels.
    void localToGlobal(float x, float y, float& outX, float& outY, bool floorToPixel) const;
    bool globalToLocal(float x, float y, float& outX, float& outY) const { return stageToLocal(x, y, outX, outY); }

    // The stage whose root this object hangs under, or null.
    Stage* getStage() const;
    // Whether the parent chain reaches a stage's root.
    bool isDescendantOfStage() const { return getStage() != nullptr; }

    // Puts back the visible flag and flags word a measurement saved (no Sprite pass-down of visibility).
    void restoreMeasuredState(bool visible, uint32_t flags) { visible_ = visible; flags_ = flags; }

protected:
    friend class Sprite;
    // Multiplies the matrix in the parent's space: x' by sx, y' by sy (the translation stays).
    void scaleInParent(float sx, float sy);
    Sprite* parent_ = nullptr;
    int32_t indexInParent_ = -1;
    bool visible_ = true;
    ColorTransform colour_;
    Matrix2x3 matrix_;
    uint32_t flags_ = 0;
    uint32_t touchMask_ = 0;
    uint32_t pendingTouchMask_ = 0;
};

// A display object with an ordered list of children (not owned), an interactive flag, an optional hit
// rectangle and the touch protocol of the stage's touch routing.
class Sprite : public DisplayObject {
public:
    static constexpr int kMaxChildren = 65534;

    Sprite();
    // A sprite with room for `capacity` children (its low 16 bits); a negative capacity reserves nothing.
    explicit Sprite(int capacity);
    ~Sprite() override;

    bool isSprite() const override { return true; }
    virtual Stage* stageOwner() const { return nullptr; }

    // Appends the child (taking it from its former parent first; a child of this sprite moves to the end).
    // Null, the sprite itself, an ancestor of it and a child beyond kMaxChildren are refused (the last two
    // reported). False when refused.
    bool addChild(DisplayObject* child);
    // Inserts at `index` (clamped to 0 .. count). A child of this sprite moves so that it stands before
    // the child now at `index` (one place lower when it comes from before it; last past the end).
    bool addChildAt(DisplayObject* child, int index);
    // Makes room for `n` children (at most kMaxChildren) so that adding them moves no list; never shrinks.
    void reserveChildren(int n);
    int getChildCapacity() const { return static_cast<int>(children_.capacity()); }
    // Removes the child when it is one of this sprite's; false otherwise.
    bool removeChild(DisplayObject* child);
    // Removes the child at the index; on stage the child's touches end first. Null outside the list.
    virtual DisplayObject* removeChildAt(int index);
    void removeAllChildren();
    int getNumChildren() const { return static_cast<int>(children_.size()); }
    // The child count as a 16-bit number (a sprite holds at most kMaxChildren, well below its range).
    uint16_t getChildCountShort() const { return static_cast<uint16_t>(children_.size()); }
    DisplayObject* getChildAt(int index) const;
    int getChildIndex(const DisplayObject* child) const;
    // Moves a child of this sprite to the index (clamped); objects of other parents are ignored.
    void moveChildToIndex(DisplayObject* child, int index);
    // Moves `object` into `container` at `index` (-1: at the end) so that it stays where it was on
    // screen: its position is carried from the old parent's space into the container's. An object without
    // a parent keeps its position (and a debug line says so). False when the container refuses it.
    static bool placeChildAt(DisplayObject* object, Sprite* container, int index);

    bool isInteractive() const { return interactive_; }
    void setInteractive(bool interactive) override;
    void setVisible(bool visible) override;

    // Hit rectangle in local space: when set, a touch outside it reaches none of the children unless
    // `extends` is set.
    void setHitRect(const QuadRect& rect, bool extends = false);
    void clearHitRect() { hasHitRect_ = false; }
    // Whether the hit rectangle, through `matrix` (the sprite's composed matrix), reaches the context's
    // viewport (false without a hit rectangle).
    bool isHitRectOnScreen(DrawContext& context, const Matrix2x3& matrix) const;
    bool hasHitRect() const { return hasHitRect_; }
    const QuadRect& getHitRect() const { return hitRect_; }

    // How a MovieClip steps its timeline (0 one frame per due step, 1 catch up, 2 catch up and tween);
    // every new sprite copies the process-wide default, which the client takes from its settings table.
    uint8_t playbackMode = 0;
    static void setDefaultFrameStepMode(uint8_t mode);
    static uint8_t defaultFrameStepMode();
    // This sprite's mode only (its children keep theirs).
    void setPlaybackMode(uint8_t mode) { playbackMode = mode; }
    // Sets playbackMode on this sprite and on every clip child, recursively through clips (plain sprite
    // children and what is below them keep theirs).
    void setFlagRecursive(uint8_t mode);

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) override;
    void cancelTouches() override;
    // Interactive and the point (stage space) inside the stage bounds, edges included.
    bool hitTest(float x, float y);

    // Whether the touch that began on this sprite is still held.
    bool isTouchPressed(int touchId) const { return (touchMask_ & touchBit(touchId)) != 0; }
    // Whether the stage's current touch point lies in the hit rectangle through `matrix`.
    bool hitTestHitRect(const Stage& stage, const Matrix2x3& matrix) const;

    // Touch protocol (positions in stage units). The base forms keep the masks and consume nothing.
    virtual bool onTouchBegin(const TouchEvent& event);
    virtual bool onTouchMove(const TouchEvent& event);
    virtual bool onTouchEnd(const TouchEvent& event);
    virtual void markTouchPending(int touchId);
    virtual void clearTouchPending(int touchId);
    virtual void releaseTouch(int touchId);
    void releaseAllTouches();

protected:
    bool drawChildren(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& colour, uint32_t flags,
                      float dt);
    void detachAt(int index);

    std::vector<DisplayObject*> children_;
    bool interactive_ = false;
    bool hasHitRect_ = false;
    bool hitRectExtends_ = false;
    QuadRect hitRect_{0, 0, 0, 0};
};

// One drawn item of a shape: a quad given by its rectangle, with texture coordinates, a colour and an
// optional texture.
struct ShapeItem {
    QuadRect rect{0, 0, 0, 0};
    QuadRect uv{0, 0, 1, 1};
    std::array<float, 4> rgba{1, 1, 1, 1};
    std::shared_ptr<GpuTexture> texture;
    uint32_t material = 0;
    // A texture of a clip file (drawn through its device texture, made on first draw); it wins over
    // `texture`. The clip file that holds it outlives the shapes made from it.
    const ClipTexture* clipTexture = nullptr;
};

// A display object drawn from the items of a shape definition of a clip file (shared with the definition)
// or from items of its own.
class Shape : public DisplayObject {
public:
    Shape() = default;
    explicit Shape(const std::vector<ShapeItem>* sharedItems) : shared_(sharedItems) {}
    // A shape of a clip's shape definition: it borrows the definition's items for its whole life (the
    // definition keeps and frees them).
    static std::unique_ptr<Shape> createFromDefinition(const ShapeDefinition& definition);
    bool isShape() const override { return true; }

    const std::vector<ShapeItem>& items() const;
    // Gives the shape items of its own (replacing shared ones).
    void setItems(std::vector<ShapeItem> items);
    int getItemCount() const { return static_cast<int>(items().size()); }
    // Drops the items (its own ones are freed; shared ones stay with their definition): draws nothing.
    void clearItems();
    // Whether the items are the shape's own (not a definition's).
    bool ownsItems() const { return shared_ == nullptr; }
    // Precise touches test the touch point against each item's own outline through the shape's matrix
    // (and only inside the stage's touch area); otherwise a touch hits an item's box on the stage, as the
    // renderer culls it. Either the shape's own flag or the process-wide switch (off by default) selects it.
    void setPreciseHitTest(bool precise) { preciseHitTest_ = precise; }
    bool getPreciseHitTest() const { return preciseHitTest_; }
    static void setPreciseTouches(bool on);
    static bool preciseTouches();

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) override;

protected:
    // Draws the items through `matrix` (the shape's own matrix already applied).
    bool drawComposed(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& parentColour,
                      uint32_t flags);
    // The same for a list of items in place of the shape's.
    bool drawItemList(DrawContext& context, const Matrix2x3& matrix, const ColorTransform& parentColour,
                      uint32_t flags, const std::vector<ShapeItem>& list);

private:
    const std::vector<ShapeItem>* shared_ = nullptr;
    std::vector<ShapeItem> own_;
    bool preciseHitTest_ = false;
};

// A display object that switches the renderer's mask mode by its code: 0x26 begins a mask (what follows
// writes the stencil), 0x27 begins the masked content, 0x28 ends the masked section.
class MaskMarker : public DisplayObject {
public:
    static constexpr uint8_t kBeginMask = 0x26;
    static constexpr uint8_t kBeginContent = 0x27;
    static constexpr uint8_t kEndMask = 0x28;

    explicit MaskMarker(uint8_t code) : code_(code) {}
    bool isMaskMarker() const override { return true; }
    uint8_t getCode() const { return code_; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool collectTouchTargets(Stage&, const Matrix2x3&) override { return false; }

private:
    uint8_t code_;
};

// Resets the object's own matrix and answers the matrix that makes its box (measured unmoved) fill
// width x height from the origin; identity for an empty box.
Matrix2x3 fitBoundsInto(DisplayObject& object, float width, float height);

} // namespace ql
