#include "battle_view/model/CharacterModelSet.h"

#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "app/GameInstance.h"

namespace ql {

CharacterModelSet::CharacterModelSet() : poseJobsAtStart_(CharacterModel::poseJobsQueued()) {
    GameInstance::setPoseFinisher(&finishPendingModelPoses);
}
CharacterModelSet::~CharacterModelSet() = default;

CharacterModel* CharacterModelSet::find(int32_t objectId) const {
    const auto at = models_.find(objectId);
    return at != models_.end() && CharacterModel::isLive(at->second) ? at->second : nullptr;
}

void CharacterModelSet::update(const ObjectSet& set, int32_t, float) {
    std::map<int32_t, CharacterModel*> shown;
    for (const auto& object : set.objects) {
        if (object == nullptr || object->kind() != ClientBattleObject::kCharacter) continue;
        const auto* visual = dynamic_cast<const CharacterVisual*>(object->getVisual());
        CharacterModel* model = visual != nullptr ? visual->characterModel() : nullptr;
        if (model == nullptr) continue;
        const auto before = models_.find(object->id);
        if (before == models_.end() || before->second != model) ++made_;
        shown[object->id] = model;
    }
    models_ = std::move(shown);
}

int32_t CharacterModelSet::live() const {
    int32_t count = 0;
    for (const auto& [id, model] : models_) count += CharacterModel::isLive(model) ? 1 : 0;
    return count;
}

int64_t CharacterModelSet::poseJobs() const {
    return CharacterModel::poseJobsQueued() - poseJobsAtStart_;
}

int32_t CharacterModelSet::shownParts() const {
    int32_t parts = 0;
    for (const auto& [id, model] : models_) {
        if (!CharacterModel::isLive(model)) continue;
        for (const AssembledPart& part : model->model()->parts) parts += part.visible ? 1 : 0;
    }
    return parts;
}

int32_t CharacterModelSet::animated() const {
    int32_t count = 0;
    for (const auto& [id, model] : models_) count += CharacterModel::isLive(model) && model->hasAnimations() ? 1 : 0;
    return count;
}

int finishPendingModelPoses() {
    const int characters = CharacterModel::finishAllCharacterModelPoses();
    return characters + AnimatedModelView::finishAllModelViewPoses();
}

} // namespace ql
