/*
 * Draws models into one shared atlas texture and shows each picture on a quad placed in the scene
 * where the model stands. Adding a model builds a BackdropQuad, lets it follow the model's node
 * and enters a plain pointer to it in a CardBatch. The batch then fits the visible cards' screen
 * rectangles, packs them, draws the models into their cells and places the quads; renderAtlas has
 * to come before fitQuads, which reads the rectangles, cells and atlas size it left. The viewport
 * and world containers own the cards, so a card must leave the batch before it is destroyed.
 */
#include "views3d/ModelCards.h"

#include <algorithm>
#include <limits>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/Hash.h"
#include "core/Log.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"
#include "models/UniformModelMaterial.h"
#include "render/Mesh.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"
#include "scene3d/Camera.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneDrawLists.h"
#include "views3d/CardQuadProgram.h"
#include "views3d/WorldView.h"

namespace ql {

namespace {

// Levels below 2 select the low-quality card material; the level is read when a card's material
// name is made, so cards that exist already keep theirs.
std::atomic<int> cardQualityLevel{2};

// The five data rows whose models are marked special: the boss and event models drawn with their own
// card treatment.
constexpr const char* kCardSpecialRowNames[5] = {"boss_golem", "boss_dragon", "event_totem", "event_portal",
                                                 "trophy_statue"};

// The model material a mesh material binds (null for other materials).
const ModelMaterial* cardModelMaterialOf(const Material* material) {
    const auto* binding = dynamic_cast<const ModelMaterialBinding*>(material);
    return binding != nullptr ? binding->material() : nullptr;
}

// Every material of every part of the view, in order.
template <typename Visit>
void cardForEachMaterial(const ModelView& view, Visit&& visit) {
    // A material shared by several parts is visited once for each of them, so visitors have to
    // bear repeats.
    for (const DrawListPart& part : view.drawList.parts) {
        for (Material* material : part.materials) {
            if (material != nullptr) {
                visit(*material);
            }
        }
    }
}

// One visible part that is not animated is enough. The world cards use this to decide whether a
// model can count as a fixed shadow caster.
bool cardViewHasStaticPart(const ModelView& view) {
    if (view.animatedModel() != nullptr) {
        return false; // a skin binding moves it
    }
    for (const DrawListPart& part : view.drawList.parts) {
        if (part.visible && !part.animated) {
            return true;
        }
    }
    return false;
}

// Changes the kDrawn bit alone and leaves the node's other flags as they were.
void cardSetDrawn(SceneNode& node, bool drawn) {
    node.flags = static_cast<uint8_t>(drawn ? (node.flags | SceneNode::kDrawn) : (node.flags & ~SceneNode::kDrawn));
}

} // namespace

void setCardGraphicsQuality(int level) { cardQualityLevel.store(level); }
int cardGraphicsQuality() { return cardQualityLevel.load(); }

bool isSpecialCardModel(const String& rowName) {
    return std::any_of(std::begin(kCardSpecialRowNames), std::end(kCardSpecialRowNames),
                       [&](const char* name) { return rowName == name; });
}

// The first matching case wins: force, then low quality, then a reflective material, then plain.
// At quality 1 a reflective model therefore gets the low-quality suffix and variantFlag stays
// false, while at quality 2 the same model gets the variant suffix and variantFlag becomes true.
// variantFlag is written on every path, so the caller's old value does not matter.
String cardMaterialSuffix(const String& prefix, const SceneNode& node, bool force, bool& variantFlag) {
    variantFlag = force;
    const char* suffix = kCardSuffixPlain;
    if (force) {
        suffix = kCardSuffixVariant;
    } else if (cardGraphicsQuality() < 2) {
        suffix = kCardSuffixLowQuality;
    } else if (node.view != nullptr) {
        bool reflective = false;
        cardForEachMaterial(*node.view, [&](Material& material) {
            if (const ModelMaterial* model = cardModelMaterialOf(&material)) {
                reflective = reflective || (model->featureFlags() & kCardVariantFeature) != 0;
            }
        });
        if (reflective) {
            suffix = kCardSuffixVariant;
            variantFlag = true;
        }
    }
    return prefix + suffix;
}

// The special mark depends on the row name alone and does not alter the material name; the caller
// passes it on to the batch. An empty rowCardMaterial falls back to the default prefix.
String cardMaterialName(const String& rowName, const String& rowCardMaterial, const SceneNode& node, bool force,
                        bool& variantFlag, bool& specialFlag) {
    specialFlag = isSpecialCardModel(rowName);
    const String prefix = rowCardMaterial.isEmpty() ? String(kCardMaterialDefaultPrefix) : rowCardMaterial;
    return cardMaterialSuffix(prefix, node, force, variantFlag);
}

// The quad's node lives inside its own view, so the card owns both, while the scene just gets a
// pointer that destroy takes out again. Without a scene the card is complete but is not shown in
// one.
BackdropQuad::BackdropQuad(Scene* cardScene, const String& materialName, const CardBatch& batch)
    : view(std::make_unique<ModelView>()), target(std::make_unique<LayerTarget>()), scene_(cardScene) {
    node = &view->node;
    node->scene = cardScene;
    node->view = view.get();
    node->setPosition(0.0f, 0.0f, 0.0f);
    cardSetDrawn(*node, false); // a card casts no shadow
    if (scene_ != nullptr) {
        scene_->addNode(node);
    }
    material = std::make_unique<UniformModelMaterial>();
    material->texture(0) = kCardTexturePath;
    material->setRenderMode(0);
    material->shaderName = materialName;
    material->flags = kCardMaterialFlags;
    // The key has to be refreshed after the shader name, render mode and flags are set and before
    // attachQuad, which looks the program up by this key.
    material->updateShaderKey();
    material->textureHolders[0].texture = batch.atlasTexture();
    attachQuad(batch);
    view->drawList.animated = false;
}

// Rebuilds the one drawable part of the card for the batch's present device; useDevice calls it
// again for cards that exist already. True with no parts means there is no device or no quad mesh,
// so the card draws nothing. False means that the card or its material is gone, or that the
// binding could not be built.
bool BackdropQuad::attachQuad(const CardBatch& batch) {
    if (!view || !material) return false;
    // The parts hold plain pointers to quadBinding, so they go before the binding is freed.
    view->drawList.parts.clear();
    view->partStates.clear();
    quadBinding.reset();
    const std::shared_ptr<ql3dContext>& device = batch.device();
    if (device == nullptr || batch.quadMesh() == nullptr) return true;
    auto binding = std::make_unique<UniformMaterialBinding>(device, "model card");
    // Every card material text names the one card quad program.
    binding->setProgramLookup([device, key = std::string(material->shaderKey.view())](const std::string& path) {
        return path == key ? cardQuadProgram(device) : nullptr;
    });
    if (!binding->build(std::string(material->shaderKey.view()), *material)) return false;
    quadBinding = std::move(binding);
    view->drawList.addMesh(batch.quadMesh(), nullptr, nullptr);
    // The list was emptied above, so index 0 is the mesh just added.
    view->drawList.parts[0].materials = {quadBinding.get()};
    view->drawList.animated = false;
    return true;
}

BackdropQuad::~BackdropQuad() { destroy(); }

// Adds a model to those pictured on this card. Plain pointers to the node and to its view field
// are kept, so the node must outlive its use by the card, and a view swapped on the node is seen
// at the next draw. The same node added twice is stored and drawn twice.
void BackdropQuad::follow(SceneNode& shown) {
    shownNodes.push_back(&shown);
    shownViews.push_back(&shown.view);
    // The first followed node stays the reference for the program word here and for the depth and
    // plane in fit; later nodes just join the picture.
    const SceneNode& reference = *shownNodes.front();
    if (reference.view == nullptr || reference.view->drawList.parts.empty()) {
        return;
    }
    const DrawListPart& first = reference.view->drawList.parts.front();
    const Material* firstMaterial = first.materials.empty() ? nullptr : first.materials.front();
    const ModelMaterial* model = cardModelMaterialOf(firstMaterial);
    if (model == nullptr) {
        return;
    }
    // The reference model's program: its shader key names it.
    programWord = fnv1a64(model->shaderKey.c_str(), static_cast<size_t>(model->shaderKey.length()));
    // Models without an animated model get the word shifted right by two bits, so a hash of 12
    // gives 3.
    if (reference.view->animatedModel() == nullptr) {
        programWord >>= 2;
    }
}

// Can be called more than once: the first call clears view and scene_, so the destructor's call
// after an explicit one finds nothing left to remove. The followed nodes are not touched, which
// lets removeObjectModel free them before it calls this.
void BackdropQuad::destroy() {
    if (view != nullptr && scene_ != nullptr) {
        // Has to come before view is reset, because node points into the view.
        scene_->removeNode(node);
    }
    // Users go before what they use: the view's parts point at quadBinding, and that was built
    // from material.
    view.reset();
    node = nullptr;
    quadBinding.reset();
    material.reset();
    target.reset();
    programWord = 0;
    pixelSize = 0;
    scene_ = nullptr;
    std::vector<SceneNode*>().swap(shownNodes);
    std::vector<ModelView**>().swap(shownViews);
}

void BackdropQuad::setPixelSize(int32_t size) {
    pixelSize = size;
    if (target) {
        target->pixelSize = size;
    }
}

// Places the quad so that it covers the fitted screen rectangle when seen from the camera, yet
// stands at the reference model's depth in the world. Each rectangle corner is turned back into a
// world ray and cut with an upright plane through the model; the atlas offsets are then worked out
// for the material. False, with nothing changed, when there is no reference node or no rectangle
// owner.
bool BackdropQuad::fit(const Camera& camera, int32_t atlasWidth, int32_t atlasHeight, int32_t atlasX, int32_t atlasY,
                       int32_t secondX, int32_t secondY, bool useModelBounds, bool rowsFromTop) {
    if (shownNodes.empty() || shownNodes.front() == nullptr) return false;
    const LayerTarget* owner = screenRectOwner != nullptr ? screenRectOwner : target.get();
    if (owner == nullptr) return false;
    const Matrix4 viewProjection = camera.projection * camera.view;
    const Matrix4 inverse = viewProjection.inverted();
    const Matrix4& iv = camera.inverseView;
    // The inverse view holds the camera's place in its last column and its backward axis in the
    // third, hence the negated values for forward.
    const Vector3 eye{iv.m[12], iv.m[13], iv.m[14]};
    const Vector3 forward{-iv.m[8], -iv.m[9], -iv.m[10]};
    const Matrix4& world = shownNodes.front()->worldMatrix;
    const Vector3 ref{world.m[12], world.m[13], world.m[14]};
    const Vector4 refClip = viewProjection.transformVector4Copy({ref.x, ref.y, ref.z, 1.0f});
    const float depth = refClip.w != 0.0f ? refClip.z / refClip.w : 0.0f;
    // Turns clip depth -1 to 1 into a blend weight 0 to 1 between the near and far points, so a
    // depth of 0.5 gives 0.75.
    const float a = depth * 0.5f + 0.5f;
    const float W = camera.viewportWidth;
    const float H = camera.viewportHeight;
    const LayerRect& r = owner->rect;
    // Pixels to the clip range: with W = 800, r.x = 200 and a width of 400, lx is -0.5 and mx is
    // 0.5. A viewport without size falls back to the full range instead of dividing by zero.
    const float lx = W != 0.0f ? 2.0f * r.x / W - 1.0f : -1.0f;
    const float ly = H != 0.0f ? 2.0f * r.y / H - 1.0f : -1.0f;
    const float mx = W != 0.0f ? 2.0f * (r.x + r.width) / W - 1.0f : 1.0f;
    const float my = H != 0.0f ? 2.0f * (r.y + r.height) / H - 1.0f : 1.0f;
    // c0, c1, c2, c3 as the rectangle's corners; stored counter-clockwise from the origin: c0, c2, c3, c1.
    const float corners[4][2] = {{lx, ly}, {mx, ly}, {mx, my}, {lx, my}};
    // Dropping z from the view direction makes the plane parallel to the z axis, so the card
    // stands upright even when the camera looks down at it.
    const Plane3 plane = Plane3::fromNormalAndPoint({forward.x, forward.y, 0.0f}, ref);
    // A projection that does not feed position into w is parallel. Its rays run along forward from
    // each corner, while perspective rays all start at the eye.
    const bool projective = camera.projection.m[3] != 0.0f || camera.projection.m[7] != 0.0f ||
                             camera.projection.m[11] != 0.0f;
    quadBounds = Box3::empty();
    for (int i = 0; i < 4; ++i) {
        const Vector4 nearPoint = inverse.transformVector4Copy({corners[i][0], corners[i][1], -1.0f, 1.0f});
        const Vector4 farPoint = inverse.transformVector4Copy({corners[i][0], corners[i][1], 1.0f, 1.0f});
        // The blend is done before the divide by w, where the inverse matrix is still linear, so
        // the point lands exactly at the reference depth. Dividing first would bend the depth
        // under perspective.
        Vector4 p{(1.0f - a) * nearPoint.x + a * farPoint.x, (1.0f - a) * nearPoint.y + a * farPoint.y,
                  (1.0f - a) * nearPoint.z + a * farPoint.z, (1.0f - a) * nearPoint.w + a * farPoint.w};
        if (p.w != 0.0f) p = {p.x / p.w, p.y / p.w, p.z / p.w, 1.0f};
        const Vector3 q{p.x, p.y, p.z};
        float t = 0.0f; // stays 0 when the ray misses the plane
        Vector3 hit;
        if (projective) {
            const Vector3 direction = q - eye;
            Plane3::intersectRay(eye, direction, plane, t);
            hit = eye + direction * t;
        } else {
            Plane3::intersectRay(q, forward, plane, t);
            hit = q + forward * t;
        }
        quadParams[static_cast<size_t>(3 * i)] = hit.x;
        quadParams[static_cast<size_t>(3 * i + 1)] = hit.y;
        quadParams[static_cast<size_t>(3 * i + 2)] = hit.z;
        quadBounds.extend(hit);
    }
    Vector3 centre = ref;
    // The models' centre is the middle of the union of their part boxes in world space. Skin
    // bounds take precedence over the mesh's own box, and parts without a valid box are left out;
    // if none remain, the reference position stands.
    if (useModelBounds) {
        Box3 models = Box3::empty();
        for (const SceneNode* shown : shownNodes) {
            if (shown == nullptr || shown->view == nullptr) continue;
            const ModelView& view = *shown->view;
            for (size_t i = 0; i < view.drawList.parts.size(); ++i) {
                const DrawListPart& part = view.drawList.parts[i];
                Box3 box = part.skinBounds.isValid() ? part.skinBounds
                                                     : (part.mesh != nullptr ? part.mesh->bounds() : Box3::empty());
                if (!box.isValid()) continue;
                box.transform(view.partMatrix(shown->renderMatrix, i));
                models.merge(box);
            }
        }
        if (models.isValid()) centre = (models.minimum() + models.maximum()) * 0.5f;
    }
    quadCentre = {centre.x + centerOffset.x, centre.y + centerOffset.y, centre.z + centerHeightOffset};
    quadParams[12] = W;
    quadParams[13] = H;
    // Subtracting an offset from a screen pixel gives an atlas pixel. With r.x = 300 and atlasX =
    // 64 the x offset is 236, so screen column 300 maps to atlas column 64, which is 0.125 of an
    // atlas 512 wide after the scale below.
    float offsetAY = r.y - static_cast<float>(atlasY);
    float offsetBY = r.y - static_cast<float>(secondY);
    if (rowsFromTop) {
        // Both the screen and the atlas are flipped, so the offset is too. With H = 600, r.y =
        // 100, atlasY = 20 and an atlas 512 high, 80 becomes 600 - 80 - 512 = 8: the row 500 from
        // the top minus 8 is 492, which is 512 - 20.
        offsetAY = H - offsetAY - static_cast<float>(atlasHeight);
        offsetBY = H - offsetBY - static_cast<float>(atlasHeight);
    }
    quadParams[14] = r.x - static_cast<float>(atlasX);
    quadParams[15] = offsetAY;
    quadParams[16] = r.x - static_cast<float>(secondX);
    quadParams[17] = offsetBY;
    quadParams[18] = atlasWidth != 0 ? 1.0f / static_cast<float>(atlasWidth) : 0.0f;
    quadParams[19] = atlasHeight != 0 ? 1.0f / static_cast<float>(atlasHeight) : 0.0f;
    // The material has its own copy of these numbers, so a change to quadParams later does not
    // reach the quad until the next fit.
    if (material) {
        for (size_t i = 0; i < 4; ++i) {
            material->colourValues[i] = {quadParams[3 * i], quadParams[3 * i + 1], quadParams[3 * i + 2]};
        }
        material->vertexPair = {W, H};
        material->transformOffsets[0] = {quadParams[14], quadParams[15]};
        material->transformOffsets[1] = {quadParams[16], quadParams[17]};
        material->transformScale = {quadParams[18], quadParams[19]};
    }
    return true;
}

// Stretches the rectangle at (ox, oy), sx by sy pixels, over the whole clip range. With W = 800,
// ox = 300 and sx = 200 the scale is 4 and the shift 0, so pixel 300, at -0.25, goes to -1 and
// pixel 500, at 0.25, goes to 1. A rectangle with a zero side gives a default matrix instead of a
// division by zero.
Matrix4 BackdropQuad::cropMatrix(float W, float H, float ox, float oy, float sx, float sy) {
    Matrix4 crop;
    if (sx == 0.0f || sy == 0.0f) return crop;
    crop.m[0] = W / sx;
    crop.m[5] = H / sy;
    crop.m[12] = (W - sx - 2.0f * ox) / sx;
    crop.m[13] = (H - sy - 2.0f * oy) / sy;
    return crop;
}

// Draws the followed models so that the card's rectangle exactly fills the viewport the caller has
// set. prepare must have run for this camera, since it sets the rectangle and the shadow and
// colour parts of viewState. The list is sorted, flushed and ended here, so it is free for the
// next card.
bool BackdropQuad::drawModels(const Camera& camera, DrawList& list, ql3dRenderEncoder& encoder) {
    const LayerTarget* owner = screenRectOwner != nullptr ? screenRectOwner : target.get();
    if (owner == nullptr) return false;
    const LayerRect& r = owner->rect;
    const Matrix4 crop = cropMatrix(camera.viewportWidth, camera.viewportHeight, r.x, r.y, r.width, r.height);
    Matrix4 projection;
    Matrix4::multiplyInto(crop, camera.projection, projection);
    Matrix4::multiplyInto(projection, camera.view, viewState.viewProjection);
    viewState.view = camera.view;
    bool any = false;
    for (SceneNode* shown : shownNodes) {
        if (shown == nullptr || shown->view == nullptr) continue;
        // The call stands left of the ||, so that a model is still drawn after an earlier one has
        // returned true.
        any = shown->view->drawModel(shown->renderMatrix, list, viewState, nullptr) || any;
    }
    list.sort();
    list.flush(encoder, depthTestedViewsPass(owner->cullFaces));
    list.endPass();
    return any;
}

// Fits the card's rectangle to its models under the full camera. The result is false when nothing
// is projected or the rectangle is empty.
bool BackdropQuad::prepare(const Camera& camera, const ViewDrawState& state) {
    if (!target) return false;
    // drawModels leaves its cropped matrix in viewState, so the full matrix has to be put back
    // before the bounds are projected.
    viewState.set(state.viewProjection, state.view, state.shadowMatrix);
    viewState.passIndex = state.passIndex;
    viewState.shadowTexture = state.shadowTexture;
    viewState.colour = state.colour;
    std::vector<GroupView> views;
    views.reserve(shownNodes.size());
    for (SceneNode* shown : shownNodes) {
        if (shown != nullptr && shown->view != nullptr) views.push_back(GroupView{shown->view, &viewState});
    }
    const float W = camera.viewportWidth;
    const float H = camera.viewportHeight;
    // The layer corner is (0, 0), so the rectangle is in viewport pixels, as fit and cropMatrix
    // expect.
    return target->computeRect(views.data(), views.size(), 0.0f, 0.0f, W, H, static_cast<int32_t>(W),
                               static_cast<int32_t>(H));
}

// A batch made from a texture alone has no device: its cards get the texture but no quad, and
// renderAtlas returns false.
CardBatch::CardBatch(std::shared_ptr<GpuTexture> atlasTexture) : atlasTexture_(std::move(atlasTexture)) {}

CardBatch::CardBatch(int32_t renderSetting, std::shared_ptr<ql3dContext> device) {
    useDevice(renderSetting, std::move(device));
}

// Moves the batch and the cards it already holds to another device, or to none. The quad mesh has
// to be in place before attachQuad runs for the cards, because that reads quadMesh from this
// batch.
void CardBatch::useDevice(int32_t renderSetting, std::shared_ptr<ql3dContext> device) {
    renderSetting_ = renderSetting;
    device_ = std::move(device);
    quadMesh_.reset();
    // The old device's atlas is no picture on this one.
    atlasTexture_.reset();
    for (const Entry& entry : entries_) {
        if (entry.card != nullptr && entry.card->material) entry.card->material->textureHolders[0].texture = nullptr;
    }
    drawQueue_ = std::make_unique<DrawList>(device_);
    atlasTarget_ = std::make_unique<OffscreenTarget>();
    atlasTarget_->wantsColour = true;
    atlasTarget_->wantsDepth = true;
    material_ = std::make_unique<ModelMaterial>();
    material_->shaderName = kCardShaderName;
    material_->setRenderMode(4);
    material_->flags = 0x8000;
    material_->params = {0.0f, 0.0f, 1.0f, 0.0f};
    material_->updateShaderKey();
    if (device_ == nullptr) {
        for (const Entry& entry : entries_) {
            if (entry.card != nullptr) entry.card->attachQuad(*this); // no device: no quad to draw
        }
        return;
    }
    // Four vertices, the rows of the identity: each picks one corner of the card's block.
    static const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof rows);
    std::memcpy(bytes->data(), rows, sizeof rows);
    VertexLayout layout;
    layout.add(0, 31, 0, -1); // four floats
    layout.attributes[0].name = "position";
    // Corners 0, 1, 2, 3 run counter-clockwise: two triangles keep that winding.
    static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    auto mesh = Mesh::createEmpty(device_);
    // The mesh is kept only when both streams and indices were accepted; otherwise quadMesh_ stays
    // null and the cards have no part to draw.
    if (mesh && mesh->setVertexStreams(4, bytes, layout, nullptr, {}, false) &&
        mesh->setIndices(6, false, indices, {{0, 6, nullptr}})) {
        quadMesh_ = std::move(mesh);
    }
    // The cards made before draw their quads on this device.
    for (const Entry& entry : entries_) {
        if (entry.card != nullptr) entry.card->attachQuad(*this);
    }
}

