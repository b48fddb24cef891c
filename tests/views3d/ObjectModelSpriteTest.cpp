#include "views3d/ObjectModelSprite.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/Log.h"
#include "core/Quaternion.h"
#include "models/AnimationMixer.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "models/Skeleton.h"
#include "render/Mesh.h"
#include "render/device/null/NullContext.h"
#include "scene3d/Scene3DModelView.h"
#include "ui/MovieClip.h"
#include "ui/Scene3DView.h"
#include "ui/Stage.h"
#include "views3d/Scene3DLayer.h"

using namespace ql;

namespace {

// A sprite of 96 x 96 points holding one entry: a unit box mesh behind a Scene3DModelView.
struct SpriteFixture {
    std::shared_ptr<NullContext> device = std::make_shared<NullContext>();
    std::shared_ptr<Mesh> mesh;
    ObjectModelSprite sprite;

    explicit SpriteFixture(bool orthographic, const ObjectModelRowScales* row = nullptr,
                           const Matrix4& placement = Matrix4{})
        : sprite(96.0f, 96.0f, orthographic, device) {
        mesh = Mesh::createEmpty(device);
        mesh->setBounds(Box3{-1, -1, -1, 1, 1, 1});
        auto content = std::make_shared<Scene3DModelView>();
        content->setMesh(mesh, {});
        sprite.addEntry(std::make_unique<Scene3DView>(content), row, placement);
    }
    Scene3DModelView& model() { return *sprite.entries()[0]->modelView(); }
    // A point of the model's space in normalised device coordinates, as the entry draws it.
    Vector3 project(const Vector3& p) {
        Scene3DModelView& m = model();
        const Vector4 clip = (m.getDrawState().viewProjection * m.partStates[0].matrix).transformVector4Copy(
            Vector4{p.x, p.y, p.z, 1.0f});
        return {clip.x / clip.w, clip.y / clip.w, clip.z / clip.w};
    }
};

} // namespace

