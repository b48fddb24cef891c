#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/view/EffectPlayers.h"
#include "core/String.h"

// One animated 3-D model in a scene: the model assembled from an appearance (table 29) under its own scene
// node, an animation mixer over its skeleton whose layers are addressed by small animation ids, each id
// bound to an animation row (table 24), optionally a clip row (table 30) played in step on the model's
// clip texture and an effect row (table 7) started on the model with the animation. The view is an effect
// anchor: effects follow it and find its named nodes. (The scene's node header stays out of this one: its
// names meet the battle's in unity batches.) The character models make a few for extra models,
// the screens' model viewports one per shown character. Main thread only, but for the pose job that
// update posts and finishPose joins (bounded).

namespace ql {

class AnimationMixer;
class AssembledModel;
class CharacterData;
class Table07Data;
class Table24Data;
class Table29Data;
class Table30Data;
class SceneNode;
class Task;

class AnimatedModelView : public EffectAnchor {
public:
    struct ClipBinding {
        int32_t id = 0;
        const Table30Data* clipRow = nullptr;
        int32_t clipFrame = -1;
    };
    struct EffectBinding {
        int32_t id = 0;
        const Table07Data* effectRow = nullptr;
    };
    static constexpr int kPoseWaitMilliseconds = 200;
    // Appearance names with this prefix get the large clip texture.
    static constexpr const char* kSharpClipPrefix = "hero_";

    // effects: the scene's running effects (may be null: bound effects are not started); partSetup 0, 2
    // or 3 selects the parts' base matrix (others leave them).
    AnimatedModelView(BattleEffectList* effects, SceneNode* parentNode, const CharacterData* characterRow,
                      const Table29Data* appearanceRow, int partSetup, float textureScale, bool bindDefaults);
    ~AnimatedModelView() override;
    AnimatedModelView(const AnimatedModelView&) = delete;
    AnimatedModelView& operator=(const AnimatedModelView&) = delete;

    void addAnimation(int32_t id, const Table24Data* animationRow, const Table30Data* clipRow, const Table07Data* effectRow);
    void setAnimation(int32_t id, int32_t nextId, bool withEffect, float fadeTime);
    void playAnimation(int32_t id, float timeFactor);
    bool fadeInAnimation(int32_t id);
    void applyScale(bool withEffects);
    // Joins the last pose, then posts the next one (the mixer advanced by dt, the skeleton posed).
    void update(float dt);
    bool finishPose();
    static int finishAllModelViewPoses();
    static int liveViews();

    // The square clip texture's side for a texture scale: 512 x scale (2048 x scale for the large one),
    // even, at least 4, at most 512 (1024).
    static int clipTextureSide(float textureScale, bool large);

    // Effect anchor: positions in tiles (the node's units / 300).
    float effectX() const override;
    float effectDepth() const override;
    float effectHeight() const override;
    int32_t effectDirection() const override;
    bool resolveEffectPoint(const String& name, float& px, float& py, float& h, float& s) const override;

    const AssembledModel* model() const;
    AnimationMixer* mixer() const;
    int32_t currentAnimation() const;
    const ClipBinding* clipBindingOf(int32_t id) const;
    const Table30Data* shownClip() const { return shownClip_; }
    int32_t clipFrameIndex() const { return clipFrameIndex_; }
    // The scene node's mean scale.
    float nodeScale() const;

    const CharacterData* characterRow = nullptr;
    const Table29Data* appearanceRow = nullptr;
    uint8_t clipTargetOption = 0;
    BattleEffectList* effects = nullptr;
    std::unique_ptr<SceneNode> node;
    int clipTextureSize = 4;
    std::vector<ClipBinding> clipBindings;
    std::vector<EffectBinding> effectBindings;
    std::vector<int32_t> activeEffectIds;
    int32_t scaleKind = 0;
    float turnTime = 0.0f;
    bool clipTextureLive = true;

private:
    struct PoseState;
    void applyClipFrame(int32_t id);
    std::shared_ptr<PoseState> pose_;
    std::shared_ptr<Task> poseFuture_;
    const Table30Data* shownClip_ = nullptr;
    int32_t clipFrameIndex_ = -1;
};

} // namespace ql
