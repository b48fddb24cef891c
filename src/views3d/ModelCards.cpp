#include "views3d/ModelCards.h"

#include <algorithm>
#include <atomic>

#include "core/Hash.h"
#include "core/Log.h"
#include "models/ModelMaterial.h"
#include "models/ModelMaterialBinding.h"
#include "scene3d/Scene.h"
#include "scene3d/SceneDrawLists.h"

namespace ql {

namespace {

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
    for (const DrawListPart& part : view.drawList.parts) {
        for (Material* material : part.materials) {
            if (material != nullptr) {
                visit(*material);
            }
        }
    }
}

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

String cardMaterialName(const String& rowName, const String& rowCardMaterial, const SceneNode& node, bool force,
                        bool& variantFlag, bool& specialFlag) {
    specialFlag = isSpecialCardModel(rowName);
    const String prefix = rowCardMaterial.isEmpty() ? String(kCardMaterialDefaultPrefix) : rowCardMaterial;
    return cardMaterialSuffix(prefix, node, force, variantFlag);
}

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
    material = std::make_unique<ModelMaterial>();
    material->texture(0) = kCardTexturePath;
    material->setRenderMode(0);
    material->shaderName = materialName;
    material->flags = kCardMaterialFlags;
    material->updateShaderKey();
    material->textureHolders[0].texture = batch.atlasTexture();
    view->drawList.animated = false;
}

BackdropQuad::~BackdropQuad() { destroy(); }

void BackdropQuad::follow(SceneNode& shown) {
    shownNodes.push_back(&shown);
    shownViews.push_back(&shown.view);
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
    if (reference.view->animatedModel() == nullptr) {
        programWord >>= 2;
    }
}

void BackdropQuad::destroy() {
    if (view != nullptr && scene_ != nullptr) {
        scene_->removeNode(node);
    }
    view.reset();
    node = nullptr;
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

void CardBatch::addCard(BackdropQuad& card, bool variant, bool special) {
    Entry entry;
    entry.card = &card;
    entry.variant = variant;
    entry.special = special;
    entries_.push_back(entry);
}

bool CardBatch::removeCard(const BackdropQuad& card) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.card == &card; });
    if (it == entries_.end()) {
        return false;
    }
    entries_.erase(it);
    return true;
}

bool CardBatch::fitCards() {
    std::vector<AtlasObject> cells(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const BackdropQuad* card = entries_[i].card;
        const bool shown = card != nullptr && card->node != nullptr && card->node->isVisible() && card->target;
        cells[i].inAtlas = shown && card->pixelSize > 0;
        cells[i].width = cells[i].height = shown ? card->pixelSize : 0;
        cells[i].margin = shown ? std::max(card->target->padding - 1, 0) : 0;
    }
    packed_ = 0;
    if (!ObjectAtlas::pack(cells, std::max(atlasWidth_, 512), atlasWidth_, atlasHeight_)) {
        return false;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (cells[i].cellX < 0) {
            std::fill(std::begin(entry.rect), std::end(entry.rect), 0);
            if (entry.card != nullptr && entry.card->target) {
                entry.card->target->cellX = entry.card->target->cellY = -1;
            }
            continue;
        }
        entry.rect[0] = cells[i].cellX;
        entry.rect[1] = cells[i].cellY;
        entry.rect[2] = cells[i].cellX + cells[i].width;
        entry.rect[3] = cells[i].cellY + cells[i].height;
        entry.card->target->cellX = cells[i].cellX;
        entry.card->target->cellY = cells[i].cellY;
        ++packed_;
    }
    return true;
}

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
        if (shared != cards.models.end() && shared->card) {
            shared->card->follow(node);
            cards.models.push_back(ViewportModelCardEntry{&view, nullptr, 0.0f});
            node.setVisible(false);
            return cards.models.back();
        }
    }
    if (withCard) {
        bool variant = false, special = false;
        const String name = cardMaterialName(rowName, rowCardMaterial, node, force, variant, special);
        auto card = std::make_unique<BackdropQuad>(cards.overlayScene, name, cards.batch);
        card->follow(node);
        cards.batch.addCard(*card, variant, special);
        cards.models.push_back(ViewportModelCardEntry{&view, std::move(card), 0.0f});
        node.setVisible(false);
        return cards.models.back();
    }
    cards.models.push_back(ViewportModelCardEntry{&view, nullptr, 0.0f});
    return cards.models.back();
}

void WorldModelCards::addNodeCard(SceneNode& node, float value) {
    for (NodeCardEntry& entry : nodeCards) {
        if (entry.node == &node) {
            entry.value = value;
            return;
        }
    }
    bool variant = false;
    const String name = cardMaterialSuffix(kCardMaterialDefaultPrefix, node, false, variant);
    auto card = std::make_unique<BackdropQuad>(cardScene, name, batch);
    card->follow(node);
    node.setVisible(false);
    batch.addCard(*card, variant, false);
    nodeCards.push_back(NodeCardEntry{&node, std::move(card), value, 0});
}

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
    if (model.rowKind != 13) {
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
            entry.card->follow(*second);
        }
        second->setVisible(false);
        cardSetDrawn(*second, false);
        entry.secondNode = second;
    }
    bool staticCaster = false;
    if (!model.hasSkinData && !model.rowRefersFurther && model.rowKind != 13 && model.rowKind != 19 &&
        cardViewHasStaticPart(*model.view)) {
        Matrix4 local = Matrix4::fromTranslation(entry.logicPosition.x, -entry.logicPosition.y, entry.logicPosition.z);
        if (model.rowKind == 6 && arenaMirrored) {
            local = local * Matrix4::fromQuaternion(0.0f, 0.0f, 1.0f, 0.0f); // 180 degrees about z
        }
        node->setLocalFromMatrix(local * Matrix4::fromUniformScale(300.0f));
        shadowFocusPoints.push_back(entry.logicPosition);
        staticCaster = true;
    }
    cardSetDrawn(*node, staticCaster);
    entry.staticCaster = staticCaster;
    cardForEachMaterial(*model.view, [&](Material& material) { registerMaterialItem(&material); });
    objects.push_back(std::move(entry));
    return node;
}

bool WorldModelCards::removeObjectModel(const void* object) {
    auto it = std::find_if(objects.begin(), objects.end(), [&](const ObjectEntry& e) { return e.object == object; });
    if (it == objects.end()) {
        return false;
    }
    if (it->staticCaster) {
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

void WorldModelCards::addNodeToObjectCard(SceneNode& node, const void* object) {
    auto it = std::find_if(objects.begin(), objects.end(), [&](const ObjectEntry& e) { return e.object == object; });
    if (it != objects.end() && it->card) {
        it->card->follow(node);
    }
}

void WorldModelCards::removeNode(SceneNode& node, bool releaseMaterials) {
    removeNodeCard(node);
    if (releaseMaterials && node.view != nullptr) {
        cardForEachMaterial(*node.view, [&](Material& material) { registeredItems.erase(&material); });
    }
    if ((node.flags & SceneNode::kDrawn) != 0 && node.view != nullptr && cardViewHasStaticPart(*node.view)) {
        shadowFocusPoints.push_back(node.position);
    }
}

} // namespace ql
