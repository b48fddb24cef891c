#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle_view/model/CharacterMaterials.h"
#include "battle_view/view/EffectPlayers.h"
#include "core/String.h"
#include "ui/ColorTransform.h"

// One animated 3-D model in a scene: the model assembled from an appearance (table 29) under its own scene
// node, an animation mixer over its skeleton whose layers are addressed by small animation ids, each id
// bound to an animation row (table 24), optionally a clip row (table 30) played in step on the model's
// clip texture and an effect row (table 7) started on the model with the animation. The view is an effect
// anchor: effects follow it and find its named nodes. Each bound clip is loaded with its binding and owned
// by it; the view's clip holder shows the clip of the animation started last and draws it into the
// model's square clip texture, which the materials that ask for it sample. (The scene's node header stays out of this one: its
// names meet the battle's in unity batches.) The character models make a few for extra models,
// the screens' model viewports one per shown character. Main thread only, but for the pose job that
// update posts and finishPose joins.

namespace ql {

class AnimationMixer;
class AssembledModel;
class CharacterData;
class CharacterModelDraw;
class CharacterModelSkin;
struct CharacterMaterialSetup;
class ClipHolder;
class ModelMaterial;
class MovieClip;
class SnapshotTarget;
class Table07Data;
class Table24Data;
class Table29Data;
class Table30Data;
class SceneNode;
class Task;
class TextureSlot;
class WorldView;

class AnimatedModelView : public EffectAnchor {
public:
    struct ClipBinding {
        ClipBinding();
        ~ClipBinding();
        ClipBinding(ClipBinding&&) noexcept;
        ClipBinding& operator=(ClipBinding&&) noexcept;
        int32_t id = 0;
        const Table30Data* clipRow = nullptr;
        // The row's clip, loaded and placed for the clip texture (null: the row named no file, or it did
        // not load).
        std::unique_ptr<MovieClip> clip;
        int32_t clipFrame = -1;
    };
    struct EffectBinding {
        int32_t id = 0;
        const Table07Data* effectRow = nullptr;
    };
    // A pose job still running after this long is reported (and still waited for).
    static constexpr int kPoseWaitMilliseconds = 200;
    // Appearance names with this prefix get the large clip texture.
    static constexpr const char* kSharpClipPrefix = "hero_";
    // The directory the clip rows' files are below and the path separator: the rows name their files
    // from the data folder, as every data path does.
    static constexpr const char* kClipDirectory = "";
    static constexpr char kClipSeparator = '/';
    // A mesh material whose base texture names this samples the view's clip texture instead; so does any
    // other texture of it that names this (the single-textured set-up's third texture). Every copy of a
    // material the view makes is bound so (bindMarkedTextures). The attached visuals' single-textured
    // set-up names the same texture.
    static constexpr const char* kClipTextureMarker = character_materials::kAttachedSingleTextureMarker;

    // effects: the scene's running effects (may be null: bound effects are not started); partSetup 0, 2
    // or 3 selects the parts' base matrix (others leave them); materialTemplate is copied into a material of
    // the view's own for every mesh (null: the default set-up, setupDefaultMaterials, for the appearance row
    // and materialSuffix); the clip texture is sized by
    // textureScale. With bindDefaults the default ids are bound and, when id 1 has a layer, it becomes the
    // current animation.
    AnimatedModelView(BattleEffectList* effects, SceneNode* parentNode, const CharacterData* characterRow,
                      const Table29Data* appearanceRow, int partSetup, const String& materialSuffix,
                      const ModelMaterial* materialTemplate, float textureScale, bool bindDefaults);
    // A view of a model file of its own (an arena object's model): every part of the file (or those its
    // text lists), the default material set-up without an appearance row, no bound animations and the
    // smallest clip texture. Nothing is assembled from a file that does not load (reported by the loader).
    AnimatedModelView(BattleEffectList* effects, SceneNode* parentNode, const String& modelFile, int partSetup);
    ~AnimatedModelView() override;
    AnimatedModelView(const AnimatedModelView&) = delete;
    AnimatedModelView& operator=(const AnimatedModelView&) = delete;