CardBatch::~CardBatch() = default;

// Gives one object per entry, in the same order, because takePlaces and renderAtlas match them by
// index. Hidden cards keep their slot but are marked as outside the atlas.
std::vector<AtlasObject> CardBatch::packingObjects() const {
    std::vector<AtlasObject> objects(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const BackdropQuad* card = entries_[i].card;
        const bool shown = card != nullptr && card->node != nullptr && card->node->isVisible() && card->target;
        objects[i].inAtlas = shown;
        if (!shown) continue;
        // Whole pixels of the fitted rectangle (at most the largest offscreen side; nothing for a value that
        // is not a number).
        auto whole = [](float v) {
            return std::isfinite(v) && v > 0.0f ? static_cast<int32_t>(std::min(v, static_cast<float>(kLayerTargetMaxSide)))
                                                : 0;
        };
        objects[i].width = whole(card->target->rect.width);
        objects[i].height = whole(card->target->rect.height);
        objects[i].margin = std::max(card->pixelSize, 0);
        objects[i].wantsSecondCell = entries_[i].secondPicture;
    }
    return objects;
}

// An object without a cell leaves its entry's earlier place as it was.
void CardBatch::takePlaces(const std::vector<AtlasObject>& objects) {
    for (size_t i = 0; i < entries_.size() && i < objects.size(); ++i) {
        if (objects[i].cellX < 0) continue;
        Entry& entry = entries_[i];
        entry.x = objects[i].cellX;
        entry.y = objects[i].cellY;
        if (entry.secondPicture) {
            entry.x2 = objects[i].secondX;
            entry.y2 = objects[i].secondY;
        }
    }
}

