#include "battle_view/model/CharacterModel.h"

namespace ql {

CharacterModel::CharacterModel(CharacterVisual* owner) : visual(owner) {}

CharacterModel::~CharacterModel() = default;

void CharacterModel::updateMotion(float) {}

}  // namespace ql
