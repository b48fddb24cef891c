/*
 * Keeps two lists of what the effect players have put into the current world, so that each sprite
 * or particle instance is added once, then merely placed again, and can be taken out later. The
 * world is held weakly and locked for each operation, so it may be destroyed before this scene.
 * Changing worlds empties both lists, after which the players' next placements add their items to
 * the new one.
 */
#include "battle_view/view/WorldEffectScene.h"

#include <algorithm>
#include <cmath>

#include "views3d/VertexListSet.h"
#include "views3d/WorldView.h"

namespace ql {

namespace {

// Effect units to the world's render units when the world has no sprite scene of its own yet.
constexpr float kTileUnits = 300.0f;
constexpr float kHeightUnits = 180.0f;

// Brings a layer into the range of the world's sprite layers: -1 becomes 0, and anything too high
// becomes the last layer.
int32_t worldSpriteLayer(int32_t layer) { return std::clamp(layer, 0, WorldView::kSpriteLayers - 1); }

// Takes item out of list; false when it was not listed.
template <class T, class U> bool eraseListed(std::vector<T*>& list, U* item) {
    const auto at = std::find(list.begin(), list.end(), item);
    if (at == list.end()) {
        return false;
    }
    list.erase(at);
    return true;
}

} // namespace

WorldEffectScene::WorldEffectScene() {
    viewFactorX = kTileUnits;
    // Negative because the map's y runs down while the world's runs the other way: 2 tiles down
    // become -600.
    viewFactorY = -kTileUnits;
    scale = kHeightUnits;
    spriteLayer = &layer_;
    layer_.setInteractive(false);
}

WorldEffectScene::~WorldEffectScene() {
    if (const std::shared_ptr<WorldView> world = world_.lock()) {
        takeOutOf(*world);
    }
}

void WorldEffectScene::takeOutOf(WorldView& world) {
    for (const SpriteEffect* sprite : sprites_) {
        world.removeSpriteInWorld(sprite);
    }
    for (const EffectInstance* instance : particles_) {
        world.removeParticlesInWorld(instance);
    }
    // The lists are emptied only after the loops, which need the pointers to tell the world what
    // to remove.
    sprites_.clear();
    particles_.clear();
}

void WorldEffectScene::setWorld(const std::shared_ptr<WorldView>& world) {
    const std::shared_ptr<WorldView> old = world_.lock();
    if (old == world) {
        return;
    }
    if (old != nullptr) {
        takeOutOf(*old);
    }
    // Needed even when the old world is already gone and takeOutOf did not run: an entry left here
    // would make placeBillboard or attachParticles skip adding it to the new world.
    sprites_.clear();
    particles_.clear();
    world_ = world;
    if (world != nullptr && world->spriteScenes[0] != nullptr) {
        const Vector3& s = world->spriteScenes[0]->sceneScale;
        viewFactorX = s.x;
        viewFactorY = s.y;
        scale = s.z;
    }
}

void WorldEffectScene::placeBillboard(SpriteEffect& sprite, const Vector3& position, const Vector3& orientation,
                                      int32_t layer, float /*time*/) {
    const std::shared_ptr<WorldView> world = world_.lock();
    // A NaN or infinite coordinate leaves the sprite where it last stood and counts no placement.
    if (world == nullptr || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        return;
    }
    // The world lays its sprites on one of its two bases: the camera's (orientation 0) or the ground's; a
    // sprite in flight is turned on it along its flight (its orientation lies across the flight).
    if (std::find(sprites_.begin(), sprites_.end(), &sprite) == sprites_.end()) {
        // Layer and kind are read only on this first placement. A sprite the world refuses stays
        // unlisted, so the next call tries again.
        if (!world->addSpriteInWorld(&sprite, worldSpriteLayer(layer), sprite.kind() != 0)) {
            return;
        }
        sprites_.push_back(&sprite);
    }
    world->placeSpriteInWorld(&sprite, position, 1.0f);
    // A sprite at rest gets a zero orientation, which clears the turn left from an earlier flight.
    world->turnSpriteInWorld(&sprite, sprite.isMoving() ? orientation : Vector3{});
    spritesTurned_ += sprite.isMoving() ? 1 : 0;
    ++spritePlacements_;
}

void WorldEffectScene::attachParticles(EffectInstance& instance, int32_t layer, float /*time*/) {
    const std::shared_ptr<WorldView> world = world_.lock();
    if (world == nullptr) {
        return;
    }
    if (std::find(particles_.begin(), particles_.end(), &instance) == particles_.end()) {
        if (!world->addParticlesInWorld(&instance, worldSpriteLayer(layer))) {
            return;
        }
        particles_.push_back(&instance);
    }
    ++particleAttachments_;
}

void WorldEffectScene::releaseSprite(SpriteEffect& sprite) {
    // The entry goes first, whether or not the world still exists; an item never listed, or
    // already released, does not reach the world.
    if (!eraseListed(sprites_, &sprite)) {
        return;
    }
    if (const std::shared_ptr<WorldView> world = world_.lock()) {
        world->removeSpriteInWorld(&sprite);
    }
}

void WorldEffectScene::releaseParticles(EffectInstance& instance) {
    if (!eraseListed(particles_, &instance)) {
        return;
    }
    if (const std::shared_ptr<WorldView> world = world_.lock()) {
        world->removeParticlesInWorld(&instance);
    }
}

} // namespace ql