// Packs at a fixed width and returns the height needed. On failure the largest int32_t comes back
// and the entries keep their old places; the batch's own atlas size is not touched in either case.
int32_t CardBatch::packCards(int32_t atlasWidth) {
    std::vector<AtlasObject> objects = packingObjects();
    const int32_t height = shelfPackObjects(objects, atlasWidth, ShelfRule::kIndentedShelves);
    if (height == INT_MAX) return 0x7FFFFFFF;
    takePlaces(objects);
    return height;
}

// Hides the cards whose rectangle came out empty. Cards that are hidden already are skipped, so
// one hidden here stays so until other code shows it again, as queueCardDepth does for the
// viewport's cards.
void CardBatch::prepareCards(const Camera& camera, const ViewDrawState& state) {
    for (Entry& entry : entries_) {
        BackdropQuad* card = entry.card;
        if (card == nullptr || card->node == nullptr || !card->node->isVisible()) continue;
        card->node->setVisible(card->prepare(camera, state));
    }
}

void CardBatch::computeCardBounds(const Camera& camera, const ViewDrawState& state, std::array<float, 2>& min,
                                  std::array<float, 2>& max, uint8_t& flag) {
    prepareCards(camera, state);
    // Starts as an inverted range that the first rectangle replaces. With no cards it is returned
    // so, min above max, which lets the caller recognise the empty case.
    min = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    max = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    flag = 0;
    for (const Entry& entry : entries_) {
        const BackdropQuad* card = entry.card;
        if (card == nullptr || !card->target) continue;
        const LayerRect& r = card->target->rect;
        min[0] = std::min(min[0], r.x);
        min[1] = std::min(min[1], r.y);
        max[0] = std::max(max[0], r.x + r.width);
        max[1] = std::max(max[1], r.y + r.height);
        flag |= card->target->wasLimited ? 1 : 0;
    }
}

