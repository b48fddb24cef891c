#include "app/ModelViewportDisplay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/AssetDescriptor.h"
#include "core/Log.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table44Data.h"
#include "models/ModelMaterial.h"
#include "ui/DrawContext.h"

namespace ql {

namespace {

ModelViewportServices& installedModelViewportServices() {
    static ModelViewportServices services;
    return services;
}

} // namespace

ModelViewportDisplay::ModelViewportDisplay(std::shared_ptr<ModelViewport> viewport)
    : viewport_(viewport != nullptr ? std::move(viewport) : std::make_shared<ModelViewport>()) {}

void ModelViewportDisplay::setLocalBounds(const QuadRect& bounds) {
    localBounds_ = bounds;
    setClipRect(bounds);
}

void ModelViewportDisplay::update(float dt) {
    viewport_->update(dt);
    advanceAnimation(dt);
}

bool ModelViewportDisplay::draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
                                uint32_t flags, float dt) {
    if (updateOnDraw && isVisible() && !context.measuring) {
        viewport_->update(dt);
    }
    return Scene3DView::draw(context, parentMatrix, parentColour, flags, dt);
}

void setModelViewportServices(ModelViewportServices services) { installedModelViewportServices() = std::move(services); }

const ModelViewportServices& modelViewportServices() { return installedModelViewportServices(); }

const CharacterData* modelDataRowOf(const Table29Data* modelRow, const CharacterData* dataRow) {
    if (dataRow != nullptr || modelRow == nullptr) {
        return dataRow;
    }
    const Table44Data* definition = modelRow->getPartner().get();
    return definition != nullptr ? definition->character.get() : nullptr;
}

String viewportModelFile(const Table29Data* modelRow) {
    const Table44Data* definition = modelRow != nullptr ? modelRow->getPartner().get() : nullptr;
    if (definition == nullptr) {
        return String();
    }
    // The file alone: the parts after ':' and the items after ';' go.
    const std::string text = splitAssetDescriptor(definition->getModelFile()).name.c_str();
    const std::string file = text.substr(0, text.find(':'));
    bool inside = !file.empty() && file.front() != '/' && file.find('\\') == std::string::npos;
    for (size_t start = 0; inside && start <= file.size();) {
        const size_t end = std::min(file.find('/', start), file.size());
        inside = file.compare(start, end - start, "..") != 0 || end - start != 2;
        start = end + 1;
    }
    if (!inside) {
        if (!file.empty()) {
            warningLog((std::string("model viewport: the model file \"") + file + "\" of " +
                        modelRow->getName().c_str() + " leaves the content folder; not loaded")
                           .c_str());
        }
        return String();
    }
    return String(file.c_str());
}

ModelView* addViewportModel(ModelViewport& viewport, const Table29Data* modelRow, const CharacterData* dataRow,
                            const ModelMaterial* light, const Vector3& position, float rotation, bool visible) {
    auto instance = std::make_unique<ModelView>();
    instance->node.view = instance.get();
    instance->node.setPosition(position.x, position.y, position.z);
    instance->node.setRotationZ(rotation);
    instance->node.setVisible(visible);
    const ModelViewportServices& services = modelViewportServices();
    if (services.loadModel) {
        services.loadModel(*instance, modelRow, modelDataRowOf(modelRow, dataRow), light);
    }
    instance->node.updateTransform(true);
    viewport.views.push_back(std::move(instance));
    return viewport.views.back().get();
}

void applyModelKind(ModelView& instance, const CharacterData* dataRow, int kind) {
    instance.scaleKind = kind;
    if (kind == 0) {
        return;
    }
    const float scale = dataRow != nullptr ? dataRow->displayScaleOfKind(kind) : 1.0f;
    instance.node.setUniformScale(scale);
    instance.node.updateTransform(true);
}

std::unique_ptr<ModelViewportDisplay> createModelViewport(int kind, const Table29Data* modelRow,
                                                          const CharacterData* dataRow, bool lighting, bool visible,
                                                          float width, float height) {
    namespace mv = model_viewport;
    auto display = std::make_unique<ModelViewportDisplay>(std::make_shared<ModelViewport>());
    ModelViewport& viewport = *display->viewport();
    display->setLocalBounds({-width / 2.0f, -height / 2.0f, width / 2.0f, height / 2.0f});
    const ModelViewportServices& services = modelViewportServices();
    const int screenWidth = services.screenWidth ? services.screenWidth() : 0;
    const int screenHeight = services.screenHeight ? services.screenHeight() : 0;
    display->renderArea = {mv::kRenderAreaKind, 0, 0, screenWidth, screenHeight};
    viewport.cardSizeMode = mv::kCardSizeMode;
    viewport.cardSize = mv::kCardSize;
    viewport.name = String(mv::kName);

    const Matrix4 projection = Matrix4::perspective(mv::kFieldOfView, width / height, mv::kNearPlane, mv::kFarPlane);
    const Matrix4 view =
        Matrix4::lookAt({mv::kEyeX, mv::kEyeY, mv::kEyeZ}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    viewport.setCamera(projection, view, mv::kCameraFlag);
    display->setCameraMatrices(view, projection);

    // The light material serves this instance's loading only.
    std::unique_ptr<ModelMaterial> light;
    if (lighting) {
        light = std::make_unique<ModelMaterial>();
        light->setRenderMode(mv::kLightMaterialMode);
        light->name = String(mv::kLightMaterialName) + light->shaderDefines();
        light->shaderName = light->name;
        light->updateShaderKey();
    }
    const CharacterData* data = modelDataRowOf(modelRow, dataRow);
    ModelView* instance = addViewportModel(viewport, modelRow, data, light.get(), {0.0f, 0.0f, 0.0f}, 0.0f, visible);
    applyModelKind(*instance, data, kind);
    if (lighting) {
        instance->colour.setMultiplyRgb(mv::kLitRedFactor, 1.0f, 1.0f);
        instance->colour.setAlpha(1.0f);
    }
    if (services.makeContent) {
        display->setContent(services.makeContent(*display));
    }
    return display;
}

} // namespace ql
