#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PngImage.h"
#include "SampleDataTest.h"
#include "assets/TextureLoader.h"
#include "effects/EffectInstance.h"
#include "effects/ParticleModules.h"
#include "effects/ParticleTextures.h"
#include "render/BatchRenderer.h"
#include "render/StripMeshSink.h"
#include "render/device/null/NullContext.h"
#include "battle_view/view/BattleViewLayers.h"
#include "battle_view/view/BattleWorldEffects.h"
#include "battle_view/view/EffectPlayers.h"
#include "ui/DisplayObject.h"
#include "views3d/VertexListSet.h"
#include "views3d/WorldView.h"

namespace ql {
namespace {

class BattleWorldEffectsTest : public test::SampleDataTest {};

// The battle's world starts its models' part effects in the battle's running-effect list: a table 7 row by
// name at the given logic place, moved by its id while it runs; an unknown row starts nothing and an ended
// effect is no longer found. A world held past its battle view forgets the list.
TEST_F(BattleWorldEffectsTest, TheBattlesWorldStartsAndMovesEffectsInTheBattlesList) {
    BattleEffectList effects;
    std::shared_ptr<WorldView> world;
    {
        BattleViewLayers layers(false, false);
        layers.tileMapView.effectLayer = &effects;
        Sprite parent;
        layers.attachTo(parent);
        world = layers.worldView();
        ASSERT_NE(world, nullptr);
        ASSERT_NE(world->effectHost, nullptr);
        WorldEffectHost& host = *world->effectHost;

        EXPECT_EQ(host.spawnNamedEffect(String("no_such_row"), 300, -600, 0), WorldEffectHost::kNoEffect);
        EXPECT_EQ(effects.count(), 0);
        const int32_t id = host.spawnNamedEffect(String("glow"), 300, -600, 0);
        ASSERT_NE(id, WorldEffectHost::kNoEffect);
        ASSERT_EQ(effects.count(), 1);
        const BattleEffect* glow = effects.find(id);
        ASSERT_NE(glow, nullptr);
        EXPECT_FLOAT_EQ(glow->x(), 1.0f);
        EXPECT_FLOAT_EQ(glow->y(), -2.0f);

        EXPECT_TRUE(host.moveEffect(id, {3.0f, -1.0f, 0.5f}));
        EXPECT_FLOAT_EQ(glow->x(), 3.0f);
        EXPECT_FLOAT_EQ(glow->y(), -1.0f);
        EXPECT_FLOAT_EQ(glow->z(), 0.5f);
        effects.remove(id);
        EXPECT_FALSE(host.moveEffect(id, {0.0f, 0.0f, 0.0f}));
    }
    EXPECT_EQ(world->effectHost, nullptr);
}

// Without a running-effect list the battle's world has no effect system.
TEST_F(BattleWorldEffectsTest, AWorldWithoutTheBattlesListStartsNothing) {
    BattleViewLayers layers(false, false);
    Sprite parent;
    layers.attachTo(parent);
    ASSERT_NE(layers.worldView(), nullptr);
    EXPECT_EQ(layers.worldView()->effectHost, nullptr);
}

// The textures of the shapes the sprite renderer is handed.
struct TextureLog final : StripMeshSink {
    std::vector<std::shared_ptr<GpuTexture>> textures;
    bool beginTextureHolder(const std::shared_ptr<GpuTexture>& texture, uint32_t, const QuadRect&) override {
        textures.push_back(texture);
        return true;
    }
    void announceQuad() override {}
    void announceStrip(int) override {}
    void addVertex(float, float, float, float, const std::array<float, 4>&) override {}
};

// The battle's world draws its particles with the particle images of the content it runs on: with a content
// folder mounted whose smoke image is 8 x 4, smoke particles are drawn with that image, not the built-in
// (square) shape; the shipped content holds its smoke image in the same folder.
TEST_F(BattleWorldEffectsTest, TheBattlesWorldDrawsParticlesWithTheContentsImages) {
    const std::shared_ptr<ql3dContext> device = createNullContext();
    installTextureLoaderHook();
    BattleViewLayers layers(false, false);
    Sprite parent;
    layers.attachTo(parent);
    const std::shared_ptr<WorldView> world = layers.worldView();
    ASSERT_NE(world, nullptr);
    {
        ParticleTextures shipped(device, 32, world->particleImageFolder);
        ASSERT_NE(shipped.find("smoke"), nullptr);
        EXPECT_EQ(shipped.filesLoaded(), 1u) << "the shipped smoke image";
        shipped.clear();
    }

    test::TempDir content;
    std::filesystem::create_directories(content.file("textures/particles"));
    ASSERT_TRUE(test::writePng(content.file("textures/particles/smoke.png"),
                               test::RgbaImage{8, 4, std::vector<uint8_t>(8 * 4 * 4, 255)}));
    VirtualFileSystem& files = *VirtualFileSystem::instance();
    const std::string before = files.workingDirectory();
    files.setPrimary(content.path());

    EmitterSettings emitter;
    emitter.maxParticles = 2;
    emitter.lifetimeBase = ScalarCurve{100.0f};
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts.push_back(Burst{0.0f, 2});
    emitter.modules.push_back(burst);
    ParticleVisualSettings visual;
    visual.particleSize = 1.0f;
    visual.image = "smoke";
    EffectInstance smoke(emitter, visual);
    smoke.update(1.0f / 60.0f);
    VertexListSet main(7, nullptr), secondary(7, nullptr);
    BatchRenderer renderer(nullptr);
    TextureLog log;
    renderer.setVertexSink(&log);
    world->spriteScenes = {&main, &secondary};
    world->spriteRenderer = &renderer;
    ASSERT_TRUE(world->addParticlesInWorld(&smoke, 2));
    world->draw(Matrix4::fromTranslation(0.0f, 0.0f, -3000.0f),
                Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 50000.0f), 0.016f, device, nullptr);
    EXPECT_EQ(world->lastParticleQuads(), 2u);
    ASSERT_FALSE(log.textures.empty());
    for (const std::shared_ptr<GpuTexture>& texture : log.textures) {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->desc().width, 8u);
        EXPECT_EQ(texture->desc().height, 4u);
    }
    world->removeParticlesInWorld(&smoke);
    world->spriteScenes = {};
    world->spriteRenderer = nullptr;
    files.setPrimary(before.empty() ? test::sourcePath("content") : before);
}

} // namespace
} // namespace ql