// Sets the camera up for a viewport of this size before measuring. The projection is read after
// the size is set and goes into the camera with its inverse, since the draw state and the cards'
// fitting both work from the camera.
void computeCardBounds(ModelViewport& viewport, ViewportModelCards& cards, float width, float height,
                       std::array<float, 2>& min, std::array<float, 2>& max, uint8_t& flag) {
    viewport.setViewportSize(width, height);
    viewport.camera->projection = viewport.projection;
    viewport.camera->inverseProjection = viewport.projection.inverted();
    ViewDrawState state;
    state.set(viewport.camera->projection * viewport.camera->view, viewport.camera->view, Matrix4());
    cards.batch.computeCardBounds(*viewport.camera, state, min, max, flag);
}

// Makes the atlas picture anew: fit, pack, draw each card into its cell, then give the texture to
// the card materials. False means no device, no packing or no target pass. After a packing failure
// the old places and atlas size remain; after a later failure the new ones are already stored.
bool CardBatch::renderAtlas(const Camera& camera, const ViewDrawState& state) {
    drawn_ = 0;
    if (device_ == nullptr || atlasTarget_ == nullptr || drawQueue_ == nullptr) return false;
    prepareCards(camera, state);
    std::vector<AtlasObject> objects = packingObjects();
    int32_t width = 0, height = 0;
    // Starts from the last width but never below 512, so the atlas does not begin small again on
    // every picture.
    if (!ObjectAtlas::pack(objects, std::max(512, atlasWidth_), width, height, ShelfRule::kIndentedShelves)) {
        return false;
    }
    takePlaces(objects);
    atlasWidth_ = width;
    atlasHeight_ = height;
    if (!atlasTarget_->ensureSize(*device_, width, height)) return false;
    const std::shared_ptr<ql3dRenderEncoder> encoder = atlasTarget_->beginFullPass(*device_);
    if (encoder == nullptr) return false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        // A cell of 0 or more is expected only for an object marked as in the atlas, which
        // packingObjects does just for cards with a target; the target is therefore read without a
        // test.
        if (objects[i].cellX < 0 || entries_[i].card == nullptr) continue;
        BackdropQuad& card = *entries_[i].card;
        const float w = card.target->rect.width;
        const float h = card.target->rect.height;
        encoder->setViewport(static_cast<float>(objects[i].cellX), static_cast<float>(objects[i].cellY), w, h, 0, 1);
        if (card.drawModels(camera, *drawQueue_, *encoder)) ++drawn_;
        // The second cell gets the same models at the same size, and it does not count towards
        // drawn_.
        if (objects[i].secondX >= 0) {
            encoder->setViewport(static_cast<float>(objects[i].secondX), static_cast<float>(objects[i].secondY), w, h,
                                 0, 1);
            card.drawModels(camera, *drawQueue_, *encoder);
        }
    }
    atlasTarget_->endPass();
    if (drawn_ > 0) ++atlasFrames_;
    // Taken again after each pass, so that a texture replaced by ensureSize reaches every card's
    // material.
    atlasTexture_ = atlasTarget_->texture();
    for (const Entry& entry : entries_) {
        if (entry.card != nullptr && entry.card->material) entry.card->material->textureHolders[0].texture = atlasTexture_;
    }
    return true;
}

