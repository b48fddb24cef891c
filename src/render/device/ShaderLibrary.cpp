#include "render/device/ShaderLibrary.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "stream/OpenStream.h"
#include "core/Hash.h"
#include "core/Log.h"
#include "core/String.h"
#include "render/device/PrebuiltShaderModule_generated.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

uint32_t kindWord(const MappedBuffer& image) {
    if (image.length() < 4) {
        return 0;
    }
    const uint8_t* p = image.data();
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

MappedBuffer readWholeFile(const std::string& path) {
    StreamPtr stream = openStream(path, 0);
    if (!Stream::isOpen(stream)) {
        debugLog(String::format("shader library file %s does not open", path.c_str()));
        return {};
    }
    return stream->contents();
}

// Names asked for that no variant library had (kept for diagnostics).
std::set<std::string>& missedNames() {
    static std::set<std::string> names;
    return names;
}
std::mutex& missedNamesMutex() {
    static std::mutex mutex;
    return mutex;
}
void shaderLibraryNoteMissedName(const std::string& name) {
    std::lock_guard<std::mutex> lock(missedNamesMutex());
    missedNames().insert(name);
}

const ShaderConstantMap& emptyConstants() {
    static const ShaderConstantMap empty;
    return empty;
}

std::string& libraryDirectory() {
    static std::string directory = "shaders";
    return directory;
}

const fb::ShaderModule* rootOf(const PrebuiltShaderModule& module) {
    return fb::GetShaderModule(module.tables->data());
}

std::string textOf(const flatbuffers::String* text) { return text != nullptr ? text->str() : std::string(); }

// Expected platform code and mask of device kinds 1 to 5.
constexpr uint8_t kPlatformCodes[5] = {2, 3, 3, 4, 1};
constexpr uint16_t kPlatformMasks[5] = {0x1, 0x2, 0x2, 0x4, 0x8};
constexpr uint16_t kUsableEntryFlag = 4;

} // namespace

std::shared_ptr<PrebuiltShaderModule> openPrebuiltModule(const MappedBuffer& image, uint32_t kind,
                                                         const std::string& path) {
    if (image.length() < 8 || image.length() - 4 > (uint64_t{1} << 31)) {
        reportError(String::format("prebuilt shader module %s: size %llu refused", path.c_str(),
                                   static_cast<unsigned long long>(image.length())));
        return nullptr;
    }
    const size_t length = static_cast<size_t>(image.length() - 4);
    auto tables = std::make_shared<std::vector<uint64_t>>((length + 7) / 8);
    std::memcpy(tables->data(), image.data() + 4, length);
    flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(tables->data()), length);
    if (!fb::VerifyShaderModuleBuffer(verifier)) {
        reportError(String::format("prebuilt shader module %s does not verify", path.c_str()));
        return nullptr;
    }
    const fb::ShaderModule* root = fb::GetShaderModule(tables->data());
    if (root->variants() == nullptr || root->variants()->size() == 0) {
        reportError(String::format("prebuilt shader module %s has no variants", path.c_str()));
        return nullptr;
    }
    auto names = std::make_shared<ShaderDefineNames>();
    if (const auto* list = root->define_names()) {
        for (const flatbuffers::String* name : *list) {
            names->push_back(textOf(name));
        }
    }
    auto module = std::make_shared<PrebuiltShaderModule>();
    module->image = image;
    module->kind = kind;
    module->path = path;
    module->defineNames = std::move(names);
    if (const auto* identifier = root->identifier()) {
        std::memcpy(module->identifier.data(), identifier->data(), std::min<size_t>(identifier->size(), 16));
    }
    module->tables = std::move(tables);
    return module;
}