// The sprite is on a 400 x 300 stage with safe-area insets of 20 (left) and 10 (right) pixels: inside, or
// partly over the left edge, it is shown; off the right of the safe area, under an invisible parent, or in a
// tree whose top is not the stage root it is not, and its layer is hidden.
TEST(ObjectModelSprite, OnScreenFollowsAncestorsRootAndSafeArea) {
    struct Case {
        const char* what;
        float x, y;
        bool parentVisible, onStage, expected;
    } cases[] = {
        {"inside", 200.0f, 150.0f, true, true, true},
        {"partly over the left edge", -10.0f, 150.0f, true, true, true},
        {"past the safe area on the right", 440.0f, 150.0f, true, true, false},
        {"wholly above the screen", 200.0f, -60.0f, true, true, false},
        {"under an invisible parent", 200.0f, 150.0f, false, true, false},
        {"top-most ancestor not the stage root", 200.0f, 150.0f, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage stage;
        stage.setViewport(400.0f, 300.0f);
        stage.setInsets(20.0f, 0.0f, 10.0f, 0.0f);
        Sprite parent;
        parent.setVisible(c.parentVisible);
        SpriteFixture f(true);
        Matrix2x3 at;
        at.tx = c.x;
        at.ty = c.y;
        f.sprite.setMatrix(at);
        parent.addChild(&f.sprite);
        if (c.onStage) stage.root().addChild(&parent);
        f.sprite.layer()->setVisible(!c.expected);
        f.sprite.update(1.0f / 60.0f);
        EXPECT_EQ(f.sprite.isOnScreen(), c.expected);
        EXPECT_EQ(f.sprite.layer()->isVisible(), c.expected);
        EXPECT_EQ(f.sprite.cameraUpdates, c.expected ? 1 : 0);
        if (c.onStage) stage.root().removeChild(&parent);
        parent.removeChild(&f.sprite);
    }
}

// Both framings put the model's origin in the middle of the view; the orthographic one looks down on the
// models (a point above the origin shows higher up and nearer) and sizes them by the view's height, the
// perspective one shows a unit to the right a little right of the centre.
TEST(ObjectModelSprite, FramingsCentreTheModels) {
    {
        SpriteFixture f(true);
        f.sprite.updateCamera(0.0f);
        const Vector3 origin = f.project({0, 0, 0});
        EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
        EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
        // One model unit is 96/768 x 5.5 x 1.25 points across a 96-point view: 2/96 of the NDC width each.
        const Vector3 right = f.project({1, 0, 0});
        EXPECT_NEAR(right.x, 2.0f * (96.0f / 768.0f * 5.5f * 1.25f) / 96.0f, 1e-5f);
        const Vector3 up = f.project({0, 1, 0});
        EXPECT_GT(up.y, 0.0f);
        EXPECT_FALSE(f.sprite.usedNamedCamera);
    }
    {
        SpriteFixture f(false);
        f.sprite.updateCamera(0.0f);
        const Vector3 origin = f.project({0, 0, 0});
        EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
        EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
        EXPECT_GT(origin.z, -1.0f);
        EXPECT_LT(origin.z, 1.0f);
        const Vector3 right = f.project({1, 0, 0});
        EXPECT_GT(right.x, 0.0f);
        EXPECT_LT(right.x, 0.2f);
        const Vector3 up = f.project({0, 0, 1});
        EXPECT_GT(up.y, 0.0f);
    }
}

// The entry's parts are placed by its placement and then scaled by its row's scale for the sprite's mode:
// a mode's own value only when above 0 (mode 2 at 0 takes the default), a mode without a column of its own
// takes the default, and a sprite without a row keeps the placement alone.
TEST(ObjectModelSprite, RowScaleOfTheModeOrTheDefault) {
    struct Case {
        const char* what;
        int32_t mode;
        float mode2Scale;
        bool withRow;
        float expected;
    } cases[] = {
        {"mode 2 with its own scale", 2, 3.0f, true, 3.0f},
        {"mode 2 at 0 falls back to the default", 2, 0.0f, true, 1.5f},
        {"mode 4 has no column", 4, 3.0f, true, 1.5f},
        {"no data row", 2, 3.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectModelRowScales row;
        row.modeScale[2] = c.mode2Scale;
        row.modeScale[4] = 7.0f;
        row.defaultScale = 1.5f;
        SpriteFixture f(false, c.withRow ? &row : nullptr, Matrix4::fromTranslation(2, 0, 0));
        f.sprite.scaleMode = c.mode;
        f.sprite.updateCamera(0.0f);
        const Vector3 at = f.model().partStates[0].matrix.transformPoint({1, 0, 0});
        EXPECT_NEAR(at.x, 2.0f + c.expected, 1e-5f);
    }
}

// Switching the animation picks each entry's first clip bound to the id (none: no clip) and sets the
// mixer's current id; with factor 0 (the command's) nothing is advanced or rendered.
TEST(ObjectModelSprite, SetAnimationSwitchesClipsAndTheCommandRendersNothing) {
    SpriteFixture f(true);
    ObjectModelEntry& entry = *f.sprite.entries()[0];
    auto walk = MovieClip::createEmpty();
    auto wave = MovieClip::createEmpty();
    auto other = MovieClip::createEmpty();
    entry.bindings = {{1, walk.get()}, {2, wave.get()}, {2, other.get()}};
    SetAnimationCommand command;
    EXPECT_EQ(command.target, nullptr);
    EXPECT_EQ(command.animationId, 0);
    command.target = &f.sprite;
    command.animationId = 2;
    EXPECT_TRUE(command.step(0.0f));
    EXPECT_EQ(entry.currentClip, wave.get());
    EXPECT_EQ(entry.mixer->currentAnimationId, 2);
    EXPECT_EQ(f.sprite.cameraUpdates, 0);
    EXPECT_EQ(f.sprite.animationRenders, 0);
    f.sprite.setAnimation(5, 1.0f);
    EXPECT_EQ(entry.currentClip, nullptr);
    EXPECT_EQ(entry.mixer->currentAnimationId, 5);
    EXPECT_EQ(f.sprite.animationRenders, 0); // no animation 5 in the model: no time to advance by
}

// Three stored camera names; any other index is reported and answers the fallback name.
TEST(ObjectModelSprite, StoredCameraNamesAndTheFallback) {
    const int errors = getErrorCount();
    const String names[3] = {getStoredCameraName(0), getStoredCameraName(1), getStoredCameraName(2)};
    EXPECT_EQ(getErrorCount(), errors);
    EXPECT_FALSE(names[0] == names[1]);
    EXPECT_FALSE(names[1] == names[2]);
    const String fallback = getStoredCameraName(3);
    EXPECT_EQ(getErrorCount(), errors + 1);
    EXPECT_EQ(getStoredCameraName(-1), fallback);
    for (const String& name : names) EXPECT_FALSE(name == fallback);
}

namespace {

// A skinned quad whose four vertices follow the bone "step_turn" below "root" (both model nodes), with
// one material.
std::unique_ptr<ModelResource> makeSpinnerModel() {
    auto model = std::make_unique<ModelResource>();
    auto material = std::make_unique<ModelMaterial>();
    material->name = String("plain");
    model->addMaterial(std::move(material));
    ModelPart* root = nullptr;
    for (const char* name : {"root", "step_turn", "body"}) {
        auto part = std::make_unique<ModelPart>();
        part->name = String(name);
        part->parent = name[0] == 's' ? root : nullptr;
        part->resetKeyframes(1);
        if (name[0] == 'r') root = part.get();
        if (name[0] == 's') part->keyframes[0].translation[1] = 1.0f;
        if (name[0] == 'b') {
            auto mesh = std::make_unique<ModelMesh>();
            mesh->name = String("body");
            auto stream = std::make_unique<VertexStream>();
            stream->name = String("POSITION");
            stream->componentCount = 3;
            stream->vertexCount = 4;
            stream->floats = {1, 1, 0, -1, 1, 0, -1, 1, 1, 1, 1, 1};
            mesh->streams.push_back(std::move(stream));
            auto group = std::make_unique<IndexGroup>();
            group->materialName = String("plain");
            group->triangleCount = 2;
            group->bytesPerIndex = 4;
            for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) {
                for (int b = 0; b < 4; ++b) group->data.push_back(static_cast<uint8_t>(index >> (8 * b)));
            }
            mesh->indexGroups.push_back(std::move(group));
            for (const char* bone : {"root", "step_turn"}) {
                auto record = std::make_unique<Bone>();
                record->name = String(bone);
                if (bone[0] == 's') record->inverseBindMatrix = Matrix4::fromTranslation(0, -1, 0);
                mesh->bones.push_back(std::move(record));
            }
            mesh->skinVertexCount = 4;
            mesh->jointWords.assign(4, 0x01000000u);
            mesh->weights.assign(16, 0);
            for (size_t v = 0; v < 4; ++v) mesh->weights[4 * v] = 65535;
            auto component = std::make_unique<MeshComponent>(PartComponent::kSkinnedMesh);
            component->mesh = mesh.get();
            part->addComponent(std::move(component));
            model->addMesh(std::move(mesh));
        }
        model->addNode(std::move(part));
    }
    return model;
}

} // namespace

// Each update collects the skinning its previous update posted (the parts finished on the main thread,
// their posed box given to the draw-list part) and posts the next; a flagged row turns the entry's spinner
// node by the spinner's angle of its time, an unflagged or missing row leaves it alone. An entry that goes
// with a task still pending waits for it.
TEST(ObjectModelSprite, EntriesSkinOnAWorkerAndTurnTheirSpinner) {
    struct Case {
        const char* what;
        bool row;
        bool flagged;
    };
    const Case cases[] = {{"no row", false, false}, {"an unflagged row", true, false}, {"a flagged row", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto device = std::make_shared<NullContext>();
        std::unique_ptr<ModelResource> model = makeSpinnerModel();
        ObjectModelRowScales row;
        row.specialFlag = c.flagged;
        {
            ObjectModelSprite sprite(96.0f, 96.0f, true, device);
            ObjectModelEntry& entry =
                sprite.addEntry(*model, Scene3DDrawSettings{device, nullptr}, c.row ? &row : nullptr, Matrix4{});
            Scene3DModelView* view = entry.modelView();
            ASSERT_NE(view, nullptr);
            ASSERT_NE(view->pose(), nullptr);
            ASSERT_EQ(view->skinBindingCount(), 1u);
            Scene3DSkinBinding& binding = *view->skinBindings()[0];
            entry.update(0.5f);
            EXPECT_EQ(entry.skinnedParts, 1);
            EXPECT_NE(entry.skinningTask, nullptr);
            EXPECT_EQ(entry.skinningsCollected, 0);
            EXPECT_FALSE(binding.cpuResultValid);
            device->beginFrame();
            entry.update(1.5f);
            EXPECT_EQ(entry.skinningsCollected, 1);
            EXPECT_TRUE(binding.cpuResultValid);
            EXPECT_TRUE(binding.cpuResultPending); // the next result is on its way
            EXPECT_EQ(binding.frameToken, device->frameCounter());
            EXPECT_EQ(binding.vertexCount, 4u);
            ASSERT_TRUE(binding.bounds.isValid());
            const Box3& drawn = view->drawList.parts[0].skinBounds;
            EXPECT_EQ(drawn.minX, binding.bounds.minX);
            EXPECT_EQ(drawn.maxZ, binding.bounds.maxZ);
            EXPECT_FLOAT_EQ(entry.spinTime, c.flagged ? 2.0f : 0.0f);
            const SkeletonNode* spinner = view->pose()->findNode(String(ObjectModelEntry::kSpinnerNodeName));
            ASSERT_NE(spinner, nullptr);
            // At 2 s: 30 degrees a second and the wobble's full 10 on top.
            const Matrix4 expected = c.flagged ? Matrix4::rotationDegrees(Vector3{0, 1, 0}, 70.0f) : Matrix4{};
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(spinner->adjustMatrix.m[k], expected.m[k], 1e-5f) << k;
            // The sprite goes with the last task pending.
        }
        device->shutdown();
    }
}