// Places the visible cards' quads and sets the material values that depend on them. It uses the
// entry places and atlas size of the last packing, so it follows renderAtlas.
size_t CardBatch::fitQuads(const Camera& camera, bool useModelBounds) {
    const bool rowsFromTop = device_ != nullptr && device_->deviceProperty(2) != 0;
    size_t fitted = 0;
    for (const Entry& entry : entries_) {
        BackdropQuad* card = entry.card;
        if (card == nullptr || card->node == nullptr || !card->node->isVisible()) continue;
        if (card->fit(camera, atlasWidth_, atlasHeight_, entry.x, entry.y, entry.x2, entry.y2, useModelBounds,
                      rowsFromTop)) {
            ++fitted;
        }
        if (card->material) {
            // The card fades with its model; its picture's padding in atlas units.
            const float alpha = card->view ? static_cast<float>(card->view->colour.multiplyAlpha) / 255.0f : 1.0f;
            card->material->fragmentVector = {0.0f, 0.0f, 0.0f, alpha};
            const float size = static_cast<float>(std::max(card->pixelSize, 0));
            // transformScale is one over the atlas size and was just set by fit, so a pixel size
            // of 4 in an atlas 512 wide becomes 0.0078125.
            card->material->fragmentPair = {card->material->transformScale[0] * size,
                                            card->material->transformScale[1] * size};
        }
    }
    return fitted;
}