    void addAnimation(int32_t id, const Table24Data* animationRow, const Table30Data* clipRow, const Table07Data* effectRow);
    // Starts `id` (its layer rewound) with a cross-fade of fadeTime seconds (negative: the layers' own);
    // nextId (negative: none, the queue cleared) becomes the current id at once when `id` fades out by
    // itself, else it is queued to follow without a fade; the clip of `id` shows from time 0; the
    // effects started before are removed and, withEffect, the effect bound to `id` starts on the model at
    // the node's mean scale. False (nothing changed) when the model has no animation `id`.
    bool setAnimation(int32_t id, int32_t nextId, bool withEffect, float fadeTime);
    // The state change a model group asks of its members: nothing (false) when the model has no animation
    // `a`; else `a` restarts and blends in over `blend` seconds while the others fade out; `b` (negative:
    // none) follows it, queued behind the current cycle when `a` loops, made the current animation at once
    // when it does not; the clip bound to `a` is shown from frame 0 (no clip without a binding) and the effect
    // bound to `a` starts on the model (flag 1) when the view has a scene's effects.
    bool setState(int32_t a, int32_t b, float blend);
    // State changes (setState, setAnimation) asked of views since the process started, and those that found
    // their animation.
    static int64_t statesAsked();
    static int64_t statesApplied();
    void playAnimation(int32_t id, float timeFactor);
    bool fadeInAnimation(int32_t id);
    // Nothing for scale kind 0; else the node and (withEffects) the running effects take the row's display
    // scale of that kind (takeScale).
    void applyScale(bool withEffects);
    // The scale step of applyScale for a value its owner has: s = value when above 0, else 1; the node's
    // uniform scale becomes s (unchanged within 0.0001) and, withEffects, so does every effect the view
    // started that still runs. The carried models take their character's scale through it each frame.
    void takeScale(float value, bool withEffects);
    // The effects the view started that still run take scale s (a non-finite s changes nothing); how many.
    int rescaleActiveEffects(float s);
    // Joins the last pose; a character whose row has the spinner flag turns its spinner node (the stepped
    // turn node: 30 degrees each whole second, settling with a wobble); the companion takes the node's
    // scale; then posts the next pose (the mixer advanced by dt, the skeleton posed) and shows the clip of
    // the dominant animation.
    void update(float dt);
    // The binding whose animation weighs most (above 0; the first of equals), else the first binding of the
    // mixer's current animation unless its clip is missing; -1 when none.
    int chooseClipBinding() const;
    // Joins the pending pose job, however long it takes (reported once when it is late), then, unless the
    // GPU path draws the joints, counts a parts refresh from the evaluated pose. Nothing without a job.
    bool finishPose();
    // Pose jobs joined whose pose the parts took on the CPU path.
    int64_t poseRefreshes() const { return poseRefreshes_; }
    static int finishAllModelViewPoses();
    static int liveViews();
    // Whether `view` is a view that has not gone (a set that only points at views checks before use).
    static bool isLive(const AnimatedModelView* view);

    // The square clip texture's side for a texture scale: 512 x scale (2048 x scale for the large one),
    // even, at least 4, at most 512 (1024).
    static int clipTextureSide(float textureScale, bool large);
    // A clip file's path below a directory: directly joined when the directory ends with the separator or
    // the file begins with it, with the separator between them for any other non-empty directory, the
    // file alone without a directory.
    static String joinClipPath(const char* directory, char separator, const String& file);
    // Whether a clip path stays below the data folder: not empty, not absolute, no backslash and no ".."
    // segment. A row's path that leaves it is refused (reported) and gives no clip.
    static bool clipPathStaysInside(const String& path);
    // The clip of a clip row, loaded now (its file below kClipDirectory) and placed on a texture of
    // width x height: scaled by size / 512, moved down by the height. Null for a row without a file, a
    // file that does not load or a missing export (reported by the loaders).
    static std::unique_ptr<MovieClip> loadBoundClip(const Table30Data* clipRow, int width, int height,
                                                    const char* directory = kClipDirectory,
                                                    char separator = kClipSeparator);

    // While clipTextureLive: the clip holder draws its clip into `target` (null: its own texture) with
    // clipTargetOption, moved on by dt. True when something was drawn.
    bool renderClipTexture(SnapshotTarget* target, float dt);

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
    // The clip row whose binding the holder shows (null: none) and the frame index applied last.
    const Table30Data* shownClip() const { return shownClip_; }
    int32_t clipFrameIndex() const;
    ClipHolder* clipHolder() const { return clipHolder_.get(); }
    // For a view a character's visual carries: every mesh gets a private material set up for the view's
    // character row (setupAttachedMaterials, with the primary textures: our rows carry no flag that picks
    // the other pair), the suffix spliced into its extra textures, and, when the model is single-textured,
    // the view's clip texture as its third texture. Once, as the visual is made.
    CharacterMaterialSetup setUpAttachedMaterials(const String& suffix);
    // Materials the view made for its meshes (from the template, for the clip texture, or attached).
    int32_t ownMaterials() const { return static_cast<int32_t>(materials_.size()); }
    // The scene node's mean scale.
    float nodeScale() const;

