#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/String.h"
#include "json/gltf/GltfDocument.h"
#include "reflection/PropertyTable.h"

// The engine material of a glTF material. The engine does not use glTF's metallic-roughness description:
// a material of a text model carries the engine's own description inside its extension data
// (extensions.QL_engine_material, see json/gltf/GltfTexts.h for every key):
//
//   "QL_engine_material": {
//     "shader": "standard",               kind name (default "standard"), made into the kind path
//     "blendMode": 4 | "opaque",          mode 0..5, or one of the six mode texts (default 4)
//     "name": "hull",                     the engine material's name (default empty)
//     "features": ["culling", "shadows"], flag texts ORed into the flags (default 2)
//     "parameters": {                     required
//       "diffuse": [r, g, b, a],          the seventeen fixed members (MaterialProperties), by the names
//       "colorTexture": {"index": 0},     of kMaterialPropertyNames: colours, texture paths, scalars and
//       "factor": 0.5, ...                the vector
//       "anyOtherName": {"index": 1} | [floats] | 2.5 | true    named parameters
//     }
//   }
//
// The model library's material class derives from EngineMaterial and a process-wide MaterialFactory
// makes it; without a factory a plain EngineMaterial is built, which keeps its named parameters itself.

namespace ql {

class ModelResource; // the model a material belongs to (models library); passed through untouched here

// The engine material as the glTF material builder fills it.
class EngineMaterial : public MaterialProperties {
public:
    explicit EngineMaterial(ModelResource* resource = nullptr) : resource_(resource) {}
    ~EngineMaterial() override = default;

    String name;
    String kindPath;
    int32_t mode = 4;

    ModelResource* resource() const { return resource_; }

    // The plain material keeps what it is given in the members below; the model library's class overrides
    // these to set up its shader parameters.
    virtual void setFlags(uint32_t bits) { flags = bits; }
    virtual void setTextureParameter(const String& parameter, const String& path) {
        textureParameters.emplace_back(parameter, path);
    }
    virtual void setFloatParameter(const String& parameter, float value) {
        floatParameters.emplace_back(parameter, value);
    }
    virtual void setBoolParameter(const String& parameter, bool value) {
        boolParameters.emplace_back(parameter, value);
    }
    virtual void setFloatArrayParameter(const String& parameter, const float* values, int count) {
        floatArrayParameters.emplace_back(parameter, std::vector<float>(values, values + (count > 0 ? count : 0)));
    }

    uint32_t flags = 0;
    std::vector<std::pair<String, String>> textureParameters;
    std::vector<std::pair<String, float>> floatParameters;
    std::vector<std::pair<String, bool>> boolParameters;
    std::vector<std::pair<String, std::vector<float>>> floatArrayParameters;

private:
    ModelResource* resource_;
};

// Makes the engine's material objects and knows its flag texts. Installed by the game's setup.
class MaterialFactory {
public:
    virtual ~MaterialFactory() = default;
    // A new material for the model resource (the kind name may choose its class); null falls back to a
    // plain EngineMaterial.
    virtual std::unique_ptr<EngineMaterial> createMaterial(ModelResource* resource, const String& kind) = 0;
    // The bits of one flag text; 0 for a text the factory does not know.
    virtual uint32_t flagBits(const String& text) const = 0;
};

// The material flags of a list of built-in feature names: the default culling bit ORed with each name's
// bit; an unknown name is reported, naming it and the resource, and adds nothing.
uint32_t featureFlagsFromNames(const std::vector<std::string>& names, const std::string& resourceName);

// The process-wide factory (not owned; null removes it). Null until the game installs one.
void setMaterialFactory(MaterialFactory* factory);
MaterialFactory* getMaterialFactory();

// The file-name prefixes removed from image names when they become texture paths (the renderer sets them
// at start-up; empty by default). Safe from any thread.
void setTextureNamePrefixes(std::vector<std::string> prefixes);
std::vector<std::string> textureNamePrefixes();

// The texture path of a glTF texture index: empty for a negative index, one past the textures, a texture
// without image, or an image without uri; an image index past the images, or a uri that is absolute,
// holds "..", a backslash or a scheme, is reported (naming the model and the material) and gives empty.
// The no-texture uri is passed on as it is. Otherwise the uri's file name loses each listed name prefix
// it begins with, in list order; the path gets the texture option suffix unless it holds options ('#')
// already and, when the uri has no folder ('/'), is put after baseDirectory as it is (which ends with '/').
std::string textureUriForIndex(int32_t index, const GltfDocument& document, const std::string& baseDirectory,
                               const std::string& modelName, const std::string& materialName);

// The engine material described in the material's extension data, or null when the material carries no
// description, or one without parameters (the importer then makes its default material). A description
// whose members have the wrong kinds is reported and gives null. Every texture path resolved on the way
// is added to texturePaths.
std::unique_ptr<EngineMaterial> buildModelMaterial(ModelResource* resource, const GltfDocument& document,
                                                   const GltfMaterial& material, const std::string& baseDirectory,
                                                   std::set<std::string>& texturePaths, const std::string& modelName);

} // namespace ql
