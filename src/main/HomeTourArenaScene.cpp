#include "main/HomeTourArenaScene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "battle_view/view/BattleWorldEffects.h"
#include "battle_view/view/EffectPlayers.h"
#include "main/HomeTourLine.h"
#include "models/ModelMaterial.h"
#include "models/ModelResource.h"
#include "models/RuntimeModel.h"
#include "render/Mesh.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/ScenePasses.h"
#include "ui/ShapeKinds.h"
#include "views3d/AnimatedTexture.h"
#include "core/MappedBuffer.h"
#include "render/device/GpuResource.h"
#include "views3d/WorldView.h"

namespace {

// A unit quad's corners with `triangles` triangles of one material.
std::unique_ptr<ql::ModelMesh> arenaQuadMesh(const char* name, const char* material, size_t triangles) {
    auto mesh = std::make_unique<ql::ModelMesh>();
    mesh->name = name;
    auto positions = std::make_unique<ql::VertexStream>();
    positions->name = "POSITION";
    // Three floats per vertex, so the 12 numbers below are 4 corners; vertexCount has to agree
    // with them.
    positions->componentCount = 3;
    positions->vertexCount = 4;
    positions->floats = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    mesh->streams.push_back(std::move(positions));
    auto group = std::make_unique<ql::IndexGroup>();
    group->materialName = material;
    group->triangleCount = static_cast<int32_t>(triangles);
    group->bytesPerIndex = 4;
    const uint32_t quad[6] = {0, 1, 2, 0, 2, 3};
    // The six indices repeat as often as needed: 1 triangle takes 0,1,2, 2 triangles add 0,2,3,
    // and a third would start again at 0,1,2. The data is raw bytes, so 2 triangles fill 6 * 4 =
    // 24 of them, in line with bytesPerIndex.
    for (size_t i = 0; i < 3 * triangles; ++i) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&quad[i % 6]);
        group->data.insert(group->data.end(), bytes, bytes + 4);
    }
    mesh->indexGroups.push_back(std::move(group));
    return mesh;
}

// Adds up the index counts of the mesh's draw ranges, three to a triangle, so 12 indices give 4. A
// null mesh counts as 0, which lets the caller pass the world's extra mesh unchecked.
size_t arenaTriangles(const ql::Mesh* mesh) {
    size_t indices = 0;
    if (mesh != nullptr) {
        for (const auto& range : mesh->drawRanges()) indices += range.indexCount;
    }
    return indices / 3;
}

} // namespace

