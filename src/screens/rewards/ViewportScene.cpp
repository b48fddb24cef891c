/*
 * Loads a scene file into a new view, hides all but one named item and hands the view to a
 * viewport. Visibility is set per draw-list part, by following each part's node up through its
 * parents. The viewport's old scene is dropped first, so a failed load leaves it without one.
 */
#include "screens/rewards/ViewportScene.h"

#include <memory>

#include "app/ModelViewportDisplay.h"
#include "core/Log.h"
#include "models/ModelResource.h"
#include "scene3d/ModelHolder.h"

namespace ql {

namespace {

// How far up a part's ancestors are followed (a file's part tree is never deeper; a cycle stops there).
constexpr int kMaxDepth = 256;

// A node counts as being under itself, so the item's own parts stay visible too.
bool isUnder(const ModelPart* node, const ModelPart* item) {
    for (int depth = 0; node != nullptr && depth < kMaxDepth; node = node->parent, ++depth) {
        if (node == item) {
            return true;
        }
    }
    return false;
}

} // namespace

bool selectSceneItem(ModelView& scene, const char* selector) {
    const ModelPart* item = nullptr;
    // Draw-list order decides which item is first, and within one part the nearest matching node
    // going upwards wins.
    for (const DrawListPart& part : scene.drawList.parts) {
        const ModelPart* node = part.node;
        for (int depth = 0; item == nullptr && node != nullptr && depth < kMaxDepth; node = node->parent, ++depth) {
            if (node->name == String(selector)) {
                item = node;
            }
        }
        if (item != nullptr) {
            break;
        }
    }
    if (item == nullptr) {
        return false;
    }
    for (DrawListPart& part : scene.drawList.parts) {
        // The test compares node pointers, not names, so a second item of the same name elsewhere
        // in the tree is hidden.
        part.visible = isUnder(part.node, item);
    }
    return true;
}

bool setViewportScene(ModelViewport& viewport, const String& file, const char* selector, int /*flag*/) {
    viewport.setSceneView(nullptr);
    const ModelViewportServices& services = modelViewportServices();
    if (file.isEmpty() || !services.loadModelFile) {
        return false;
    }
    auto scene = std::make_unique<ModelView>();
    scene->node.view = scene.get();
    if (!services.loadModelFile(*scene, String(viewport_scene::kDirectory) + file)) {
        debugLog(String::format("viewport scene: no scene file '%s'", file.c_str()));
        return false;
    }
    // A missing item is only logged: the scene is still shown, with its parts' visibility
    // unchanged.
    if (!selectSceneItem(*scene, selector)) {
        debugLog(String::format("viewport scene: '%s' has no item '%s'", file.c_str(), selector));
    }
    scene->node.updateTransform(true);
    viewport.setSceneView(std::move(scene));
    return true;
}

} // namespace ql
