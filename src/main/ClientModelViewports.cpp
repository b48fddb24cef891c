/*
 * Connects model viewports to the device and to models read from the content folder. Installing
 * fills one shared holder and hands over a set of callbacks. The load callbacks look a file up in
 * the holder, import it on first use, and build the instance's draw list from the shared mesh
 * cache. Instances get a plain pointer to a model the holder owns, so they must not use it after
 * the release. While no holder exists, both loaders return false.
 */
#include "main/ClientModelViewports.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "app/GameInstance.h"
#include "app/ModelViewportDisplay.h"
#include "core/Log.h"
#include "data/rows/Table29Data.h"
#include "models/ModelImporter.h"
#include "models/ModelResource.h"
#include "render/device/ql3dContext.h"
#include "scene3d/CombinedMesh.h"
#include "scene3d/SceneDrawLists.h"
#include "shell/ShellScreen.h"
#include "views3d/ModelViewportView.h"

namespace {

// Members are destroyed in reverse order, so the meshes and models go before this reference to the
// device.
struct ClientViewportModels {
    std::shared_ptr<ql::ql3dContext> device;
    std::string contentDir;
    std::map<std::string, std::unique_ptr<ql::ModelResource>> models; // null: the file did not import
    ql::CombinedMeshCache meshes;
};

std::unique_ptr<ClientViewportModels>& clientViewportModels() {
    static std::unique_ptr<ClientViewportModels> models;
    return models;
}

// Returns null for a file that did not import. The failure is stored like a success, so a bad file
// is read and warned about once, not on each request. Pointers handed out stay valid as the map
// grows, since each model has its own allocation.
ql::ModelResource* clientViewportModel(ClientViewportModels& models, const std::string& file) {
    const auto found = models.models.find(file);
    if (found != models.models.end()) {
        return found->second.get();
    }
    auto resource = std::make_unique<ql::ModelResource>();
    const std::string path = models.contentDir + "/" + file;
    const ql::ImportResult imported = ql::ModelImporter::importFile(ql::String(path.c_str()), *resource);
    if (!imported.ok) {
        std::string line = "model viewport: " + file + " not loaded: " + imported.message.c_str();
        ql::warningLog(line.c_str());
        resource.reset();
    }
    return (models.models[file] = std::move(resource)).get();
}

bool loadClientViewportModel(ql::ModelView& instance, const ql::Table29Data* modelRow) {
    ClientViewportModels* models = clientViewportModels().get();
    const ql::String file = ql::viewportModelFile(modelRow);
    if (models == nullptr || file.isEmpty()) {
        return false;
    }
    ql::ModelResource* resource = clientViewportModel(*models, file.c_str());
    if (resource == nullptr) {
        return false;
    }
    instance.resource = resource;
    instance.drawList.build(*resource, nullptr, nullptr, models->meshes, models->device);
    return true;
}

// A content-relative file: not absolute, no back slash, no ".." step.
bool insideContent(const std::string& file) {
    if (file.empty() || file.front() == '/' || file.find('\\') != std::string::npos) {
        return false;
    }
    // Walks the steps between slashes. For "a/../b" the first step spans 0 to 1, the second 2 to 4
    // and equals "..", so the name is refused; "..a" is three long and passes. After the last
    // step, min turns npos into the size, and start moves past it to end the loop.
    for (size_t start = 0; start <= file.size();) {
        const size_t end = std::min(file.find('/', start), file.size());
        if (end - start == 2 && file.compare(start, 2, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Here the name is given directly instead of coming from a row, so it is checked before being
// joined to the content folder.
bool loadClientModelFile(ql::ModelView& instance, const ql::String& file) {
    ClientViewportModels* models = clientViewportModels().get();
    const std::string name = file.c_str();
    if (models == nullptr || !insideContent(name)) {
        return false;
    }
    ql::ModelResource* resource = clientViewportModel(*models, name);
    if (resource == nullptr) {
        return false;
    }
    instance.resource = resource;
    instance.drawList.build(*resource, nullptr, nullptr, models->meshes, models->device);
    return true;
}

} // namespace

void installClientModelViewports(std::shared_ptr<ql::ql3dContext> device, const std::string& contentDir, int viewWidth,
                                 int viewHeight) {
    auto models = std::make_unique<ClientViewportModels>();
    models->device = std::move(device);
    models->contentDir = contentDir;
    // A second install destroys the models of the first one here.
    clientViewportModels() = std::move(models);
    ql::ModelViewportServices services;
    // Measured on each call, so a resized window is followed; a measured 0 gives the size passed
    // at install.
    services.screenWidth = [viewWidth] {
        const int measured = ql::ShellScreen::instance().screenWidth();
        return measured > 0 ? measured : viewWidth;
    };
    services.screenHeight = [viewHeight] {
        const int measured = ql::ShellScreen::instance().screenHeight();
        return measured > 0 ? measured : viewHeight;
    };
    services.makeContent = [](ql::ModelViewportDisplay& display) -> std::shared_ptr<ql::IScene3DContent> {
        auto content = std::make_shared<ql::ModelViewportContent>(display.viewport(), display.localBounds());
        const ql::ModelViewportArea& area = display.renderArea;
        content->window = {area.kind, area.left, area.bottom, area.right, area.top};
        if (const ql::GameInstance* game = ql::GameInstance::current()) {
            content->offscreenPassSize = game->offscreenPassSize();
        }
        return content;
    };
    services.snapshotViewports = [](std::vector<ql::IScene3DContent*>& out) {
        // The snapshot fills a vector of the derived type, so its pointers are converted while
        // being appended; entries already in the output stay.
        std::vector<ql::ModelViewportContent*> alive;
        ql::ModelViewportContent::snapshotAll(alive);
        out.insert(out.end(), alive.begin(), alive.end());
    };
    services.loadModel = [](ql::ModelView& instance, const ql::Table29Data* modelRow, const ql::CharacterData*,
                            const ql::ModelMaterial*) { return loadClientViewportModel(instance, modelRow); };
    services.loadModelFile = loadClientModelFile;
    ql::setModelViewportServices(std::move(services));
}

void releaseClientModelViewports() {
    // The callbacks are replaced first, so that none is left installed when the models they hand
    // out are destroyed.
    ql::setModelViewportServices({});
    clientViewportModels().reset();
}
