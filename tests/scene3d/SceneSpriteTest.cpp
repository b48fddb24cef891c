#include <gtest/gtest.h>

#include "models/ModelMaterial.h"
#include "render/device/null/NullContext.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneSprite.h"

namespace ql {
namespace {

// A new scene sprite hangs on its scene with its quad's material, draw state, identity part and a vertex
// buffer for 65,535 vertices; reset takes them away and asks for the target again; going away it leaves
// the scene without a sprite.
TEST(SceneSprite, ConstructionResetAndTheScene) {
    auto device = createNullContext();
    Scene scene;
    {
        SceneSprite sprite(scene, 3, device);
        EXPECT_EQ(scene.getSprite(), &sprite);
        EXPECT_EQ(sprite.scene, &scene);
        EXPECT_EQ(sprite.layer, 3);
        ASSERT_NE(sprite.material, nullptr);
        EXPECT_EQ(sprite.material->renderMode(), 5);
        EXPECT_EQ(sprite.material->featureFlags(), 2u);
        EXPECT_EQ(sprite.material->shaderKey, String(SceneSprite::kQuadShaderName, sprite.material->shaderDefines()));
        EXPECT_EQ(sprite.material->texture(0), String(SceneSprite::kTargetTexturePath));
        ASSERT_NE(sprite.identityPart, nullptr);
        EXPECT_FLOAT_EQ(sprite.identityPart->matrix.m[0], 1.0f);
        EXPECT_EQ(sprite.identityPart->colourKind(), 0);
        ASSERT_NE(sprite.drawState, nullptr);
        ASSERT_NE(sprite.vertexBuffer, nullptr);
        EXPECT_EQ(sprite.vertexBuffer->length(), sprite.vertexLayout.stride * 0xFFFF);
        EXPECT_FALSE(sprite.offscreen);
        EXPECT_TRUE(sprite.targetDirty);
        sprite.offscreen = true;
        sprite.targetDirty = false;
        sprite.reset();
        EXPECT_FALSE(sprite.offscreen);
        EXPECT_TRUE(sprite.targetDirty);
        EXPECT_EQ(sprite.material, nullptr);
        EXPECT_EQ(sprite.vertexBuffer, nullptr);
    }
    EXPECT_EQ(scene.getSprite(), nullptr);
    device->shutdown();
}

} // namespace
} // namespace ql
