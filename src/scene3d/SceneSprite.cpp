/*
 * Draws one scene either straight into the frame or, in offscreen mode, as a picture on a textured
 * quad, and passes touches to the scene's nodes. The constructor hangs the sprite on its scene,
 * and resetRender takes it off again. In drawOffscreen, a dirty target is first rendered through
 * the caller's drawLayers, then its texture is put on the offscreen pass's material and the quad
 * is queued and drawn on the screen. The flags targetDirty and ready link these steps: the first
 * asks for a new rendering, the second says that the target holds one. Meshes are built when first
 * needed and kept for later draws.
 */
#include "scene3d/SceneSprite.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "models/ModelMaterial.h"
#include "render/BatchRenderer.h"
#include "render/Mesh.h"
#include "render/RenderContextStack.h"
#include "render/RenderToolkit.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"
#include "scene3d/Scene.h"
#include "ui/Stage.h"

namespace ql {

SceneSprite::SceneSprite(Scene& owner, int32_t layerValue, std::shared_ptr<ql3dContext> device)
    : layer(layerValue), mainList(device), shadowList(device), device(device) {
    // Must come before the members below are made: reset releases the material, draw state,
    // identity part and vertex buffer, so a later call would leave them null.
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
    // Without a device, or with an empty layout, the sprite still comes into being but has no
    // vertex buffer.
    if (device && vertexLayout.stride > 0) {
        vertexBuffer = device->createBuffer(vertexLayout.stride * kVertexCapacity, 0, 0);
    }
}

SceneSprite::~SceneSprite() {
    resetRender(); // the owned objects go with their members
}

void SceneSprite::resetRender() {
    // The slot is cleared only while it still points here. If another sprite has since been hung
    // on the same scene, that one stays attached.
    if (scene != nullptr && scene->sprite == this) scene->sprite = nullptr;
    scene = nullptr;
    offscreen = false;
    offscreenChanged = true;
    customCamera = false;
    customViewport = {0.0f, 0.0f, 0.0f, 0.0f};
    target.reset();
}

// The sprite's 2D children win: once one of them answers, the scene's nodes are not tested.
// Otherwise each node tests itself against the touch point, and several nodes can be appended by
// one touch, since the loop does not stop at the first hit.
bool SceneSprite::collectTouchTargets(Stage& stage, const Matrix2x3& parentMatrix) {
    if (!isVisible()) return false;
    if (Sprite::collectTouchTargets(stage, parentMatrix)) return true;
    if (scene == nullptr) return false;
    float scale = stage.scale();
    // Keeps the divisions below finite when the stage has no scale yet.
    if (scale == 0.0f) scale = 0.1f;
    const QuadRect& viewport = stage.viewport();
    const float logicalWidth = (viewport.right - viewport.left) / scale;
    const float logicalHeight = (viewport.bottom - viewport.top) / scale;
    // The insets are summed, divided by the scale and cut to a whole number before they are
    // subtracted. With a viewport 1000 wide, insets 50 and 25 and scale 2, that is 500 - 37 = 463,
    // not 462.5.
    const float usableWidth =
        logicalWidth - static_cast<float>(static_cast<int32_t>((stage.insetLeft() + stage.insetRight()) / scale));
    const float usableHeight =
        logicalHeight - static_cast<float>(static_cast<int32_t>((stage.insetTop() + stage.insetBottom()) / scale));
    const Matrix4 viewProjection = scene->passProjectionMatrix() * scene->passViewMatrix();
    bool appended = false;
    for (SceneNode* node : scene->nodes) {
        if (node == nullptr || (node->flags & SceneNode::kInteractive) == 0 || node->view == nullptr) continue;
        // Projection, then view, then node matrix from left to right, so a model point goes
        // through the node's own matrix first and ends in clip space.
        const Matrix4 matrix = viewProjection * node->renderMatrix;
        if (node->view->hitTestScreen(scene->camera, matrix, stage.touchPointX(), stage.touchPointY(), usableWidth,
                                      usableHeight)) {
            stage.touchDrawables().push_back(node->view);
            appended = true;
        }
    }
    return appended;
}

void SceneSprite::setOffscreen(bool enabled, int32_t width, int32_t height) {
    // The mark is only ever raised here, never lowered, so a switch on and back off still counts
    // as a change.
    if (enabled != offscreen) offscreenChanged = true;
    offscreen = enabled;
    // Switching off keeps the target already made, and switching on again reuses it.
    if (!enabled) return;
    if (offscreenTarget == nullptr) {
        offscreenTarget = std::make_unique<OffscreenTarget>();
        offscreenTarget->width = 1;
        offscreenTarget->height = 1;
        offscreenTarget->wantsDepth = true; // the scene's passes test depth
        offscreenTarget->sampleCount = 1;
    }
    // Without a device the target object exists but gets no size here; renderTarget passes over it
    // as long as it has no framebuffer.
    if (device != nullptr) offscreenTarget->ensureSize(*device, width, height);
}

void SceneSprite::setCustomCamera(const Matrix4* projection, const Matrix4* view, float x, float y, float width,
                                  float height) {
    if (projection == nullptr || view == nullptr) {
        // The old matrices and viewport stay in place, so customCamera must be checked before they
        // are used.
        customCamera = false;
        return;
    }
    customCamera = true;
    // Both matrices are copied, so the caller's may go away after the call.
    customMatrices = {*projection, *view};
    customViewport = {x, y, width, height};
}

OffscreenTarget* SceneSprite::renderTarget() {
    // Having been made is not enough: the sprite's own target is chosen only once it has a
    // framebuffer.
    if (offscreenTarget != nullptr && offscreenTarget->framebuffer() != nullptr) return offscreenTarget.get();
    return offscreenPass != nullptr ? &offscreenPass->target : nullptr;
}

std::array<float, 16> SceneSprite::displayQuadVertices(const std::array<float, 4>& rect, bool negateY) {
    const float ySign = negateY ? -1.0f : 1.0f;
    std::array<float, 16> v{};
    const float xs[2] = {rect[0], rect[2]};
    const float ys[2] = {rect[1], rect[3]};
    for (size_t corner = 0; corner < 4; ++corner) {
        // The corner number's low bit picks left or right and its high bit top or bottom. The full
        // rectangle {0, 0, 1, 1} without negation gives corner 0 as (-1, 1) with texture (0, 1)
        // and corner 3 as (1, -1) with texture (1, 0).
        const float fx = xs[corner % 2];
        const float fy = ys[corner / 2];
        v[corner * 4 + 0] = 2.0f * fx - 1.0f;
        v[corner * 4 + 1] = ySign * (1.0f - 2.0f * fy);
        v[corner * 4 + 2] = fx;
        v[corner * 4 + 3] = 1.0f - fy;
    }
    return v;
}

void targetQuadGeometry(const std::array<float, 4>& rect, const Matrix4& first, const Matrix4& second, bool flippedY,
                        TargetQuadVertex vertices[4], uint16_t indices[6]) {
    const float xs[4] = {rect[0], rect[2], rect[2], rect[0]};
    const float ys[4] = {rect[1], rect[1], rect[3], rect[3]};
    for (int i = 0; i < 4; ++i) {
        TargetQuadVertex& v = vertices[i];
        v.position[0] = xs[i];
        v.position[1] = flippedY ? -ys[i] : ys[i];
        v.position[2] = 0.0f;
        v.normal[0] = 0.0f;
        v.normal[1] = 0.0f;
        v.normal[2] = 1.0f;
        Vector4 p{xs[i], flippedY ? -ys[i] : ys[i], 0.0f, 1.0f};
        // The second matrix is applied before the first, so the pair works as view and projection.
        // The order matters, as the divide by w below needs the projected point.
        second.transformVector4(p);
        first.transformVector4(p);
        // A w of zero is replaced by 1 to keep the division finite.
        const float w = p.w != 0.0f ? p.w : 1.0f;
        v.uv[0] = (p.x / w + 1.0f) * 0.5f;
        // Equal to (1 + y/w) / 2. Through identity matrices the corner (-1, 1) gets texture (0,
        // 1); with the flip its y becomes -1 and v becomes 0.
        v.uv[1] = 1.0f - (1.0f - p.y / w) * 0.5f;
    }
    static const uint16_t upright[6] = {2, 0, 1, 2, 3, 0};
    static const uint16_t turned[6] = {0, 2, 1, 3, 2, 0};
    // Negating y mirrors the quad and so reverses its winding; the second index order reverses it
    // back, and the same side stays the front.
    std::memcpy(indices, flippedY ? turned : upright, sizeof upright);
}

bool SceneSprite::buildTargetQuad() {
    if (!ready) reportError("scene sprite: the target quad is built before the sprite is ready", false);
    if (device == nullptr) return false;
    const bool flippedY = device->deviceProperty(2) != 0;
    TargetQuadVertex vertices[4];
    uint16_t indices[6];
    targetQuadGeometry(quadRect, cameraMatrices[0], cameraMatrices[1], flippedY, vertices, indices);
    auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof vertices);
    std::memcpy(bytes->data(), vertices, sizeof vertices);
    VertexLayout layout;
    // The attributes must follow the field order of TargetQuadVertex, because the vertices are
    // copied in as raw bytes.
    layout.add(0, 30, 0, -1); // float3 position
    layout.add(1, 30, 0, -1); // float3 normal
    layout.add(2, 29, 0, -1); // float2 texture coordinates
    layout.attributes[0].name = "position";
    layout.attributes[1].name = "normal";
    layout.attributes[2].name = "uv";
    auto mesh = Mesh::createEmpty(device);
    if (!mesh || !mesh->setVertexStreams(4, bytes, layout, nullptr, {}, true)) return false;
    if (!mesh->setIndices(6, false, indices, {{0, 6, offscreenPass != nullptr ? &offscreenPass->material : nullptr}})) return false;
    // The kept mesh is replaced only after both streams and indices were accepted, so a failed
    // rebuild leaves the earlier quad in place.
    targetQuad = std::move(mesh);
    return true;
}

