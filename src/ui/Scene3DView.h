#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/String.h"

#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "ui/DisplayObject.h"

// A display object that shows 3-D content inside the 2D display list: at its place in the draw order it
// hands its content the frame's camera (view and projection), the play time of the content's animation,
// its colour and the screen viewport (the screen box of its clip rectangle, scissored; the whole target
// without one), then draws its 2D children on top.
//
// The content is whatever a higher layer makes of a model (the scene and model libraries stand above the
// display list): it implements IScene3DContent and may draw through the context's batch renderer (its
// projection stack and triangles) or record its own pass. The view keeps the play range and time.

namespace ql {

struct Scene3DFrame {
    QuadRect viewport{0, 0, 0, 0}; // pixels, top-left origin
    Matrix2x3 screenMatrix;        // the view's local space to pixels
    Matrix4 view;
    Matrix4 projection;
    float time = 0.0f;
    float dt = 0.0f; // the draw's frame time, seconds
    float uniformScale = 1.0f;
    ColorTransform colour;
};

class IScene3DContent {
public:
    virtual ~IScene3DContent() = default;
    // Draws the content for one frame; true when something reached the screen.
    virtual bool drawScene(DrawContext& context, const Scene3DFrame& frame) = 0;
    // The content's animation from `start` to `end` (0, 0 without one).
    virtual void timeRange(float& start, float& end) const {
        start = 0.0f;
        end = 0.0f;
    }
    // Time units of the content's animation a second of play (1 unless the content says otherwise).
    virtual float playRate() const { return 1.0f; }
    // Whether a point of the viewport (pixels) touches the content.
    virtual bool hitTest(const Scene3DFrame&, float, float) const { return false; }
};

class Scene3DView : public Sprite {
public:
    Scene3DView() = default;
    explicit Scene3DView(std::shared_ptr<IScene3DContent> content) { setContent(std::move(content)); }

    bool isScene3DView() const override { return true; }

    // Takes the content; the play range becomes the content's whole animation and the time its start.
    void setContent(std::shared_ptr<IScene3DContent> content);
    const std::shared_ptr<IScene3DContent>& getContent() const { return content_; }

    void setCameraMatrices(const Matrix4& view, const Matrix4& projection) {
        view_ = view;
        projection_ = projection;
    }
    const Matrix4& getViewMatrix() const { return view_; }
    const Matrix4& getProjection() const { return projection_; }

    // The clip rectangle in the view's own space: its screen box becomes the viewport. An inverted one
    // (right < left or bottom < top, or not a number) removes it: the view draws as if it had none.
    void setClipRect(const QuadRect& rect) {
        hasClipRect_ = rect.right >= rect.left && rect.bottom >= rect.top;
        if (hasClipRect_) clipRect_ = rect;
    }
    void clearClipRect() { hasClipRect_ = false; }
    bool hasClipRect() const { return hasClipRect_; }
    const QuadRect& getClipRect() const { return clipRect_; }
    // Clips to what `object` draws, brought into the view's space (both must hang in one tree); false when
    // the object draws nothing or the view's transform cannot be inverted.
    bool clipToObject(DisplayObject& object);

    // Time.
    float getTime() const { return time_; }
    float getStart() const { return start_; }
    float getEnd() const { return end_; }
    // The whole seconds of the content's animation.
    int getDuration() const { return static_cast<int>(end_ - start_); }
    // time = min(start + offset, end).
    void setTime(float offset);
    void setPlayRange(float from, float to) {
        rangeStart_ = from;
        rangeEnd_ = to;
    }
    float getRangeStart() const { return rangeStart_; }
    float getRangeEnd() const { return rangeEnd_; }
    void setRate(float rate) { rate_ = rate; }
    void setLooping(bool looping) { looping_ = looping; }
    void setPlaying(bool playing) { playing_ = playing; }
    bool isPlaying() const { return playing_; }
    // Advances the time by dt x rate: when looping, a time past rangeEnd + 1 goes back by whole lengths
    // (rangeEnd + 1 - rangeStart) until it is at most rangeEnd + 1; otherwise a time past rangeEnd is held
    // at rangeEnd.
    void advanceAnimation(float dt);
    // playing with the time at the start / stopped at the start.
    void playFromStart() {
        playing_ = true;
        time_ = start_;
    }
    void resetAnimation() {
        playing_ = false;
        time_ = start_;
    }
    // The range the advance wraps within when looping (the play range).
    void setLoopRange(float from, float to) { setPlayRange(from, to); }

    // The named parts of the model, each shown or hidden (all shown when set). Changing a part's visibility
    // sets the changed flag, which the drawing clears once it has applied the parts.
    void setPartNames(const std::vector<String>& names);
    int partCount() const { return static_cast<int>(parts_.size()); }
    // The name of part i; a shared empty text for an index without a part.
    const String& getPartName(int i) const;
    bool isPartVisible(int i) const { return i >= 0 && i < partCount() && parts_[static_cast<size_t>(i)].visible; }
    // Each part is shown exactly when its name is `name`.
    void showOnlyPart(const String& name);
    // The parts of that name are shown; the others keep their state.
    void showPart(const String& name);
    // Every part whose name begins with `prefix` is hidden.
    void hidePartsWithPrefix(const String& prefix);
    bool partsChanged() const { return partsChanged_; }
    void clearPartsChanged() { partsChanged_ = false; }

    void setUniformScale(float scale) { uniformScale_ = scale; }
    float getUniformScale() const { return uniformScale_; }

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) override;

private:
    Scene3DFrame frameFor(const DrawContext& context, const Matrix2x3& matrix, const ColorTransform& colour) const;

    std::shared_ptr<IScene3DContent> content_;
    Matrix4 view_;
    Matrix4 projection_;
    QuadRect clipRect_{0, 0, 0, 0};
    bool hasClipRect_ = false;
    float rate_ = 1.0f;
    float start_ = 0.0f;
    float end_ = 0.0f;
    float time_ = 0.0f;
    float rangeStart_ = 0.0f;
    float rangeEnd_ = 0.0f;
    bool looping_ = true;
    bool playing_ = true;
    float uniformScale_ = 1.0f;
    struct Part {
        String name;
        bool visible = true;
    };
    void setPartVisible(Part& part, bool visible);
    std::vector<Part> parts_;
    bool partsChanged_ = false;
    QuadRect lastViewport_{0, 0, 0, 0}; // of the last draw, for touches
};

} // namespace ql
