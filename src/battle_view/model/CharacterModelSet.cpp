#include "battle_view/model/CharacterModelSet.h"

#include <set>

#include "battle_view/model/AnimatedModelView.h"
#include "battle_view/model/CharacterModel.h"
#include "battle_view/model/ModelAssembly.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "app/GameInstance.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"

namespace ql {

namespace {

// The row's appearance when it names a model file.
const Table29Data* modelSetAppearance(const CharacterData* row) {
    const Table29Data* appearance = row != nullptr ? row->getDefaultAppearance() : nullptr;
    const Table44Data* definition = appearance != nullptr ? appearance->getPartner().get() : nullptr;
    return definition != nullptr && !definition->getModelFile().isEmpty() ? appearance : nullptr;
}

} // namespace

CharacterModelSet::CharacterModelSet() {
    GameInstance::setPoseFinisher(&finishPendingModelPoses);
}
CharacterModelSet::~CharacterModelSet() = default;

CharacterModel* CharacterModelSet::find(int32_t objectId) const {
    const auto at = models_.find(objectId);
    return at != models_.end() ? at->second.get() : nullptr;
}

void CharacterModelSet::update(const ObjectSet& set, int32_t localTeam, float dt) {
    std::set<int32_t> shown;
    for (const auto& object : set.objects) {
        if (object == nullptr || object->kind() != ClientBattleObject::kCharacter) continue;
        const auto* row = dynamic_cast<const CharacterData*>(object->getData());
        const Table29Data* appearance = modelSetAppearance(row);
        if (appearance == nullptr) continue;
        shown.insert(object->id);
        std::unique_ptr<CharacterModel>& model = models_[object->id];
        if (model == nullptr) {
            model = std::make_unique<CharacterModel>(nullptr, row, appearance);
            ++made_;
        }
        const auto& character = static_cast<const ClientCharacterObject&>(*object);
        model->motion.facingYaw = static_cast<float>(character.facing);
        model->motion.aimYaw = static_cast<float>(character.aimFacing);
        model->motion.bodyYaw = static_cast<float>(character.facing);
        model->motion.trackedAim = static_cast<float>(character.aimFacing);
        model->motion.moveBlend = 1.0f;
        model->motion.ownTeam = character.team == localTeam;
    }
    for (auto it = models_.begin(); it != models_.end();) {
        it = shown.count(it->first) != 0 ? std::next(it) : models_.erase(it);
    }
    for (auto& [id, model] : models_) {
        const int64_t before = CharacterModel::poseJobsQueued();
        model->updateMotion(dt);
        poseJobs_ += CharacterModel::poseJobsQueued() - before;
    }
}

int32_t CharacterModelSet::shownParts() const {
    int32_t parts = 0;
    for (const auto& [id, model] : models_) {
        for (const AssembledPart& part : model->model()->parts) parts += part.visible ? 1 : 0;
    }
    return parts;
}

int32_t CharacterModelSet::animated() const {
    int32_t count = 0;
    for (const auto& [id, model] : models_) count += model->hasAnimations() ? 1 : 0;
    return count;
}

int finishPendingModelPoses() {
    const int characters = CharacterModel::finishAllCharacterModelPoses();
    return characters + AnimatedModelView::finishAllModelViewPoses();
}

} // namespace ql
