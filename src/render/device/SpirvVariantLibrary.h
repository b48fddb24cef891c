#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MappedBuffer.h"
#include "render/device/RenderTypes.h"
#include "render/device/ShaderTypes.h"

// SPIR-V variant libraries: one shader stage compiled to SPIR-V once per combination of its defines. A
// record checks its file image, keeps the sorted define names, selects the variant of the wanted define
// mask, parses it with SPIRV-Cross and, on request, specializes, renames the entry point after the program,
// cross-compiles to the device's language and reflects uniform blocks and sampled textures.
//
// File layout (little-endian, unaligned): u32 kind 4; 4 bytes unused; u16 N define names; u32 V variants;
// u32 S bytes of define-name block; 2 bytes unused; the block (N NUL-terminated names, each under 256
// bytes); 3 bytes unused; V entries of 20 bytes {u64 define mask, u32 module offset, u32 module size,
// 4 bytes unused}. Bit i of a mask is the i-th name in ascending byte order. Files are outside input:
// every offset and size is checked against the image; modules lie inside it with a size that is a
// non-zero multiple of 4. Past 64 define names, names i and i + 64 share bit i mod 64.

namespace ql {

class ql3dContext;

constexpr uint32_t kVariantLibraryKind = 4;
constexpr uint32_t kVariantLibraryHeaderSize = 20;
constexpr uint32_t kVariantEntrySize = 20;
constexpr size_t kMaxDefineNameLength = 255;

// A SPIRV-Cross compiler over one parsed module (owns its SPIRV-Cross context).
class SpirvCompiler {
public:
    struct Native;
    explicit SpirvCompiler(std::unique_ptr<Native> native);
    ~SpirvCompiler();
    SpirvCompiler(const SpirvCompiler&) = delete;
    SpirvCompiler& operator=(const SpirvCompiler&) = delete;

    Native& native() { return *native_; }
    // Every uniform buffer becomes a plain uniform array (for devices without uniform buffers).
    void flattenUniformBuffers();
    // The stage inputs: name, vector size, location.
    std::vector<VertexInputInfo> stageInputs();

private:
    std::unique_ptr<Native> native_;
};

// Which SPIRV-Cross compiler a device gets and with which options.
class SpirvCompilerOptions {
public:
    enum class Language { kGlsl, kMsl, kReflection };
    struct Values {
        uint32_t glslVersion = 450;
        bool es = false;
        bool enable420Pack = true;
        bool plainUniforms = false;
        uint32_t mslVersion = 10200;
    };

    SpirvCompilerOptions(Language language, Values values) : language_(language), values_(values) {}
    virtual ~SpirvCompilerOptions() = default;

    // A compiler for the SPIR-V words with the options applied; null when SPIRV-Cross refuses the module.
    virtual std::unique_ptr<SpirvCompiler> createCompiler(const uint32_t* words, size_t wordCount) const;
    virtual void applyTo(SpirvCompiler& compiler) const;

    Language language() const { return language_; }
    const Values& values() const { return values_; }

private:
    Language language_;
    Values values_;
};

// The options for the device's kind (GLSL for OpenGL ES, MSL for Metal, reflection only for the null
// device); null for an unknown kind.
std::unique_ptr<SpirvCompilerOptions> createCompilerOptions(ql3dContext& device);
std::unique_ptr<SpirvCompilerOptions> createCompilerOptions(DeviceKind kind, uint32_t languageLevel,
                                                            bool uniformBuffers);

// Writes the map's values into the specialization constants of a SPIR-V module (booleans by their first
// byte, 32-bit values from 4 bytes, 64-bit values from 8; other widths keep their default). True when
// something changed. Stops at a malformed instruction.
bool specializeSpirv(std::vector<uint32_t>& words, const ShaderConstantMap& constants);

class SpirvVariantLibrary {
public:
    using CompilerHook = std::function<void(SpirvCompiler&)>;
    using SourceHook = std::function<std::string(const std::string&)>;

    explicit SpirvVariantLibrary(std::shared_ptr<const SpirvCompilerOptions> options);

    // (Re)reads an image and selects the variant of the wanted define mask.
    void parse(const MappedBuffer& image);
    // The compiler of the selected variant (parses first when the selection is stale); null without one.
    SpirvCompiler* compiler();
    // Source text in the device's language (empty for reflection-only devices and without a variant).
    std::string compile();
    void setDefineMask(uint64_t mask);
    void setConstants(const ShaderConstantMap& constants) { constants_ = constants; }
    void setProgramName(std::string name) { programName_ = std::move(name); }
    void setPath(std::string path) { path_ = std::move(path); }
    void setCompilerHook(CompilerHook hook) { compilerHook_ = std::move(hook); }
    void setSourceHook(SourceHook hook) { sourceHook_ = std::move(hook); }

    uint64_t imageSize() const { return imageSize_; }
    uint64_t imageHash() const { return imageHash_; }
    // Image size then image hash, little-endian: the 16-byte identity.
    std::array<uint8_t, 16> identity() const;
    const MappedBuffer& image() const { return image_; }
    const std::shared_ptr<const ShaderDefineNames>& defineNames() const { return defineNames_; }
    uint64_t defineMask() const { return defineMask_; }
    const ShaderConstantMap& constants() const { return constants_; }
    const std::string& programName() const { return programName_; }
    const std::string& path() const { return path_; }
    // The entry point after compilation: the program name when set (the module's own entry is renamed to
    // it), else the module's own.
    const char* entryPointName() const { return programName_.empty() ? kSpirvEntryPoint : programName_.c_str(); }
    bool hasCompiler() const { return compiler_ != nullptr; }
    const std::vector<UniformBlockInfo>& uniformBlocks() const { return uniformBlocks_; }
    const std::vector<SampledImageBinding>& textures() const { return textures_; }

private:
    void reflect();

    uint64_t imageSize_ = 0;
    uint64_t imageHash_ = 0;
    bool stale_ = true;
    MappedBuffer image_;
    MappedBuffer module_;
    std::shared_ptr<const ShaderDefineNames> defineNames_;
    std::shared_ptr<SpirvCompiler> compiler_;
    std::string programName_;
    std::shared_ptr<const SpirvCompilerOptions> options_;
    uint64_t defineMask_ = 0;
    ShaderConstantMap constants_;
    CompilerHook compilerHook_;
    SourceHook sourceHook_;
    std::string path_;
    std::vector<UniformBlockInfo> uniformBlocks_;
    std::vector<SampledImageBinding> textures_;
};

} // namespace ql
