#pragma once

// A character of a row with a model, shown as the battle shows it in a 3-D world of its own: its object
// held by a set (where the model set finds it), its visual made by the set's registry, its model drawn
// into the world.

#include <cstdint>
#include <memory>

#include "battle_view/model/CharacterModelSet.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "core/Task.h"
#include "data/rows/CharacterData.h"
#include "views3d/WorldView.h"

namespace ql::test {

struct CharacterInWorld {
    // Character 3 of 1200 hit points at logic point (x, y), in a square world of `side` pixels.
    CharacterInWorld(const CharacterData* row, int32_t x, int32_t y, uint32_t side, const char* poolName)
        : pool(1, poolName), world(std::make_shared<WorldView>(side, side, false, &pool)), visuals(set) {
        models.setWorld(world);
        set.objects.push_back(std::make_unique<ClientCharacterObject>(row));
        hero = static_cast<ClientCharacterObject*>(set.objects.back().get());
        hero->id = 3;
        hero->hitPoints = hero->maxHitPoints = 1200;
        hero->setPosition(x, y, 0);
        visuals.objectAdded(*hero);
        visual = dynamic_cast<CharacterVisual*>(hero->getVisual());
    }
    ~CharacterInWorld() { visuals.objectRemoved(*hero, hero->id); }
    CharacterInWorld(const CharacterInWorld&) = delete;
    CharacterInWorld& operator=(const CharacterInWorld&) = delete;

    // A frame of dt seconds as the battle runs it: the visual, then the models.
    void frame(float dt) {
        visual->update(*hero, dt);
        models.update(set, 0, dt);
    }

    WorkerPool pool;
    std::shared_ptr<WorldView> world;
    CharacterModelSet models;
    ObjectSet set;
    BattleVisualRegistry visuals;
    ClientCharacterObject* hero = nullptr;
    CharacterVisual* visual = nullptr; // null when the registry made no character visual
};

} // namespace ql::test