void runHomeTourArenaScene(double seconds) {
    // The gate: a base, a torch whose flame hangs under its marker part, and the left flag.
    ql::ModelPart base;
    base.name = ql::String("base");
    ql::ModelPart marker;
    marker.name = ql::String("torch_marker");
    ql::ModelPart flame;
    flame.name = ql::String("flame");
    flame.parent = &marker;
    ql::ModelPart flag;
    flag.name = ql::String("flag_left");
    ql::ModelView gate;
    // The marker is left out of the draw list on purpose of the test: it can be reached just as
    // the flame's parent. The order here also fixes the part indices, base 0, flame 1 and flag 2.
    for (ql::ModelPart* part : {&base, &flame, &flag}) {
        ql::DrawListPart drawn;
        drawn.node = part;
        gate.drawList.parts.push_back(drawn);
    }
    // A stand-in for a model not shown yet: every part of it posed by animation.
    ql::ModelView standIn;
    // This part uses the gate's own base node again; the animated flag is what sets it apart.
    ql::DrawListPart moving;
    moving.node = &base;
    moving.animated = true;
    standIn.drawList.parts.push_back(moving);

    // Two pieces of a wall with a pool, merged once the map is built: the stone into one mesh in scene 1,
    // the water into the world's extra mesh.
    ql::ModelResource wallModel;
    ql::ModelMaterial* waterMaterial = nullptr;
    for (const char* name : {"stone", "water"}) {
        auto material = std::make_unique<ql::ModelMaterial>();
        material->name = name;
        // The pointer is overwritten on each pass, so "water" has to stay last in the list. It
        // remains valid after the move, since moving a unique_ptr leaves the material where it is.
        waterMaterial = material.get();
        wallModel.addMaterial(std::move(material));
    }
    ql::ModelView wallPieces[2];
    std::vector<std::unique_ptr<ql::ModelMesh>> meshes;
    meshes.push_back(arenaQuadMesh("wall", "stone", 2));
    meshes.push_back(arenaQuadMesh("pool", "water", 1));
    // Both pieces point at the same two meshes, so together they carry 2 * 2 = 4 stone triangles
    // and 2 * 1 = 2 water triangles into the merge.
    for (ql::ModelView& piece : wallPieces) {
        piece.resource = &wallModel;
        for (const auto& mesh : meshes) {
            ql::DrawListPart part;
            part.userData = mesh.get();
            piece.drawList.parts.push_back(part);
        }
    }
    // The meshes are handed over after the parts have taken their raw pointers. The other way
    // round, the loop above would read null from the moved-from entries.
    for (auto& mesh : meshes) {
        wallModel.addMesh(std::move(mesh));
    }
    // A brazier posed by animation whose flame carries table 7's "glow": the effect starts at the flame as
    // the brazier is placed and follows it when it moves; its coal names no effect row and starts nothing.
    // Once the glow has ended, its follower goes.
    ql::BattleEffectList effects;
    ql::BattleWorldEffects worldEffects(effects);
    ql::ModelResource brazierModel;
    for (const char* name : {"flame#effect:glow", "coal#effect:no_such_row"}) {
        auto part = std::make_unique<ql::ModelPart>();
        part->name = ql::String(name);
        part->keyframes.resize(1);
        brazierModel.addNode(std::move(part));
    }
    ql::ModelView brazier;
    brazier.setAnimatedModel(ql::RuntimeModel::create(ql::String("brazier")), nullptr);
    brazier.resource = &brazierModel;
    // Declared after the models, resources and effects it is given by pointer, so it is destroyed
    // before them.
    ql::WorldView world(1024.0f, 576.0f);
    world.setMapSize(4, 3);
    // The focus point count is read before and after each placement, so the differences show what
    // each model added: counts of 4, 6 and 6 would print +2 then +0.
    const size_t focusBefore = world.shadowFit().shadowFocusPoints.size();
    ql::SceneNode* shown = world.addModelNode(&gate, 1, true, false, true, true, 2.0f, 1.0f, 90.0f);
    const size_t focusAfterGate = world.shadowFit().shadowFocusPoints.size();
    ql::SceneNode* hidden = world.addModelNode(&standIn, 2, false, false, true, true, 0.5f, 0.5f, 0.0f);
    const size_t focusAfterStandIn = world.shadowFit().shadowFocusPoints.size();
    // The gate's view is offered a second time, now to scene 5; a null result is reported as
    // "refused" and is not an error here.
    ql::SceneNode* refused = world.addModelNode(&gate, 5, true, false, false, false, 0.0f, 0.0f, 0.0f);
    world.rebuildTileTable();
    const auto& markers = world.markers(1);
    world.addModelNode(&wallPieces[0], 1, true, false, false, false, 0.0f, 2.0f, 0.0f);
    world.addModelNode(&wallPieces[1], 1, true, false, false, false, 1.0f, 2.0f, 0.0f);
    // The merge and the water textures below both need a device, so a null context takes its place
    // when none is current.
    std::shared_ptr<ql::ql3dContext> device = ql::currentDevice();
    if (device == nullptr) {
        device = ql::createNullContext();
    }
    const size_t merged = world.mergeStaticModels(device);
    const ql::SceneNode* mergedNode = world.mergedNode();
    // The stone count is taken from the first part of the merged node and stays 0 if there is no
    // node, no view on it or no part in its draw list.
    const size_t combined = mergedNode != nullptr && mergedNode->view != nullptr && !mergedNode->view->drawList.parts.empty()
                                ? arenaTriangles(mergedNode->view->drawList.parts[0].mesh.get())
                                : 0;
    // The gate's torch (turned with the gate toward +y) turns toward the fight's focus two tiles along +x
    // as the world draws.
    bool torchTurned = false;
    // Runs just when the first turn entry belongs to the gate's node; otherwise the torch is
    // reported as not turned.
    if (shown != nullptr && !world.markerTurns(1).empty() && world.markerTurns(1)[0].node == shown) {
        world.focusPoint = {shown->position.x + 2.0f * ql::WorldView::kTileUnits, shown->position.y, shown->position.z};
        world.draw(ql::Matrix4{}, ql::Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 5000.0f), 0.1f, nullptr, nullptr);
        const ql::TurnEntry& turn = world.markerTurns(1)[0];
        const ql::Matrix4 identity;
        // The entry's parts are indices into the gate's draw list. One matrix element further than
        // 1e-4 from identity is enough to count as turned; the tolerance absorbs float rounding.
        for (uint32_t k : turn.parts) {
            const ql::Matrix4& m = gate.drawList.parts[k].worldTurn;
            for (int i = 0; i < 16; ++i) {
                torchTurned = torchTurned || std::fabs(m.m[i] - identity.m[i]) > 1e-4f;
            }
        }
    }
    // Set before the brazier is placed, because its effect starts during that placement. The
    // models placed earlier went in without a host.
    world.effectHost = &worldEffects;
    ql::SceneNode* brazierNode = world.addModelNode(&brazier, 1, true, true, false, false, 1.0f, 1.0f, 0.0f);
    const int startedEffects = effects.count();
    // The start position is copied now, since the effect moves with the brazier and the pointer
    // would later give the new place.
    const ql::BattleEffect* glow = effects.count() > 0 ? effects.at(0) : nullptr;
    const float startX = glow != nullptr ? glow->x() : 0.0f, startY = glow != nullptr ? glow->y() : 0.0f;
    const size_t followersAtStart = world.followers().size();
    if (brazierNode != nullptr) {
        // Moves the node to 3 tile lengths along x and 1 along y, and updates its transform before
        // the draw that lets the glow follow.
        brazierNode->setPosition(3.0f * ql::WorldView::kTileUnits, ql::WorldView::kTileUnits, 0.0f);
        brazierNode->updateTransform(true);
    }
    world.draw(ql::Matrix4{}, ql::Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 5000.0f), 0.1f, nullptr, nullptr);
    const float followedX = glow != nullptr ? glow->x() : 0.0f, followedY = glow != nullptr ? glow->y() : 0.0f;
    // Both positions are already copied, so the glow pointer is not read again once its effect has
    // been removed.
    if (glow != nullptr) {
        effects.remove(glow->value());
    }
    // A further frame gives the world the chance to notice that the effect has gone before the
    // followers are counted again.
    world.draw(ql::Matrix4{}, ql::Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 5000.0f), 0.1f, nullptr, nullptr);
    const size_t followersAfterEnd = world.followers().size();
    world.effectHost = nullptr;
    // The pool's water flows: its material samples a flip-book of four frames, 0.1 s each, that the world's
    // frames move on. The gate carries a name tag whose pixel size follows the camera's distance.
    std::vector<std::shared_ptr<ql::GpuTexture>> waterFrames;
    ql::TextureDesc frameDesc;
    frameDesc.width = 2;
    frameDesc.height = 2;
    for (int i = 0; i < 4; ++i) {
        waterFrames.push_back(device->createTextureWithData(frameDesc, ql::MappedBuffer(), 8));
    }
    // The frame list is kept here as well, because the check below compares the drawn texture with
    // one of these frames by identity.
    auto flowing = std::make_shared<ql::FlipBookTexture>(waterFrames, 0.1f);
    world.addAnimatedTexture(ql::String("water"), flowing);
    // The material receives the address of the flip-book's slot and not one of its frames, so it
    // need not be set again when the frame changes.
    waterMaterial->setTextureSlot(&flowing->slot());
    ql::Sprite overlay;
    auto* nameTag = new ql::SceneOverlaySprite();
    nameTag->addChild(new ql::TexturedQuadShape());
    overlay.addChild(nameTag);
    const bool tagged = shown != nullptr && world.addScaledSprite(shown, nameTag, 20.0f);
    // Elements 12 to 14 hold the matrix's translation. Taking it from the render matrix aims the
    // camera at the place where the gate is drawn.
    const ql::Vector3 gateAt = shown != nullptr ? ql::Vector3{shown->renderMatrix.m[12], shown->renderMatrix.m[13],
                                                              shown->renderMatrix.m[14]}
                                                : ql::Vector3{};
    // Three frames of 0.125 s make 0.375 s. With 0.1 s per picture that is past the third and
    // inside the fourth, index 3.
    for (int frame = 0; frame < 3; ++frame) {
        // The view shifts the gate to the origin and then 6000 units down the z axis, in front of
        // the camera. The far plane is 50000 here because 6000 lies beyond the 5000 used above.
        world.draw(ql::Matrix4::fromTranslation(-gateAt.x, -gateAt.y, -(gateAt.z + 6000.0f)),
                   ql::Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 50000.0f), 0.125f, nullptr, nullptr);
    }
    // Read before the next draw, which brings the camera to the gate and so changes what the tag's
    // size is based on.
    const int tagPixels = nameTag->pixelSize;
    // The camera now stands on the gate, at distance 0. The zero time step keeps the water on the
    // frame it had reached.
    world.draw(ql::Matrix4::fromTranslation(-gateAt.x, -gateAt.y, -gateAt.z),
               ql::Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 50000.0f), 0.0f, nullptr, nullptr);
    // A tag that was never attached does not count as hidden, so "yes" also proves that the
    // attachment worked.
    const bool tagHiddenAtCamera = tagged && !nameTag->isVisible();
    const bool waterShown = waterMaterial->textureHolders[0].drawnTexture() == waterFrames[flowing->frameIndex()];
    printHomeTourLine(seconds,
                      "arena scene: gate at %.0f,%.0f,%.0f turned %.0f, stand-in at z %.0f; shadow focus points +%zu "
                      "then +%zu; %zu marker(s) in scene 1 (%s over %zu part(s)); key part slot 0 %s; tiles: gate on "
                      "2,1 %s, stand-in on 0,0 %s; scene 5 %s; %zu wall piece(s) merged into %zu stone triangle(s), "
                      "%zu water triangle(s) in the extra mesh, the gate still on 2,1 %s; its torch turned toward the focus: %s; "
                      "brazier: %d effect(s) started, the glow at %.0f,%.0f followed to %.0f,%.0f by %zu follower(s), "
                      "%zu left once it ended; the water on frame %zu of %zu after 0.375 s (its material shows it: %s); "
                      "the gate's name tag %d pixel(s) from 6000 units, hidden at the camera: %s",
                      shown != nullptr ? shown->position.x : 0.0f, shown != nullptr ? shown->position.y : 0.0f,
                      shown != nullptr ? shown->position.z : 0.0f, shown != nullptr ? shown->rotationZ : 0.0f,
                      hidden != nullptr ? hidden->position.z : 0.0f, focusAfterGate - focusBefore,
                      focusAfterStandIn - focusAfterGate, markers.size(),
                      markers.empty() ? "none" : markers[0].marker->name.c_str(),
                      markers.empty() ? size_t{0} : markers[0].partIndices.size(),
                      world.keyPart(0) != nullptr ? world.keyPart(0)->name.c_str() : "empty",
                      world.tileModel(2, 1) == shown ? "yes" : "no", world.tileModel(0, 0) == hidden ? "yes" : "no",
                      refused == nullptr ? "refused" : "taken", merged, combined, arenaTriangles(world.extraMesh().get()),
                      world.tileModel(2, 1) == shown ? "yes" : "no", torchTurned ? "yes" : "no", startedEffects, startX, startY,
                      followedX, followedY, followersAtStart, followersAfterEnd, flowing->frameIndex(), flowing->frameCount(),
                      waterShown ? "yes" : "no", tagPixels, tagHiddenAtCamera ? "yes" : "no");
}