// Keeps a plain pointer and does not look for duplicates. Removal takes out the first match alone,
// so a card should be added once.
void CardBatch::addCard(BackdropQuad& card, bool variant, bool special) {
    Entry entry;
    entry.card = &card;
    entry.variant = variant;
    entry.special = special;
    entries_.push_back(entry);
}

// The pointer leads into entries_ and lasts until a card is added or removed.
CardBatch::Entry* CardBatch::findEntry(const BackdropQuad& card) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.card == &card; });
    return it != entries_.end() ? &*it : nullptr;
}

bool CardBatch::removeCard(const BackdropQuad& card) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.card == &card; });
    if (it == entries_.end()) {
        return false;
    }
    entries_.erase(it);
    return true;
}

// Packs square cells of the cards' pixelSize, unlike renderAtlas, which packs the fitted
// rectangles. Hidden cards and those with a size of 0 get no cell. If packing fails, packed_ is 0
// and the earlier cells stay.
bool CardBatch::fitCards() {
    std::vector<AtlasObject> cells(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const BackdropQuad* card = entries_[i].card;
        const bool shown = card != nullptr && card->node != nullptr && card->node->isVisible() && card->target;
        cells[i].inAtlas = shown && card->pixelSize > 0;
        cells[i].width = cells[i].height = shown ? card->pixelSize : 0;
        // A padding of 1 adds no margin and a padding of 3 adds 2.
        cells[i].margin = shown ? std::max(card->target->padding - 1, 0) : 0;
    }
    packed_ = 0;
    if (!ObjectAtlas::pack(cells, std::max(atlasWidth_, 512), atlasWidth_, atlasHeight_)) {
        return false;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        // Clears what an earlier packing left, so a card that dropped out does not keep pointing
        // at a cell that may now belong to another.
        if (cells[i].cellX < 0) {
            std::fill(std::begin(entry.rect), std::end(entry.rect), 0);
            if (entry.card != nullptr && entry.card->target) {
                entry.card->target->cellX = entry.card->target->cellY = -1;
            }
            continue;
        }
        entry.rect[0] = cells[i].cellX;
        entry.rect[1] = cells[i].cellY;
        // The right and upper edges are exclusive: a cell at (64, 0) of size 128 is stored as 64,
        // 0, 192, 128.
        entry.rect[2] = cells[i].cellX + cells[i].width;
        entry.rect[3] = cells[i].cellY + cells[i].height;
        entry.card->target->cellX = cells[i].cellX;
        entry.card->target->cellY = cells[i].cellY;
        ++packed_;
    }
    return true;
}