bool SceneSprite::buildDisplayQuad() {
    if (offscreenPass == nullptr) return false;
    if (device == nullptr) return false;
    // Devices whose textures keep their first row at the top see the picture upside down otherwise.
    const bool negateY = device->deviceProperty(2) != 0;
    const std::array<float, 16> vertices = displayQuadVertices(viewRect, negateY);
    auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof vertices);
    std::memcpy(bytes->data(), vertices.data(), sizeof vertices);
    VertexLayout layout;
    layout.add(0, 29, 0, -1); // float2 position
    layout.add(1, 29, 0, -1); // float2 texture coordinate
    layout.attributes[0].name = "position";
    layout.attributes[1].name = "uv";
    auto mesh = Mesh::createEmpty(device);
    if (!mesh || !mesh->setVertexStreams(4, bytes, layout, nullptr, {}, false)) return false;
    // Counter-clockwise on the screen either way (negated y positions turn the corners round).
    const uint16_t upright[6] = {0, 2, 1, 1, 2, 3};
    const uint16_t turned[6] = {0, 1, 2, 1, 3, 2};
    if (!mesh->setIndices(6, false, negateY ? turned : upright, {{0, 6, &offscreenPass->material}})) return false;
    // drawOffscreen builds this mesh only while quadMesh is null. After a change of viewRect, this
    // method has to run again for the quad to follow.
    quadMesh = std::move(mesh);
    offscreenPass->mesh = quadMesh;
    return true;
}

