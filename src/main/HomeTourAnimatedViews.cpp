#include "main/HomeTourAnimatedViews.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/CharacterModelSet.h"
#include "battle_view/view/EffectPlayers.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table07Data.h"
#include "data/rows/Table24Data.h"
#include "data/rows/Table29Data.h"
#include "main/HomeTourLine.h"
#include "models/AnimationMixer.h"
#include "scene3d/ModelHolder.h"
#include "ui/ClipHolder.h"

namespace {
// The id the walk's viewport binds after the default ids 1 to 22.
constexpr int32_t kStrikeId = 23;
} // namespace

void runHomeTourAnimatedViews(double seconds) {
    const char* const characters[] = {"archer", "knight", "mage"};
    ql::BattleEffectList effects;
    ql::SceneNode viewportRoot;
    std::vector<std::unique_ptr<ql::AnimatedModelView>> views;
    // The stand each model is shown on, hung in the viewport beside its view (before the views: they go first).
    std::vector<std::unique_ptr<ql::SceneNode>> stands;
    std::string shown;
    int clipsBound = 0;
    int clipsDrawn = 0;
    int sparksScaled = 0;
    for (const char* name : characters) {
        const auto* row = dynamic_cast<const ql::CharacterData*>(ql::DataTables::findInTable(ql::String(name), 16, nullptr));
        const ql::Table29Data* appearance = row != nullptr ? row->getDefaultAppearance() : nullptr;
        if (appearance == nullptr) continue;
        // A viewport's view: part set-up 2, the meshes' own materials, a quarter-size clip texture.
        auto view = std::make_unique<ql::AnimatedModelView>(&effects, &viewportRoot, row, appearance, 2, ql::String(),
                                                            nullptr, 0.25f, true);
        stands.push_back(std::make_unique<ql::SceneNode>());
        view->companion = stands.back().get();
        const int32_t first = view->currentAnimation();
        // The viewport binds one id more, the attack with its spark, and starts it with its effect; the
        // view, then its running spark, take the character's scale.
        view->addAnimation(kStrikeId, ql::findInTable24(ql::String("attack"), appearance), nullptr,
                           ql::findInTable7(ql::String("hit_spark"), appearance));
        view->setAnimation(kStrikeId, 1, true, 0.2f);
        view->scaleKind = 1;
        view->applyScale(true);
        for (const int32_t id : view->activeEffectIds) {
            const ql::BattleEffect* effect = effects.find(id);
            sparksScaled += effect != nullptr && std::fabs(effect->scale() - view->nodeScale()) < 1e-4f ? 1 : 0;
        }
        for (const auto& binding : view->clipBindings) clipsBound += binding.clip != nullptr ? 1 : 0;
        if (!shown.empty()) shown += ", ";
        shown += std::string(name) + " " + std::to_string(view->mixer()->layers.size()) + " layer(s) from id " +
                 std::to_string(first) + " to " + std::to_string(view->currentAnimation()) + " then " +
                 std::to_string(view->mixer()->queuedAnimationId);
        views.push_back(std::move(view));
    }
    if (views.empty()) {
        printHomeTourLine(seconds, "animated views: no character with an appearance");
        return;
    }
    // The frames: each view posts its pose, the game instance's pose pass joins them all.
    int joined = 0;
    for (int frame = 0; frame < 6; ++frame) {
        for (const auto& view : views) view->update(1.0f / 30.0f);
        joined += ql::finishPendingModelPoses();
    }
    for (const auto& view : views) clipsDrawn += view->renderClipTexture(nullptr, 1.0f / 30.0f) ? 1 : 0;
    // Characters with the spinner flag turn their spinner node; each view shows its dominant animation's clip.
    int spinners = 0;
    float spinSeconds = 0.0f;
    int clipsShown = 0;
    for (const auto& view : views) {
        if (view->spinTime > 0.0f) {
            ++spinners;
            spinSeconds = view->spinTime;
        }
        clipsShown += view->clipHolder() != nullptr && view->clipHolder()->getClip() != nullptr ? 1 : 0;
    }
    // Each stand grew with its model's scale.
    int standsScaled = 0;
    for (const auto& view : views) {
        const ql::Vector3& at = view->companion->scale;
        standsScaled += std::fabs(at.x - view->nodeScale()) < 1e-4f && std::fabs(at.z - view->nodeScale()) < 1e-4f ? 1 : 0;
    }
    const int side = views.front()->clipTextureSize;
    const float scale = views.front()->nodeScale();
    const int made = static_cast<int>(views.size());
    const int live = ql::AnimatedModelView::liveViews();
    const int effectsStarted = effects.count();
    // The views without a template run the default material set-up; each joined pose refreshed the parts.
    int privateMaterials = 0;
    long long poseRefreshes = 0;
    for (const auto& view : views) {
        privateMaterials += view->ownMaterials();
        poseRefreshes += view->poseRefreshes();
    }
    views.clear();
    printHomeTourLine(seconds,
                      "animated views: %d made: %s. %d poses joined in 6 frames, clip texture %dx%d, %d clip(s) bound, "
                      "%d drawn, %d effect(s) started, %d at their view's scale, scale %.2f. %d live, %d after release. "
                      "%d spinner(s) turning for %.2f s, %d view(s) showing their dominant animation's clip, %d stand(s) at their model's scale. "
                      "materials: %d private, %lld pose refresh(es)",
                      made, shown.c_str(), joined, side, side, clipsBound, clipsDrawn, effectsStarted, sparksScaled,
                      static_cast<double>(scale), live, ql::AnimatedModelView::liveViews(), spinners,
                      static_cast<double>(spinSeconds), clipsShown, standsScaled, privateMaterials, poseRefreshes);
}