    // The view drawn in a world (a character's carried model): its skin is made once from the model's
    // shown parts with their materials (each piece drawing with a copy of its own, so that what the
    // device bound outlives the view), skinned again by every pose job the view's update posts, and its
    // drawn side enters the world as one of its objects, placed where the view's node stands. Main
    // thread; the skin is read only after finishPose.
    void buildSkin();
    const CharacterModelSkin* skin() const;
    // Makes the drawn side (once) and hangs it in `world`; false without a world or a skin.
    bool attachToWorld(const std::shared_ptr<WorldView>& world);
    // The drawn side takes the node's position, rotation and scale, its parts the first part's base matrix.
    void placeDraw();
    // Shows the parts `hidden` does not name (asked with each part's name and its file group's name) and
    // hides the others; when that changes what is shown, a built skin is made again from the shown parts
    // and the drawn side is let go (the next attachToWorld makes it for the new skin). Whether it changed.
    bool showPartsExcept(const std::function<bool(const String&)>& hidden);
    // The drawn side (null until attachToWorld); it leaves its world before anything else of the view goes.
    std::unique_ptr<CharacterModelDraw> draw;

    // A view posed by its owner's pose job instead of its own update (a character's parts model): the
    // state that job works on, shared so that a late job outlives the view.
    struct PoseState;
    std::shared_ptr<PoseState> poseState() const { return pose_; }
    // On the owner's job thread: the view's upper body (the twist node) turned by twistDegrees unless
    // fixedUpper, every layer of `source` copied into the view's layer of the same id, the view's mixer pose
    // applied to its skeleton without advancing it, then its parts skinned on the CPU (once buildSkin ran;
    // a part with skinned pieces takes their box as its posed bounds, the others their joints' box). The
    // number of layers taken over.
    static int poseFollowing(PoseState& follower, const AnimationMixer* source, bool fixedUpper, float twistDegrees);
    // Over the process: the poses of views skinned by poseFollowing.
    static int64_t followingSkins();
    // The model a pose state poses (what an owner posing the view with its own job bounds and refreshes).
    static AssembledModel& posedModel(PoseState& state);

    const CharacterData* characterRow = nullptr;
    const Table29Data* appearanceRow = nullptr;
    uint8_t clipTargetOption = 0;
    BattleEffectList* effects = nullptr;
    std::unique_ptr<SceneNode> node;
    // Whether the node is hidden (a character's carried model hides and shows with its poses).
    bool nodeHidden = false;
    int clipTextureSize = 4;
    String materialSuffix;
    std::vector<ClipBinding> clipBindings;
    std::vector<EffectBinding> effectBindings;
    std::vector<int32_t> activeEffectIds;
    int32_t scaleKind = 0;
    float turnTime = 0.0f;
    // Seconds the spinner node has turned for (only grows).
    float spinTime = 0.0f;
    bool clipTextureLive = true;
    // An extra scene object a model viewport hangs beside the view (the stand its model is shown on; not
    // owned, null: none): every update gives it the scale of the view's node, so that it grows with the model.
    SceneNode* companion = nullptr;
    // The colour transform of a second display object shown with the view (not owned; null: none). For the
    // characters of kSecondColourRows, each update blacks its colours out (multipliers 0) while animation
    // 5 plays or animation 4 plays past the row's frame, and restores them (1) otherwise.
    ColorTransform* secondColour = nullptr;
    struct SecondColourRow {
        const char* name;
        float frame;
    };
    static constexpr SecondColourRow kSecondColourRows[2] = {{"mage", 33.0f}, {"warden", 86.0f}};
    // The multiplier step 7 gives the second colour transform for this character: 0 or 1, or -1 when the
    // character is none of kSecondColourRows (the colours are left alone).
    float secondColourMultiplier() const;

private:
    void applyClipFrame(int32_t id);
    // The holder shows the first binding's clip of the id, moved to `seconds` (none without one).
    void showClipOf(int32_t id, float seconds);
    void setUpMaterials(const ModelMaterial* materialTemplate);
    std::shared_ptr<PoseState> pose_;
    std::shared_ptr<Task> poseFuture_;
    std::unique_ptr<ClipHolder> clipHolder_;
    std::vector<std::unique_ptr<ModelMaterial>> materials_;
    const Table30Data* shownClip_ = nullptr;
    int64_t poseRefreshes_ = 0;
};

// Models that change their animation state together (the extra models a character carries): the state
// asked last (a, then b; -1 before any) and the members (not owned). Each member takes the state on its
// own terms; a member without the animation keeps what it plays.
class AnimatedModelGroup {
public:
    int32_t current = -1;
    int32_t second = -1;
    std::vector<AnimatedModelView*> members;
    // Stores a and b and asks every member for the state; the number of members that took it.
    int setState(int32_t a, int32_t b, float blend);
    // Stores a and b and starts animation a on every member that has it (setAnimation); that number.
    int setAnimation(int32_t a, int32_t b, bool withEffect, float fadeTime);
};

} // namespace ql
