/*
 * Connects shader library files to whichever device is current. queueResources loads the file
 * straight into that device's library instead of using the queue it is given, and resource() asks
 * the library again by name on every call. The asset keeps one ShaderProgramResource and swaps the
 * function inside it, so holders of that resource see a new program without fetching it again.
 */
#include "assets/ShaderProgramAsset.h"

#include <mutex>

#include "render/device/ShaderLibrary.h"
#include "render/device/ShaderTypes.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace assetkinds {
const AssetType& shaderProgram() {
    static const AssetType kind("ShaderProgramAsset");
    return kind;
}
} // namespace assetkinds

std::shared_ptr<ShaderLibrary> currentShaderProgramBuilder() {
    const std::shared_ptr<ql3dContext> device = currentDevice();
    return device != nullptr ? device->shaderLibrary() : nullptr;
}

std::string ShaderProgramAsset::programName() const {
    const std::string path = pathWithoutScheme();
    return path.empty() ? std::string() : shaderNameFromPath(path);
}

bool ShaderProgramAsset::queueResources(ResourceLoadQueue& /*batch*/) {
    const std::string path = pathWithoutScheme();
    if (path.empty()) {
        return false;
    }
    // Without a device the load is skipped, yet the answer is still true, because it only says
    // that the asset has a file.
    if (const std::shared_ptr<ShaderLibrary> builder = currentShaderProgramBuilder()) {
        builder->loadFile(path);
    }
    return true;
}

std::shared_ptr<AssetResource> ShaderProgramAsset::resource() {
    const std::string name = programName();
    const std::shared_ptr<ShaderLibrary> builder = currentShaderProgramBuilder();
    if (name.empty() || builder == nullptr) {
        return nullptr;
    }
    std::shared_ptr<ShaderFunction> function = builder->getProgramByName(name);
    // resource_ is kept here, so its generation carries on when a program is found again.
    if (function == nullptr) {
        return nullptr;
    }
    if (resource_ == nullptr) {
        resource_ = std::make_shared<ShaderProgramResource>();
    }
    if (resource_->function != function) {
        // A rebuilt program (another device, a reloaded file) is new content.
        if (resource_->function != nullptr) {
            // The first program leaves the generation alone; only replacing one raises it.
            ++resource_->generation;
        }
        resource_->function = std::move(function);
    }
    return resource_;
}

void registerShaderProgramKind() {
    static std::once_flag once;
    std::call_once(once, [] {
        AssetTypeRegistry& registry = AssetTypeRegistry::instance();
        const AssetType& kind = assetkinds::shaderProgram();
        registry.registerType(kind);
        registry.registerFactory(kind, [] { return std::make_shared<ShaderProgramAsset>(); });
        registry.registerImporter(kShaderLibraryExtension, kind, std::make_shared<AssetImporter>(kind));
    });
}

} // namespace ql
