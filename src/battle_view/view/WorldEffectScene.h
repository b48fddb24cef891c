#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle_view/view/EffectPlayers.h"
#include "ui/DisplayObject.h"

// The battle world as the scene of the effect players: the sprites of effect rows stand in the 3-D world as
// sprites laid into its main sprite scene (a sprite of orientation selector 0 faces the camera, any other
// lies flat on the ground), and their particle instances are laid into the same scene as camera-facing
// quads, each on the render layer its effect child names. Positions are effect units (tiles across, tiles
// down, heights): the view factors and the scale take them to the world's render units (those of the
// sprite scene when the world has one: 300, -300 and 180).
//
// What the scene took it keeps listed in the world until the player hands it back; moving to another world
// (or to none) takes everything out of the old one. Main thread only.

namespace ql {

class WorldView;

class WorldEffectScene final : public EffectScene {
public:
    WorldEffectScene();
    ~WorldEffectScene() override;
    WorldEffectScene(const WorldEffectScene&) = delete;
    WorldEffectScene& operator=(const WorldEffectScene&) = delete;

    // The world the effects are shown in (null: none, nothing is placed).
    void setWorld(const std::shared_ptr<WorldView>& world);
    std::shared_ptr<WorldView> world() const { return world_.lock(); }

    void placeBillboard(SpriteEffect& sprite, const Vector3& position, const Vector3& orientation, int32_t layer,
                        float time) override;
    void attachParticles(EffectInstance& instance, int32_t layer, float time) override;
    void releaseSprite(SpriteEffect& sprite) override;
    void releaseParticles(EffectInstance& instance) override;

    // What stands in the world now, and the placements made since the scene was made.
    int32_t spritesListed() const { return static_cast<int32_t>(sprites_.size()); }
    int32_t particlesListed() const { return static_cast<int32_t>(particles_.size()); }
    int32_t spritePlacements() const { return spritePlacements_; }
    // Placements of sprites in flight, turned along it.
    int32_t spritesTurned() const { return spritesTurned_; }
    int32_t particleAttachments() const { return particleAttachments_; }

private:
    void takeOutOf(WorldView& world);

    std::weak_ptr<WorldView> world_;
    Sprite layer_;
    std::vector<SpriteEffect*> sprites_;
    std::vector<const EffectInstance*> particles_;
    int32_t spritePlacements_ = 0;
    int32_t spritesTurned_ = 0;
    int32_t particleAttachments_ = 0;
};

} // namespace ql