void ShaderFunction::setReflection(std::vector<UniformBlockInfo> uniformBlocks, uint64_t defineMask,
                                   std::shared_ptr<const ShaderDefineNames> defineNames, ConstantMap constants,
                                   std::vector<VertexInputInfo> vertexInputs, std::vector<SampledImageBinding> textures,
                                   std::vector<uint64_t> nameHashes) {
    uniformBlocks_ = std::move(uniformBlocks);
    defineMask_ = defineMask;
    defineNames_ = std::move(defineNames);
    constants_ = std::move(constants);
    vertexInputs_ = std::move(vertexInputs);
    textures_ = std::move(textures);
    nameHashes_ = std::move(nameHashes);
}

void ShaderFunction::setSourceModule(std::shared_ptr<SpirvVariantLibrary> module) {
    sourceModule_ = std::move(module);
    if (sourceModule_ && !sourceModule_->path().empty()) {
        setLabel(sourceModule_->path().c_str());
    }
}

ShaderLibrary::ShaderLibrary(std::shared_ptr<const SpirvCompilerOptions> options)
    : GpuResource(GpuResourceKind::kShaderLibrary), options_(std::move(options)) {}

void ShaderLibrary::prepareModule(const std::shared_ptr<SpirvVariantLibrary>& /*module*/) {}

std::shared_ptr<ShaderFunction> ShaderLibrary::functionFromLibraryData(const std::array<uint8_t, 16>&, const char*,
                                                                       const uint8_t*, uint64_t,
                                                                       std::vector<SampledImageBinding>&,
                                                                       const std::vector<UniformBlockInfo>&,
                                                                       const ShaderConstantMap&, SourceIdentity&) {
    return nullptr;
}

std::shared_ptr<ShaderFunction> ShaderLibrary::functionFromSource(const std::array<uint8_t, 16>&,
                                                                  const SourceIdentity&, const char*,
                                                                  const std::string&, std::vector<SampledImageBinding>&,
                                                                  const ShaderConstantMap&) {
    return nullptr;
}

std::shared_ptr<ShaderFunction> ShaderLibrary::functionFromConstantText(const std::array<uint8_t, 16>& identity,
                                                                        const char* entryName, const uint8_t* data,
                                                                        uint64_t length,
                                                                        std::vector<SampledImageBinding>& textures,
                                                                        const ShaderConstantMap& constants,
                                                                        SourceIdentity& sourceIdentity) {
    if (entryName == nullptr) return nullptr;
    bool invalid = false;
    const std::string text = insertConstantDefinitions(
        data != nullptr ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)) : std::string(),
        constants, glslConstantTextFormat(), &invalid);
    if (invalid) debugLog(String::format("shader library: a constant of %s has an unknown type", entryName));
    sourceIdentity = sourceIdentityOf(text);
    return functionFromSource(identity, sourceIdentity, entryName, text, textures, constants);
}

std::shared_ptr<ShaderFunction> ShaderLibrary::functionFromModule(const std::shared_ptr<SpirvVariantLibrary>& module) {
    if (!module) {
        return nullptr;
    }
    const std::string text = module->compile();
    if (text.empty() || module->compiler() == nullptr) {
        return nullptr;
    }
    std::vector<SampledImageBinding> textures = module->textures();
    for (SampledImageBinding& texture : textures) {
        texture.active = false; // the common path does not tell
    }
    return functionFromSource(module->identity(), sourceIdentityOf(text), module->entryPointName(), text, textures,
                              module->constants());
}

void ShaderLibrary::registerModule(const std::string& name, const MappedBuffer& image, uint32_t kind,
                                   const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(moduleMutex_);
    if (modules_.count(name) != 0) {
        return;
    }
    if (auto module = openPrebuiltModule(image, kind, path)) {
        modules_.emplace(name, std::move(module));
    }
}

void ShaderLibrary::loadFile(const std::string& path) {
    const MappedBuffer image = readWholeFile(path);
    if (image.empty()) {
        return;
    }
    const uint32_t kind = kindWord(image);
    const std::string name = shaderNameFromPath(path);
    if (kind == kVariantLibraryKind) {
        if (auto library = addVariantLibrary(name, image)) {
            library->setPath(path);
        }
    } else if (kind == 5 || kind == 6) {
        registerModule(name, image, kind, path);
    } else {
        debugLog(String::format("shader library file %s: unknown kind %u", path.c_str(), kind));
    }
}