uint32_t SceneSprite::drawOffscreen(ql3dRenderEncoder& screen, BatchRenderer* renderer,
                                    const Matrix4& combined, const Matrix4& view,
                                    const std::function<void(ql3dRenderEncoder&)>& drawLayers) {
    if (offscreenPass == nullptr || device == nullptr) return 0;
    SceneOffscreenPass& pass = *offscreenPass;
    // Cannot be null here: with an offscreen pass present, renderTarget falls back to that pass's
    // target.
    OffscreenTarget& into = *renderTarget();
    if (targetDirty) {
        // What the renderer holds belongs to the screen: it goes there before the target's pass opens.
        if (renderer != nullptr) renderer->flush();
        // A custom camera's viewport, kept inside the target; else the whole target.
        std::shared_ptr<ql3dRenderEncoder> encoder;
        if (customCamera && customViewport[2] > 0.0f && customViewport[3] > 0.0f) {
            const float x = std::clamp(customViewport[0], 0.0f, static_cast<float>(into.width));
            const float y = std::clamp(customViewport[1], 0.0f, static_cast<float>(into.height));
            // The width is cut at the target's right edge: x 400 and width 200 in a target 512
            // wide leave 112.
            const float w = std::min(customViewport[2], static_cast<float>(into.width) - x);
            const float h = std::min(customViewport[3], static_cast<float>(into.height) - y);
            encoder = into.beginPassOnNewCommandBuffer(*device, x, y, w, h);
        } else {
            encoder = into.beginFullPass(*device);
        }
        if (encoder) {
            pushRenderContext(encoder);
            if (drawLayers) drawLayers(*encoder);
            // Flushed while the target's context is still pushed, so that what the layers batched
            // lands in the target and not on the screen.
            if (renderer != nullptr) renderer->flush();
            popRenderContext();
            into.endPass();
            // Cleared only after a pass was really opened; without an encoder the mark stays and
            // the next call tries again.
            targetDirty = false;
        }
    }
    target = into.framebuffer();
    std::shared_ptr<GpuTexture> picture = into.texture();
    if (picture == nullptr) return 0;
    // Set before buildTargetQuad runs, which reports an error when the sprite is not ready.
    ready = !targetDirty;
    if (targetQuad == nullptr) {
        // The view rectangle in clip space: through identity cameras its corners sample the target where
        // they stand.
        quadRect = {2.0f * viewRect[0] - 1.0f, 1.0f - 2.0f * viewRect[1], 2.0f * viewRect[2] - 1.0f,
                    1.0f - 2.0f * viewRect[3]};
        cameraMatrices[0] = Matrix4::identity();
        cameraMatrices[1] = Matrix4::identity();
        buildTargetQuad();
    }
    pass.material.setTextureSlot(std::move(picture));
    const Matrix4 identity = Matrix4::identity();
    uint8_t block[3 * sizeof(Matrix4)];
    std::memcpy(block, &combined, sizeof(Matrix4));
    std::memcpy(block + sizeof(Matrix4), &view, sizeof(Matrix4));
    std::memcpy(block + 2 * sizeof(Matrix4), &identity, sizeof(Matrix4));
    quadParams.setBytes(block, sizeof block);
    if (quadMesh == nullptr && !buildDisplayQuad()) return 0;
    // Batched geometry queued earlier must reach the screen before the quad to keep the drawing
    // order.
    if (renderer != nullptr) renderer->flush();
    DrawPassDesc quadPass; // culling, all colours, depth written and tested less-or-equal over 0 to 1, no stencil
    quadPass.cullFaces = true;
    quadPass.colourWriteMask = 255;
    quadPass.manageDepthStencil = true;
    quadPass.depthWrite = true;
    quadPass.depthTest = true;
    quadPass.depthNear = 0.0f;
    quadPass.depthFar = 1.0f;
    quadPass.depthCompare = 3;
    quadPass.stencilEnabled = false;
    quadPass.face = StencilFace{0, 0, 0, 7, 0, 0};
    quadPass.stencilReference = 0;
    pass.list.setPassState(quadPass);
    DrawItem item;
    // The item holds plain pointers to members of the sprite and its pass, which have to stay
    // unchanged until sortAndDraw returns.
    item.mesh = quadMesh.get();
    item.partIndex = 0;
    item.material = &pass.material;
    item.params = &quadParams;
    pass.list.queue(item);
    return pass.list.sortAndDraw(screen);
}

// Leaves the scene link, the custom camera and the target made by setOffscreen alone. Only the
// constructor makes the material, draw state, identity part and vertex buffer again.
void SceneSprite::reset() {
    target.reset();
    quadMesh.reset();
    targetQuad.reset();
    ready = false;
    offscreenPass.reset();
    material.reset();
    drawState.reset();
    identityPart.reset();
    offscreen = false;
    targetDirty = true;
    pending = false;
    resetWords = {};
    vertexBuffer.reset();
}

} // namespace ql
