#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/MappedBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/ShaderTypes.h"
#include "render/device/SpirvVariantLibrary.h"

// The device's shader library: the shader library files of the application, the stages built from them
// by name, defines and specialization constants, and a cache so that the same request returns the same
// object. Files begin with a u32 kind word: 4 a SPIR-V variant library, 5 or 6 a prebuilt module. Back
// ends override the four building operations; the rest is shared.
//
// Locking: one recursive mutex per map; the cache lock is held for a whole request (including a build),
// then the variant or the module lock, never both in getProgram; reloadFile takes cache, variant, module.

namespace ql {

// One prebuilt module file (kinds 5 and 6): its image, and the FlatBuffers part after the kind word,
// verified and copied to aligned memory when the module is opened, with its define names and identifier.
struct PrebuiltShaderModule {
    MappedBuffer image;
    uint32_t kind = 0;
    uint64_t tableOffset = 4;
    std::string path;
    std::shared_ptr<const std::vector<uint64_t>> tables;
    std::shared_ptr<const ShaderDefineNames> defineNames;
    std::array<uint8_t, 16> identifier{};
};
// Null (reported) when the FlatBuffers part does not verify or has no variants.
std::shared_ptr<PrebuiltShaderModule> openPrebuiltModule(const MappedBuffer& image, uint32_t kind,
                                                         const std::string& path);

class ShaderLibrary : public GpuResource {
public:
    using MissHandler = std::function<bool(const std::string&)>;

    // Options are made for the device by createCompilerOptions (null: variant libraries get no compiler).
    explicit ShaderLibrary(std::shared_ptr<const SpirvCompilerOptions> options);

    // Back-end operations.
    virtual void prepareModule(const std::shared_ptr<SpirvVariantLibrary>& module);
    virtual std::shared_ptr<ShaderFunction> functionFromLibraryData(const std::array<uint8_t, 16>& identity,
                                                                    const char* entryName, const uint8_t* data,
                                                                    uint64_t length,
                                                                    std::vector<SampledImageBinding>& textures,
                                                                    const std::vector<UniformBlockInfo>& blocks,
                                                                    const ShaderConstantMap& constants,
                                                                    SourceIdentity& sourceIdentity);
    virtual std::shared_ptr<ShaderFunction> functionFromSource(const std::array<uint8_t, 16>& identity,
                                                               const SourceIdentity& sourceIdentity,
                                                               const char* entryName, const std::string& source,
                                                               std::vector<SampledImageBinding>& textures,
                                                               const ShaderConstantMap& constants);
    // Common body: the variant's text and texture list, then functionFromSource.
    virtual std::shared_ptr<ShaderFunction> functionFromModule(const std::shared_ptr<SpirvVariantLibrary>& module);

    // Reads a library file by virtual path and registers it under shaderNameFromPath(path).
    void loadFile(const std::string& path);
    // Registers a copy of the bytes under `name`; the variant library for kind 4, else null.
    std::shared_ptr<SpirvVariantLibrary> addFromMemory(const std::string& name, const uint8_t* bytes, uint64_t length);
    std::shared_ptr<SpirvVariantLibrary> addVariantLibrary(const std::string& name, const MappedBuffer& image);
    // A parsed record that is not registered; null when the image has no usable variant for mask 0.
    std::shared_ptr<SpirvVariantLibrary> createVariantLibrary(const MappedBuffer& image);
    std::shared_ptr<SpirvVariantLibrary> readVariantFile(const std::string& path);
    std::shared_ptr<SpirvVariantLibrary> findVariantLibrary(const std::string& name);
    bool containsLibrary(const std::array<uint8_t, 16>& identifier);

    std::shared_ptr<ShaderFunction> getProgram(const std::string& name, const ShaderConstantMap& constants,
                                               const std::vector<std::string>& defines);
    std::shared_ptr<ShaderFunction> getProgramByName(const std::string& name);
    std::shared_ptr<ShaderFunction> getProgramWithConstants(const std::string& name, const ShaderConstantMap& constants);
    // Builds one stage from a library image (a cache miss).
    std::shared_ptr<ShaderFunction> buildFunction(const std::string& name, const MappedBuffer& image,
                                                  const ShaderConstantMap& constants,
                                                  const std::vector<std::string>& defines);
    // Replaces the library of that path's name and rebuilds its cached stages in place.
    void reloadFile(const std::string& path, const MappedBuffer& image);

    void setMissHandler(MissHandler handler);
    size_t cachedFunctionCount(const std::string& name);
    // Registered variant libraries and prebuilt modules.
    size_t libraryCount();

protected:
    // Library data that is a source text: the constants are written into it at the constant marker (a
    // constant of an unknown type empties the text, with a debug line, so that its compilation fails), and
    // the text goes to functionFromSource with its own identity, which is also handed back.
    std::shared_ptr<ShaderFunction> functionFromConstantText(const std::array<uint8_t, 16>& identity,
                                                             const char* entryName, const uint8_t* data,
                                                             uint64_t length, std::vector<SampledImageBinding>& textures,
                                                             const ShaderConstantMap& constants,
                                                             SourceIdentity& sourceIdentity);

private:
    std::shared_ptr<ShaderFunction> lookUpOrBuild(const std::string& name, const ShaderConstantMap& constants,
                                                  const std::vector<std::string>& defines);
    std::shared_ptr<ShaderFunction> buildPrebuilt(const std::string& name, const MappedBuffer& image, uint32_t kind,
                                                  ql3dContext& owner, const ShaderConstantMap& constants,
                                                  const std::vector<std::string>& defines);
    void registerModule(const std::string& name, const MappedBuffer& image, uint32_t kind, const std::string& path);

    std::shared_ptr<const SpirvCompilerOptions> options_;
    std::recursive_mutex cacheMutex_;
    std::map<std::string, std::map<uint64_t, std::shared_ptr<ShaderFunction>>> cache_;
    std::recursive_mutex variantMutex_;
    std::map<std::string, std::shared_ptr<SpirvVariantLibrary>> variants_;
    std::recursive_mutex moduleMutex_;
    std::map<std::string, std::shared_ptr<PrebuiltShaderModule>> modules_;
    std::mutex handlerMutex_;
    MissHandler missHandler_;
};

// Loads every library file of the application's shader directory into the device's library.
void loadBundleShaderLibraries(ql3dContext& device);
// Where loadBundleShaderLibraries looks (virtual path of a directory; "shaders" at start).
void setShaderLibraryDirectory(std::string path);
const std::string& shaderLibraryDirectory();
// The file type of library files in that directory.
constexpr const char* kShaderLibraryExtension = ".qlsl";

} // namespace ql