// Detaches the view without freeing it. The node has to leave the scene's updatables while the
// view is still set, because the view tells whether it was animated.
void releaseNodeView(SceneNode& node) {
    if (node.view == nullptr) {
        return;
    }
    if (node.isAttached() && node.view->drawList.animated && node.scene != nullptr) {
        node.scene->removeUpdatable(&node);
    }
    node.view = nullptr;
}

ViewportModelCardEntry& addViewportModel(ViewportModelCards& cards, ModelView& view, const String& rowName,
                                         const String& rowCardMaterial, ModelView* shareKey, bool force,
                                         bool withCard) {
    SceneNode& node = view.node;
    if (shareKey != nullptr && withCard) {
        auto shared = std::find_if(cards.models.begin(), cards.models.end(),
                                   [&](const ViewportModelCardEntry& e) { return e.view == shareKey; });
        // Only the entry that owns a card can be shared with. A shareKey naming a model that
        // itself joined another's card does not match here, and the new model gets a card of its
        // own.
        if (shared != cards.models.end() && shared->card) {
            shared->card->follow(node);
            cards.models.push_back(ViewportModelCardEntry{&view, nullptr, 0.0f});
            // The model is seen through its card from now on. The card draws the view directly, so
            // hiding the node does not empty the picture.
            node.setVisible(false);
            return cards.models.back();
        }
    }
    if (withCard) {
        bool variant = false, special = false;
        const String name = cardMaterialName(rowName, rowCardMaterial, node, force, variant, special);
        auto card = std::make_unique<BackdropQuad>(cards.overlayScene, name, cards.batch);
        card->follow(node);
        // The batch takes the card's address before ownership moves into models; the card stays at
        // the same place on the heap.
        cards.batch.addCard(*card, variant, special);
        cards.models.push_back(ViewportModelCardEntry{&view, std::move(card), 0.0f});
        node.setVisible(false);
        return cards.models.back();
    }
    cards.models.push_back(ViewportModelCardEntry{&view, nullptr, 0.0f});
    return cards.models.back();
}

// Sizes and shows the viewport's cards and queues their models in list; the return value counts
// the models that queued something. Models sharing a card are queued through the entry that owns
// it, so their own entries are skipped, and the owner's colour and distance decide for the whole
// card.
size_t queueCardDepth(ViewportModelCards& cards, DrawList& list, ViewDrawState& state, const CardSizing& sizing) {
    size_t queued = 0;
    for (ViewportModelCardEntry& entry : cards.models) {
        BackdropQuad* card = entry.card.get();
        if (card == nullptr || card->node == nullptr || entry.view == nullptr) continue;
        // A fully transparent model costs neither a cell nor a draw, because hidden cards are left
        // out of the packing.
        if (entry.view->colour.multiplyAlpha == 0) {
            card->node->setVisible(false);
            continue;
        }
        const Matrix4& at = entry.view->node.renderMatrix;
        const float dx = at.m[12] - sizing.eye.x, dy = at.m[13] - sizing.eye.y, dz = at.m[14] - sizing.eye.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // In mode 1 the size shrinks with distance: 300 at a distance of 600 gives 0.5. A model
        // exactly at the eye gets 0 instead of a division by zero.
        entry.size = sizing.sizeMode == 1 ? (distance > 0.0f ? sizing.size / distance : 0.0f) : sizing.size;
        card->setPixelSize(ModelViewport::cardPixelSize(sizing.size, 1.0f, sizing.sizeMode, distance));
        card->node->setVisible(true);
        // The card takes over the model's colour, from which fitQuads later reads the alpha.
        if (card->view) card->view->colour = entry.view->colour;
        for (SceneNode* shown : card->shownNodes) {
            if (shown == nullptr || shown->view == nullptr) continue;
            if (shown->view->drawModel(shown->renderMatrix, list, state, nullptr)) ++queued;
        }
    }
    return queued;
}

BackdropQuad* WorldModelCards::nodeCard(const SceneNode& node) const {
    for (const NodeCardEntry& entry : nodeCards) {
        if (entry.node == &node) {
            return entry.card.get();
        }
    }
    return nullptr;
}

// A node has at most one card here: a second call changes the stored value and returns the
// existing card. There is no data row, so the default prefix is used and the card is not special.
BackdropQuad& WorldModelCards::addNodeCard(SceneNode& node, float value) {
    for (NodeCardEntry& entry : nodeCards) {
        if (entry.node == &node) {
            entry.value = value;
            return *entry.card;
        }
    }
    bool variant = false;
    const String name = cardMaterialSuffix(kCardMaterialDefaultPrefix, node, false, variant);
    auto card = std::make_unique<BackdropQuad>(cardScene, name, batch);
    card->follow(node);
    node.setVisible(false);
    batch.addCard(*card, variant, false);
    nodeCards.push_back(NodeCardEntry{&node, std::move(card), value, 0});
    return *nodeCards.back().card;
}

// Undoes addNodeCard: the batch drops its pointer first, then the card is taken apart and the node
// is shown again. False when the node had no card.
bool WorldModelCards::removeNodeCard(SceneNode& node) {
    auto it = std::find_if(nodeCards.begin(), nodeCards.end(), [&](const NodeCardEntry& e) { return e.node == &node; });
    if (it == nodeCards.end()) {
        return false;
    }
    batch.removeCard(*it->card);
    it->card->destroy();
    node.setVisible(true);
    nodeCards.erase(it);
    return true;
}

