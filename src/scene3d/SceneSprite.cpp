#include "scene3d/SceneSprite.h"

#include "models/ModelMaterial.h"
#include "render/Mesh.h"
#include "render/RenderToolkit.h"
#include "render/device/ql3dContext.h"
#include "scene3d/Scene.h"

namespace ql {

SceneSprite::SceneSprite(Scene& owner, int32_t layerValue, std::shared_ptr<ql3dContext> device)
    : layer(layerValue), mainList(device), shadowList(device) {
    reset();
    scene = &owner;
    owner.sprite = this;
    offscreen = false;
    drawState = std::make_unique<ViewDrawState>();
    identityPart = std::make_unique<PartState>(); // identity matrix, plain colour, no palette
    material = std::make_unique<ModelMaterial>();
    material->setRenderMode(5);
    material->setFlags(2);
    material->texture(0) = String(kTargetTexturePath);
    material->shaderName = String(kQuadShaderName);
    material->updateShaderKey();
    vertexLayout = batchVertexLayout();
    if (device && vertexLayout.stride > 0) {
        vertexBuffer = device->createBuffer(vertexLayout.stride * kVertexCapacity, 0, 0);
    }
}

SceneSprite::~SceneSprite() {
    if (scene != nullptr && scene->sprite == this) scene->sprite = nullptr;
}

void SceneSprite::reset() {
    target.reset();
    quadMesh.reset();
    material.reset();
    drawState.reset();
    identityPart.reset();
    offscreen = false;
    targetDirty = true;
    pending = false;
    vertexBuffer.reset();
}

} // namespace ql