std::shared_ptr<SpirvVariantLibrary> ShaderLibrary::addFromMemory(const std::string& name, const uint8_t* bytes,
                                                                  uint64_t length) {
    if (bytes == nullptr || length == 0) {
        debugLog(String::format("shader library %s: no bytes", name.c_str()));
        return nullptr;
    }
    MappedBuffer image = MappedBuffer::createAnonymous(static_cast<size_t>(length));
    if (image.data() == nullptr) {
        return nullptr;
    }
    std::memcpy(image.data(), bytes, static_cast<size_t>(length));
    const uint32_t kind = kindWord(image);
    if (kind == kVariantLibraryKind) {
        return addVariantLibrary(name, image);
    }
    if (kind == 5 || kind == 6) {
        registerModule(name, image, kind, name);
    } else {
        debugLog(String::format("shader library %s: unknown kind %u", name.c_str(), kind));
    }
    return nullptr;
}

std::shared_ptr<SpirvVariantLibrary> ShaderLibrary::addVariantLibrary(const std::string& name,
                                                                      const MappedBuffer& image) {
    auto library = createVariantLibrary(image);
    if (!library) {
        return nullptr;
    }
    library->setProgramName(name);
    std::lock_guard<std::recursive_mutex> lock(variantMutex_);
    variants_.emplace(name, library); // a name already taken keeps its first library
    return library;
}

std::shared_ptr<SpirvVariantLibrary> ShaderLibrary::createVariantLibrary(const MappedBuffer& image) {
    if (!options_) {
        return nullptr;
    }
    auto library = std::make_shared<SpirvVariantLibrary>(options_);
    library->parse(image);
    if (!library->hasCompiler()) {
        return nullptr;
    }
    return library;
}

std::shared_ptr<SpirvVariantLibrary> ShaderLibrary::readVariantFile(const std::string& path) {
    const MappedBuffer image = readWholeFile(path);
    return image.empty() ? nullptr : createVariantLibrary(image);
}

std::shared_ptr<SpirvVariantLibrary> ShaderLibrary::findVariantLibrary(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(variantMutex_);
    const auto found = variants_.find(name);
    if (found != variants_.end()) {
        return found->second;
    }
    shaderLibraryNoteMissedName(name);
    return nullptr;
}

bool ShaderLibrary::containsLibrary(const std::array<uint8_t, 16>& identifier) {
    {
        std::lock_guard<std::recursive_mutex> lock(moduleMutex_);
        for (const auto& [name, module] : modules_) {
            if (module->identifier == identifier) {
                return true;
            }
        }
    }
    std::lock_guard<std::recursive_mutex> lock(variantMutex_);
    for (const auto& [name, library] : variants_) {
        if (library->identity() == identifier) {
            return true;
        }
    }
    return false;
}

void ShaderLibrary::setMissHandler(MissHandler handler) {
    std::lock_guard<std::mutex> lock(handlerMutex_);
    missHandler_ = std::move(handler);
}

size_t ShaderLibrary::cachedFunctionCount(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(cacheMutex_);
    const auto found = cache_.find(name);
    return found == cache_.end() ? 0 : found->second.size();
}

size_t ShaderLibrary::libraryCount() {
    std::lock_guard<std::recursive_mutex> variantLock(variantMutex_);
    std::lock_guard<std::recursive_mutex> moduleLock(moduleMutex_);
    return variants_.size() + modules_.size();
}

std::shared_ptr<ShaderFunction> ShaderLibrary::getProgramByName(const std::string& name) {
    static const std::vector<std::string> noDefines;
    return getProgram(name, emptyConstants(), noDefines);
}

std::shared_ptr<ShaderFunction> ShaderLibrary::getProgramWithConstants(const std::string& name,
                                                                       const ShaderConstantMap& constants) {
    static const std::vector<std::string> noDefines;
    return getProgram(name, constants, noDefines);
}

