#pragma once

#include <memory>
#include <string>

#include "assets/AssetDatabase.h"

// The shader-program kind: a shader library file (".qlsl") whose stage the device's shader library builds.
// Queueing the asset's resources loads the file into the library of the current device; its resource is
// the stage the library gives for the name derived from the file path.

namespace ql {

class ShaderFunction;
class ShaderLibrary;

namespace assetkinds {
const AssetType& shaderProgram(); // ".qlsl"
} // namespace assetkinds

// The loaded program of a shader-program asset.
class ShaderProgramResource : public AssetResource {
public:
    std::shared_ptr<ShaderFunction> function;
};

class ShaderProgramAsset : public AssetObject {
public:
    ShaderProgramAsset() : AssetObject(assetkinds::shaderProgram()) {}

    // Loads the node's file into the current device's shader library; answers whether the asset has a
    // file (the load needs a device: without one nothing is loaded).
    bool queueResources(ResourceLoadQueue& batch) override;
    // The stage built from the loaded file; null without a device, a file or a usable library.
    std::shared_ptr<AssetResource> resource() override;
    // The name the library knows the program by ("shaders/sprite.vert.qlsl" is "sprite_vert").
    std::string programName() const;

private:
    std::shared_ptr<ShaderProgramResource> resource_;
};

// The current device's shader library (made on first use, one per device); null without a device.
std::shared_ptr<ShaderLibrary> currentShaderProgramBuilder();

// Registers the kind, its factory and its importer (once).
void registerShaderProgramKind();

} // namespace ql
