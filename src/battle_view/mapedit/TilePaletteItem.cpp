#include "battle_view/mapedit/TilePaletteItem.h"

#include <cmath>

#include "app/ModelViewportDisplay.h"
#include "battle_view/view/MapScreenClips.h"
#include "battle_view/view/TileMapView.h"
#include "core/Log.h"
#include "core/Matrix4.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table47Data.h"
#include "models/ModelResource.h"
#include "scene3d/ModelHolder.h"
#include "tilemap/TileRules.h"
#include "ui/MovieClip.h"

namespace ql {

std::vector<Vector3> paletteModelPositions(int32_t countClass) {
    if (countClass == 4) return {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}};
    if (countClass == 2) return {{-0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}};
    return {{0.0f, 0.0f, 0.0f}};
}

float paletteTurnValue(int32_t countClass) { return countClass == 4 || countClass == 2 ? 32.0f : 45.0f; }

int showOnlySubMesh(ModelView& model, const String& name) {
    std::vector<DrawListPart>& parts = model.drawList.parts;
    for (DrawListPart& part : parts) {
        const bool visible = part.node != nullptr && part.node->name == name;
        if (part.visible != visible) {
            part.visible = visible;
            model.node.updateTransform(true);
        }
    }
    return static_cast<int>(parts.size());
}

bool setSubMeshVisible(ModelView& model, const String& name, bool visible, bool all) {
    bool changed = false;
    for (DrawListPart& part : model.drawList.parts) {
        if (part.node == nullptr || part.node->name != name) continue;
        if (part.visible != visible) {
            part.visible = visible;
            changed = true;
        }
        if (!all) break;
    }
    if (changed) model.node.updateTransform(true);
    return changed;
}

bool holdsPreviewAnimation(int32_t symbol) {
    return symbol == tile_chars::kEight || symbol == tile_chars::kBlock || isPairedChar(symbol);
}

bool isEmptyPaletteKind(const Table27Data* kind) { return kind == nullptr || kind->getSymbol() == '.'; }

TilePaletteItem::TilePaletteItem(const Table27Data* kind, const Table47Data* tileSet)
    : kind_(kind), tileSet_(tileSet) {
    setExportName(String(map_screen_clips::kPaletteItemExport));
    setClip(createMapScreenClip(String(map_screen_clips::kPaletteItemExport)));
    if (MovieClip* clip = getClip()) {
        placeholder_ = clip->findMovieClip(tile_palette::kPlaceholder);
        if (placeholder_ != nullptr) placeholder_->setVisible(false);
        if (kind_ != nullptr) clip->setTextFieldText("label", kind_->getKindName());
    }
}

TilePaletteItem::~TilePaletteItem() {
    if (viewport_ != nullptr) viewport_->removeFromParent();
}

std::unique_ptr<ModelView> TilePaletteItem::buildModel(int32_t index, float& angle, String* chosenModel) const {
    angle = 0.0f;
    if (kind_ == nullptr) return nullptr;
    // The kind's own model and part; a kind without one shows a variant of its category's group of the
    // tile set (variant `index`, wrapping), as the arena view shows its cells.
    String modelName = kind_->getModelName();
    String partName = kind_->getPartName();
    if (modelName.isEmpty() && tileSet_ != nullptr) {
        const int group = Table47Data::tileGroupOf(TileMapView::categoryGroup(kind_->getKindName()));
        const int count = tileSet_->getGroupCount(group);
        if (count > 0) {
            modelName = tileSet_->getGroupModel(group, index % count);
            partName = tileSet_->getGroupPart(group, index % count);
        }
    }
    if (modelName.isEmpty()) {
        debugLog(String::format(tile_palette::kMissingModelFormat, kind_->getKindName().c_str()));
        return nullptr;
    }
    auto model = std::make_unique<ModelView>();
    model->node.view = model.get();
    if (chosenModel != nullptr) *chosenModel = modelName;
    angle = static_cast<float>(kind_->getRotationStep() * index % 360);
    if (!partName.isEmpty()) showOnlySubMesh(*model, partName);
    if (holdsPreviewAnimation(kind_->getSymbol())) {
        model->clock.time = 0.0f; // stopped at the start of its animation
        model->clock.speed = 0.0f;
    }
    return model;
}

void TilePaletteItem::buildPreview() {
    namespace tp = tile_palette;
    if (isEmptyPaletteKind(kind_) || placeholder_ == nullptr) return;
    // 1. The previous viewport goes.
    if (viewport_ != nullptr) {
        viewport_->removeFromParent();
        viewport_.reset();
    }
    // 2. A viewport over the placeholder's rectangle, told the screen's size.
    const float w = placeholder_->getWidth();
    const float h = placeholder_->getHeight();
    auto display = std::make_unique<ModelViewportDisplay>(std::make_shared<ModelViewport>());
    display->setLocalBounds({-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f});
    const ModelViewportServices& services = modelViewportServices();
    const int screenWidth = services.screenWidth ? services.screenWidth() : 0;
    const int screenHeight = services.screenHeight ? services.screenHeight() : 0;
    display->renderArea = {model_viewport::kRenderAreaKind, 0, 0, screenWidth, screenHeight};
    ModelViewport& viewport = *display->viewport();
    viewport.setViewportSize(static_cast<float>(screenWidth), static_cast<float>(screenHeight));
    // 3. The camera looks down on the tile from the side the angle gives.
    cameraAngle_ = tp::kCameraAngle;
    const bool raised = kind_->getModelName() == String(tp::kRaisedModel);
    const int32_t symbol = kind_->getSymbol();
    const bool objective = symbol == tile_chars::kEight;
    const bool steep = objective || symbol == tile_chars::kY || isPairedChar(symbol);
    const float lookZ = raised ? 0.2f : objective ? 0.3f : 0.0f;
    const Matrix4 projection = Matrix4::perspective(tp::kFieldOfView, 1.0f, tp::kNearPlane, tp::kFarPlane);
    const Matrix4 view = Matrix4::lookAt({tp::kCameraDistance * std::cos(cameraAngle_),
                                          tp::kCameraDistance * std::sin(cameraAngle_), tp::kCameraDistance},
                                         {0.0f, 0.0f, lookZ}, {0.0f, 0.0f, 1.0f});
    viewport.setCamera(projection, view, model_viewport::kCameraFlag);
    display->setCameraMatrices(view, projection);
    // 4. The models laid out like the tile, by the kind's model count class.
    const int32_t countClass = kind_->getModelCount();
    const std::vector<Vector3> positions = paletteModelPositions(countClass);
    modelNames_.clear();
    for (size_t i = 0; i < positions.size(); ++i) {
        float angle = 0.0f;
        String name;
        std::unique_ptr<ModelView> model = buildModel(static_cast<int32_t>(i), angle, &name);
        if (model == nullptr) continue;
        modelNames_.push_back(name);
        model->node.setPosition(positions[i].x, positions[i].y, positions[i].z);
        model->node.setRotationZ(angle);
        model->node.updateTransform(true);
        viewport.views.push_back(std::move(model));
    }
    // 5. The turning parameters.
    turnValue_ = paletteTurnValue(countClass);
    tiltValue_ = raised ? 45.0f : steep ? 35.0f : 0.0f;
    display->turnParameter = turnValue_;
    display->tiltParameter = tiltValue_;
    // 6. In the placeholder's place.
    display->setPosition(placeholder_->getX(), placeholder_->getY());
    viewport_ = std::move(display);
    addChildToClip(viewport_.get());
    ++rebuilds;
}

} // namespace ql