std::shared_ptr<ShaderFunction> ShaderLibrary::getProgram(const std::string& name, const ShaderConstantMap& constants,
                                                          const std::vector<std::string>& defines) {
    for (int pass = 0; pass < 2; ++pass) {
        if (auto function = lookUpOrBuild(name, constants, defines)) {
            return function;
        }
        debugLog(String::format("shader program %s not found", name.c_str()));
        if (pass == 0) {
            MissHandler handler;
            {
                std::lock_guard<std::mutex> lock(handlerMutex_);
                handler = missHandler_;
            }
            if (!handler || !handler(name)) {
                break;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<ShaderFunction> ShaderLibrary::lookUpOrBuild(const std::string& name,
                                                             const ShaderConstantMap& constants,
                                                             const std::vector<std::string>& defines) {
    std::lock_guard<std::recursive_mutex> cacheLock(cacheMutex_);
    const auto entry = cache_.find(name);
    const auto lookUp = [&](uint64_t key) -> std::shared_ptr<ShaderFunction> {
        if (entry == cache_.end()) {
            return nullptr;
        }
        const auto found = entry->second.find(key);
        return found == entry->second.end() ? nullptr : found->second;
    };
    const std::shared_ptr<ql3dContext> owner = device();
    // The device's constants, then the request's for ids the device does not set (the device's value
    // wins). Without device constants the request's map is used as it is: no copy on a hit.
    ShaderConstantMap merged;
    const bool hasGlobal = owner && !owner->globalShaderConstants().empty();
    if (hasGlobal) {
        merged = owner->globalShaderConstants();
        for (const auto& [id, value] : constants) {
            merged.emplace(id, value);
        }
    }
    const ShaderConstantMap& effective = hasGlobal ? merged : constants;

    MappedBuffer image;
    std::string path;
    uint64_t key = 0;
    {
        std::lock_guard<std::recursive_mutex> moduleLock(moduleMutex_);
        const auto found = modules_.find(name);
        if (found != modules_.end()) {
            // A hit copies nothing of the module: its image and path are only needed to build.
            key = programKey(effective, defineMaskFor(*found->second->defineNames, defines));
            if (auto hit = lookUp(key)) {
                return hit;
            }
            image = found->second->image;
            path = found->second->path;
        }
    }
    {
        // As findVariantLibrary, without copying the library's pointer out and locking again.
        std::lock_guard<std::recursive_mutex> variantLock(variantMutex_);
        const auto found = variants_.find(name);
        if (found != variants_.end() && found->second) {
            const SpirvVariantLibrary& library = *found->second;
            key = programKey(effective, defineMaskFor(*library.defineNames(), defines));
            if (auto hit = lookUp(key)) {
                return hit;
            }
            image = library.image();
            path = library.path();
        } else if (found == variants_.end()) {
            shaderLibraryNoteMissedName(name);
        }
    }
    if (image.empty()) {
        return nullptr;
    }
    auto function = buildFunction(name, image, effective, defines);
    if (!function) {
        return nullptr;
    }
    if (!path.empty()) {
        function->setLabel(path.c_str());
    }
    cache_[name][key] = function;
    return function;
}

std::shared_ptr<ShaderFunction> ShaderLibrary::buildFunction(const std::string& name, const MappedBuffer& image,
                                                             const ShaderConstantMap& constants,
                                                             const std::vector<std::string>& defines) {
    const std::shared_ptr<ql3dContext> owner = device();
    const uint32_t kind = kindWord(image);
    if (kind == 5 || kind == 6) {
        const int deviceKind = owner ? static_cast<int>(owner->kind()) : 0;
        if (deviceKind < 1 || deviceKind > 6) {
            reportError(String::format("shader %s: no prebuilt modules on device kind %d", name.c_str(), deviceKind));
            return nullptr;
        }
        auto function = buildPrebuilt(name, image, kind, *owner, constants, defines);
        if (!function) {
            debugLog(String::format("shader %s could not be built", name.c_str()));
        }
        return function;
    }
    if (kind != kVariantLibraryKind) {
        reportError(String::format("shader %s: library kind %u cannot be built", name.c_str(), kind));
        return nullptr;
    }
    auto module = createVariantLibrary(image);
    std::shared_ptr<ShaderFunction> function;
    if (module) {
        module->setProgramName(name);
        const uint64_t mask = defineMaskFor(*module->defineNames(), defines);
        prepareModule(module);
        module->setConstants(constants);
        module->setDefineMask(mask);
        function = functionFromModule(module);
        SpirvCompiler* compiler = module->compiler();
        if (function && compiler != nullptr) {
            function->setReflection(module->uniformBlocks(), mask, module->defineNames(), constants,
                                    compiler->stageInputs(), module->textures(), {});
            function->setSourceModule(module);
            function->setLibrary(std::static_pointer_cast<ShaderLibrary>(shared_from_this()));
            return function;
        }
    }
    debugLog(String::format("shader %s could not be built", name.c_str()));
    return nullptr;
}

std::shared_ptr<ShaderFunction> ShaderLibrary::buildPrebuilt(const std::string& name, const MappedBuffer& image,
                                                             uint32_t kind, ql3dContext& owner,
                                                             const ShaderConstantMap& constants,
                                                             const std::vector<std::string>& defines) {
    const auto module = openPrebuiltModule(image, kind, name);
    if (!module) {
        return nullptr;
    }
    const int deviceKind = static_cast<int>(owner.kind());
    const bool anyEntry = deviceKind == 6;
    const uint8_t expectedCode = deviceKind <= 5 ? kPlatformCodes[deviceKind - 1] : 1;
    const uint16_t expectedMask = deviceKind <= 5 ? kPlatformMasks[deviceKind - 1] : 0;
    const int32_t level = static_cast<int32_t>(owner.deviceLimit(0));
    const fb::ShaderModule* root = rootOf(*module);

    std::vector<uint64_t> nameHashes;
    if (kind == 6 && root->tags() != nullptr) {
        for (const flatbuffers::String* tag : *root->tags()) {
            nameHashes.push_back(tag != nullptr ? fnv1a64(tag->data(), tag->size()) : kFnv1a64OffsetBasis);
        }
    }
    const uint64_t mask = defineMaskFor(*module->defineNames, defines);
    const fb::Variant* variant = nullptr;
    for (const fb::Variant* candidate : *root->variants()) {
        if (candidate != nullptr && candidate->define_mask() == mask) {
            variant = candidate;
            break;
        }
    }
    if (variant == nullptr || variant->entries() == nullptr) {
        return nullptr;
    }
    const fb::PlatformEntry* entry = nullptr;
    for (const fb::PlatformEntry* candidate : *variant->entries()) {
        if (candidate == nullptr || (candidate->flags() & kUsableEntryFlag) == 0) {
            continue;
        }
        if (anyEntry || (candidate->platform() == expectedCode && (candidate->platform_mask() & expectedMask) != 0 &&
                         candidate->level() == level)) {
            entry = candidate;
            break;
        }
    }
    if (entry == nullptr || entry->broken() || entry->uniform_blocks() == nullptr ||
        entry->vertex_inputs() == nullptr || entry->textures() == nullptr) {
        return nullptr;
    }
    std::vector<UniformBlockInfo> blocks;
    for (const fb::UniformBlock* block : *entry->uniform_blocks()) {
        if (block == nullptr) continue;
        UniformBlockInfo info{textOf(block->name()), block->binding(), block->size(), {}};
        if (block->members() != nullptr) {
            for (const fb::UniformMember* member : *block->members()) {
                if (member == nullptr) continue;
                info.members.push_back(
                    UniformMemberInfo{member->format(), member->element_count(), member->offset(), textOf(member->name())});
            }
        }
        blocks.push_back(std::move(info));
    }
    std::vector<VertexInputInfo> inputs;
    for (const fb::VertexInput* input : *entry->vertex_inputs()) {
        if (input != nullptr) inputs.push_back(VertexInputInfo{textOf(input->name()), input->components(), input->location()});
    }
    std::vector<SampledImageBinding> textures;
    for (const fb::Texture* texture : *entry->textures()) {
        if (texture == nullptr) continue;
        SampledImageBinding binding{textOf(texture->name()), texture->binding(), 0, 1, false};
        if (kind == 6) {
            binding.textureKind = texture->kind();
            binding.arrayLength = texture->array_length();
            binding.active = texture->active();
        }
        textures.push_back(std::move(binding));
    }
    const uint8_t* binary = entry->binary() != nullptr ? entry->binary()->data() : nullptr;
    const uint64_t binaryLength = entry->binary() != nullptr ? entry->binary()->size() : 0;
    SourceIdentity sourceIdentity;
    auto function = functionFromLibraryData(module->identifier, name.c_str(), binary, binaryLength, textures, blocks,
                                            constants, sourceIdentity);
    if (!function) {
        return nullptr;
    }
    function->setReflection(std::move(blocks), mask, module->defineNames, constants, std::move(inputs),
                            std::move(textures), std::move(nameHashes));
    function->setLibrary(std::static_pointer_cast<ShaderLibrary>(shared_from_this()));
    return function;
}

void ShaderLibrary::reloadFile(const std::string& path, const MappedBuffer& image) {
    const std::string name = shaderNameFromPath(path);
    std::lock_guard<std::recursive_mutex> cacheLock(cacheMutex_);
    std::lock_guard<std::recursive_mutex> variantLock(variantMutex_);
    std::lock_guard<std::recursive_mutex> moduleLock(moduleMutex_);
    const auto variant = variants_.find(name);
    if (variant != variants_.end()) {
        if (auto replacement = createVariantLibrary(image)) {
            replacement->setProgramName(name);
            replacement->setPath(path);
            variant->second = replacement;
        }
    }
    const auto module = modules_.find(name);
    if (module != modules_.end()) {
        const uint32_t kind = module->second->kind;
        if (kind != 5 && kind != 6) {
            reportError(String::format("shader library %s: module of unknown kind %u", name.c_str(), kind));
        }
        if (auto replacement = openPrebuiltModule(image, kind, path)) {
            module->second = replacement;
        }
    }
    const auto entry = cache_.find(name);
    if (entry == cache_.end()) {
        return;
    }
    for (auto& [key, cached] : entry->second) {
        const ShaderDefineNames names = cached->defineNames() ? *cached->defineNames() : ShaderDefineNames{};
        const std::vector<std::string> defines = defineNameList(names, cached->defineMask());
        auto rebuilt = buildFunction(name, image, cached->constants(), defines);
        if (!rebuilt) {
            continue;
        }
        rebuilt->setLabel(path.c_str());
        cached->assignFrom(*rebuilt);
        cached->setReflection(rebuilt->uniformBlocks(), rebuilt->defineMask(), rebuilt->defineNames(),
                              rebuilt->constants(), rebuilt->vertexInputs(), rebuilt->textures(), rebuilt->nameHashes());
        cached->setLabel(path.c_str());
        cached->bumpContentVersion();
    }
}

void setShaderLibraryDirectory(std::string path) { libraryDirectory() = std::move(path); }
const std::string& shaderLibraryDirectory() { return libraryDirectory(); }

void loadBundleShaderLibraries(ql3dContext& device) {
    const std::shared_ptr<ShaderLibrary> library = device.shaderLibrary();
    if (!library) {
        return;
    }
    const std::string& directory = shaderLibraryDirectory();
    IStreamSource* source = streamSource();
    const std::string realDirectory = source != nullptr ? source->realPathOf(directory.c_str()) : directory;
    std::error_code error;
    std::vector<std::string> files;
    for (std::filesystem::directory_iterator it(realDirectory, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && it->path().extension() == kShaderLibraryExtension) {
            files.push_back(it->path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        library->loadFile(directory + "/" + file);
    }
}

} // namespace ql