// Gives a world object its own node, a card where its kind allows one, and a fixed shadow caster's
// place if it cannot move. The nodes belong to this container while the views stay the caller's.
// Null, with nothing added, when the model has no view.
SceneNode* WorldModelCards::addObjectModel(const WorldObjectModel& model, bool force) {
    if (model.view == nullptr) {
        reportError("world view: an object model without a view", false);
        return nullptr;
    }
    ownedNodes_.push_back(std::make_unique<SceneNode>(objectScene));
    SceneNode* node = ownedNodes_.back().get();
    node->view = model.view;
    if (objectScene != nullptr) {
        objectScene->addNode(node);
    }
    ObjectEntry entry;
    entry.node = node;
    entry.object = model.object;
    entry.logicPosition = {static_cast<float>(model.logicX), static_cast<float>(model.logicY),
                           static_cast<float>(model.logicZ)};
    entry.visual = model.visual;
    entry.overlay = model.overlay;
    if (model.overlay != nullptr) {
        entry.overlayBaseScale = model.overlay->getMatrix().a;
    }
    if (model.rowKind != 13 && model.withCard) {
        bool variant = false, special = false;
        const String name = cardMaterialName(model.rowName, model.rowCardMaterial, *node, force, variant, special);
        entry.card = std::make_unique<BackdropQuad>(cardScene, name, batch);
        entry.card->follow(*node);
        batch.addCard(*entry.card, variant, special);
        node->setVisible(false);
    }
    if (model.secondView != nullptr) {
        ownedNodes_.push_back(std::make_unique<SceneNode>(objectScene));
        SceneNode* second = ownedNodes_.back().get();
        second->view = model.secondView;
        if (objectScene != nullptr) {
            objectScene->addNode(second);
        }
        if (entry.card) {
            // Followed after the main node, so that the main node remains the card's reference.
            entry.card->follow(*second);
        }
        // Hidden and not marked as drawn, so the second view shows up in the card's picture alone
        // and is no shadow caster.
        second->setVisible(false);
        cardSetDrawn(*second, false);
        entry.secondNode = second;
    }
    bool staticCaster = false;
    // Skinned models, those whose row refers further and kinds 13 and 19 are ruled out; what
    // remains still needs a visible part that is not animated.
    if (!model.hasSkinData && !model.rowRefersFurther && model.rowKind != 13 && model.rowKind != 19 &&
        cardViewHasStaticPart(*model.view)) {
        // Render y is the negated logic y: a logic position of (1000, 2000, 0) puts the node at
        // (1000, -2000, 0).
        Matrix4 local = Matrix4::fromTranslation(entry.logicPosition.x, -entry.logicPosition.y, entry.logicPosition.z);
        if (model.rowKind == 6 && arenaMirrored) {
            local = local * Matrix4::fromQuaternion(0.0f, 0.0f, 1.0f, 0.0f); // 180 degrees about z
        }
        // The scale is the right-hand factor, so it acts on the model before the turn and the
        // move, and the position itself is not multiplied by 300.
        node->setLocalFromMatrix(local * Matrix4::fromUniformScale(300.0f));
        shadowFocusPoints.push_back(entry.logicPosition);
        staticCaster = true;
    }
    cardSetDrawn(*node, staticCaster);
    entry.staticCaster = staticCaster;
    entry.drawModel = staticCaster;
    cardForEachMaterial(*model.view, [&](Material& material) { registerMaterialItem(&material); });
    objects.push_back(std::move(entry));
    return node;
}

// Takes out the first entry for this object. The order matters: materials are unregistered while
// the node still has its view, the batch forgets the card before it is destroyed, and the nodes
// leave the scene before they are freed.
bool WorldModelCards::removeObjectModel(const void* object) {
    auto it = std::find_if(objects.begin(), objects.end(), [&](const ObjectEntry& e) { return e.object == object; });
    if (it == objects.end()) {
        return false;
    }
    if (it->staticCaster) {
        // The spot a caster leaves is recorded just as on adding, in logic coordinates.
        shadowFocusPoints.push_back(it->logicPosition);
    }
    if (it->node->view != nullptr) {
        cardForEachMaterial(*it->node->view, [&](Material& material) { registeredItems.erase(&material); });
    }
    if (it->card) {
        batch.removeCard(*it->card);
    }
    for (SceneNode* node : {it->node, it->secondNode}) {
        if (node == nullptr) {
            continue;
        }
        releaseNodeView(*node);
        if (objectScene != nullptr) {
            objectScene->removeNode(node);
        }
        std::erase_if(ownedNodes_, [&](const std::unique_ptr<SceneNode>& owned) { return owned.get() == node; });
    }
    if (it->card) {
        it->card->destroy();
    }
    objects.erase(it);
    return true;
}

// Does nothing when the object is unknown or has no card. The node joins behind the object's own
// and its visibility is left to the caller.
void WorldModelCards::addNodeToObjectCard(SceneNode& node, const void* object) {
    auto it = std::find_if(objects.begin(), objects.end(), [&](const ObjectEntry& e) { return e.object == object; });
    if (it != objects.end() && it->card) {
        it->card->follow(node);
    }
}

// Drops what this container knows of a node it need not own: its card, on request its materials,
// and its followers in the world. The result is the number of followers removed, 0 without a
// world.
size_t WorldModelCards::removeNode(SceneNode& node, bool releaseMaterials) {
    removeNodeCard(node);
    if (releaseMaterials && node.view != nullptr) {
        cardForEachMaterial(*node.view, [&](Material& material) { registeredItems.erase(&material); });
    }
    if ((node.flags & SceneNode::kDrawn) != 0 && node.view != nullptr && cardViewHasStaticPart(*node.view)) {
        // Its local translation, in the logic frame the shadow fit takes (render y is the logic y negated).
        shadowFocusPoints.push_back({node.position.x, -node.position.y, node.position.z});
    }
    return world != nullptr ? world->removeFollowers(&node) : 0;
}

} // namespace ql
