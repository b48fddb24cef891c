#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "render/ModelSprite.h"
#include "ui/DisplayObject.h"

// A sprite that shows a model view for a game object: it owns the view (its child) and drives the view's
// animation rate each draw, renders the clip textures the model's faces sample before the model is drawn,
// runs the clip textures' work prepared on loading threads, and can clip its drawing to a rectangle.
// Every live model sprite is in one process-wide list (touched on the main thread only).

namespace ql {

class GameData;
class Scene3DView;

// The object a model sprite is made for: its linked data row stands in for a sprite made without one.
class ModelSpriteOwner {
public:
    virtual ~ModelSpriteOwner() = default;
    virtual GameData* linkedData() const = 0;
};

// What a model sprite keeps of the object it was made for.
class ModelSpriteData {
public:
    virtual ~ModelSpriteData() = default;
    const ModelSpriteOwner* owner = nullptr;
    GameData* row = nullptr;
    uint32_t flags = 0;
};

class ModelSprite : public Sprite {
public:
    // The view's rate factor: the fast one unless useSlowRate is set.
    static constexpr float kFastRate = 2.0f;
    static constexpr float kSlowRate = 1.6f;

    // A sprite with room for two children, registered in the live list, made for `owner` (may be null) and
    // `data` (null: the owner's linked data row). Clip textures are `textureWidth` x `textureHeight`.
    static std::unique_ptr<ModelSprite> create(int32_t id, const ModelSpriteOwner* owner, GameData* data,
                                               uint32_t flags, float speedA, float speedB,
                                               std::shared_ptr<ql3dContext> device = nullptr,
                                               int textureWidth = 64, int textureHeight = 64);
    // Leaves the live list; the clip textures resolve their pending work before they go, then the data
    // and the view are deleted.
    ~ModelSprite() override;

    // Takes the view the sprite drives (replacing the old one, which is deleted) and hangs it as a child.
    void setView(std::unique_ptr<Scene3DView> view);
    Scene3DView* getView() const { return view.get(); }

    // The clip textures (device given at creation; without one none can be added).
    ModelClipTexture* addClipTexture(ModelClipTexture::Content content);
    size_t clipTextureCount() const { return clipTextures_ ? clipTextures_->clipTextureCount() : 0; }
    ModelClipTextureSet* clipTextures() const { return clipTextures_.get(); }
    // Renders every clip texture with dt (see ModelClipTextureSet); how many drew.
    int renderClipTextures(const BatchRenderer& screen, float dt);
    // resolvePending on every clip texture, in list order.
    void resolvePending();

    // The rate the view is driven at: scale x (2.0 fast, 1.6 slow) x the time factor, 0 while model
    // animation is off.
    float drivenRate() const;

    // 1. clip textures rendered (dt > 0), 2. pending work resolved, 3. the view's rate set, 4. the clip
    // rectangle (moved by the renderer's viewport origin) set when enabled, 5. the children drawn, 6. the
    // renderer's clip restored.
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

    // Process-wide: the time factor every model sprite's rate is multiplied by, and the switch that stops
    // all model animation.
    static void setTimeFactor(float factor);
    static float timeFactor();
    static void setModelAnimationEnabled(bool enabled);
    static bool modelAnimationEnabled();
    // The live sprites, oldest first, and resolvePending on each one's clip textures.
    static const std::vector<ModelSprite*>& liveSprites();
    static void resolveAllModelSprites();

    Matrix4 transform; // identity at construction
    int32_t id = 0;
    float speedA = 0.0f;
    float speedB = 0.0f;
    float scale = 1.0f;
    std::unique_ptr<ModelSpriteData> dataOwner;
    std::unique_ptr<Scene3DView> view;
    uint8_t clipEnabled = 0;
    QuadRect clipRect{0, 0, 0, 0}; // left, top, right, bottom from the renderer's origin
    int32_t useSlowRate = 0;       // 0 selects the fast factor
    // One value per clip texture (kept beside the texture list, its length the same).
    std::vector<int32_t> clipTextureData;

    // Draws that ran, for reports.
    int draws = 0;

private:
    ModelSprite();

    std::unique_ptr<ModelClipTextureSet> clipTextures_;
};

} // namespace ql
