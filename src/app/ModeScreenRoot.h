#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "ui/DisplayObject.h"

// The sprite each play mode puts under its screens. Battle-type modes (battle, map editing) make it with
// two layers: the back one (not interactive) for the arena's view, the front one (interactive) for the
// screen's widgets; every root also has an overlay sprite (not interactive) above them and an attachment
// kept beside the display list. Touches that reach the root through the display tree go first to the
// battle's controller when one exists, else to the map editor's; when that handler takes a touch the root
// reports it consumed, otherwise the sprite's own touch bookkeeping runs. While frozen, everything below
// the root is drawn with a frame time of 0, so no clip moves on. Main thread only.

namespace ql {

class ITouchReceiver;

class ModeScreenRoot : public Sprite {
public:
    static constexpr int kChildCapacity = 2;
    // The creation values of the root's tint (three channels and an alpha) and of its two spacing values.
    static constexpr float kTintChannel = 255.0f;
    static constexpr int kTintAlpha = 170;
    static constexpr float kFirstSpacing = 10.0f;
    static constexpr float kSecondSpacing = 2.0f;

    explicit ModeScreenRoot(bool battleLayers);
    static std::unique_ptr<ModeScreenRoot> create(bool battleLayers);
    // Waits for the pending background task, then lets the layers, overlay, attachment and records go.
    ~ModeScreenRoot() override;

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    bool onTouchBegin(const TouchEvent& event) override;
    bool onTouchMove(const TouchEvent& event) override;
    bool onTouchEnd(const TouchEvent& event) override;
    // The touch's end on the root: the battle's controller (or, without one, the map editor) hears of it
    // as a withdrawn touch, then the sprite lets the touch go.
    void releaseTouch(int touchId) override;

    // Null unless made with the battle layers.
    Sprite* backLayer() const { return backLayer_.get(); }
    Sprite* frontLayer() const { return frontLayer_.get(); }
    Sprite& overlay() const { return *overlay_; }
    Sprite& attachment() const { return *attachment_; }

    bool isFrozen() const { return frozen_; }
    void setFrozen(bool frozen) { frozen_ = frozen; }
    const float* tint() const { return tint_; }
    int tintAlpha() const { return tintAlpha_; }
    float firstSpacing() const { return spacing_[0]; }
    float secondSpacing() const { return spacing_[1]; }

    // Whether touches reaching the root are offered to the battle's controller or the map editor first.
    // A mode whose controller already hears every touch from the mode manager turns it off, so that no
    // handler gets a touch twice.
    bool routesTouches() const { return routesTouches_; }
    void setRoutesTouches(bool on) { routesTouches_ = on; }
    // Where routed touches go instead of the battle controller and map editor (tests; null: those two).
    void setTouchHandlerForTesting(ITouchReceiver* handler) { testHandler_ = handler; }

    // Background work whose end the root waits for before it goes (only a root with the battle layers
    // has the slot; false without it, or while an earlier task is still pending).
    bool runInBackground(std::function<void()> work);
    bool hasPendingTask() const { return pending_.has_value() && pending_->valid(); }
    // Objects the root owns until it goes, and its scratch buffer.
    void keepRecord(std::unique_ptr<DisplayObject> record) { records_.push_back(std::move(record)); }
    int recordCount() const { return static_cast<int>(records_.size()); }
    std::vector<uint8_t>& buffer() { return buffer_; }

private:
    // The handler a touch goes to first (null: none), and whether the handler took it.
    ITouchReceiver* touchHandler() const;

    std::unique_ptr<Sprite> backLayer_;
    std::unique_ptr<Sprite> frontLayer_;
    std::unique_ptr<Sprite> attachment_;
    std::unique_ptr<Sprite> overlay_;
    bool frozen_ = false;
    float tint_[3] = {0.0f, 0.0f, 0.0f};
    int tintAlpha_ = 0;
    float spacing_[2] = {0.0f, 0.0f};
    bool hasTaskSlot_ = false;
    std::optional<std::future<void>> pending_;
    std::vector<std::unique_ptr<DisplayObject>> records_;
    std::vector<uint8_t> buffer_;
    bool routesTouches_ = true;
    ITouchReceiver* testHandler_ = nullptr;
};

} // namespace ql
