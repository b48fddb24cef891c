/*
 * Builds a small two-way index between image file names and asset ids by scanning one folder, then
 * answers particle asset lookups from it. The constructor fills both maps together and nothing
 * here changes them afterwards, so the resolve overloads need no disk access. Each successful
 * lookup ends in viewOf, which describes the image as a texture source without a held texture.
 */
#include "assets/ParticleImageAssets.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "assets/AssetMeta.h"
#include "assets/AssetType.h"
#include "assets/GeneratedImage.h"
#include "effects/NamedRef.h"

namespace ql {

namespace {

// The whole file when it is at most `limit` bytes; false otherwise or when it does not read.
bool readSmallFile(const std::filesystem::path& path, size_t limit, std::vector<char>& out) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > limit) return false;
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    if (file == nullptr) return false;
    out.resize(static_cast<size_t>(size));
    // An empty file counts as read, without calling fread. A file that shrank after its size was
    // taken fails the comparison below.
    const size_t read = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), file);
    std::fclose(file);
    return read == out.size();
}

} // namespace

ParticleImageAssets::ParticleImageAssets(const std::string& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return;
    const std::string& textureKind = assetkinds::textureAsset().name;
    std::vector<char> text;
    // The file tests in the body reuse error, but increment sets it afresh before the check, so a
    // failed file test skips one entry while a failed step ends the scan.
    for (const std::filesystem::directory_iterator end; it != end && byId_.size() < kMaxImages; it.increment(error)) {
        if (error) break;
        const std::filesystem::path& path = it->path();
        const std::string file = path.filename().string();
        if (!isMetaFilePath(file) || !it->is_regular_file(error)) continue;
        const std::string image = file.substr(0, file.size() - std::string(kAssetMetaSuffix).size());
        if (image.empty() || !std::filesystem::is_regular_file(path.parent_path() / image, error)) continue;
        AssetMeta meta;
        if (!readSmallFile(path, kMaxMetaFileBytes, text) || !meta.fromJsonText(text.data(), text.size())) continue;
        // For a repeated id the first file met wins, and directory order is unspecified, so which
        // one that is may vary.
        if (meta.id.isNull() || meta.typeName != textureKind || byId_.count(meta.id.bytes) != 0) continue;
        byId_.emplace(meta.id.bytes, image);
        byName_.emplace(image, meta.id.bytes);
    }
}

bool ParticleImageAssets::viewOf(const std::string& name, ParticleAssetView& out) const {
    out.typeChain.clear();
    // Lists the kind's own hash first, then its ancestors', stopping at an empty kind.
    for (const AssetType* type = &assetkinds::textureAsset(); type != nullptr && !type->isEmpty(); type = type->parent) {
        out.typeChain.push_back(type->nameHash);
    }
    out.name = name;
    out.heldTexture.reset();
    return true;
}

bool ParticleImageAssets::resolve(const AssetIdRef& reference, ParticleAssetView& out) {
    // With a non-null id the reference's name is ignored. A miss leaves out unchanged.
    if (reference.isNull()) {
        return !reference.name.empty() && byName_.count(reference.name) != 0 && viewOf(reference.name, out);
    }
    const auto found = byId_.find(reference.id);
    return found != byId_.end() && viewOf(found->second, out);
}

bool ParticleImageAssets::resolve(const NamedRef& reference, ParticleAssetView& out) {
    const std::string name(reference.name.c_str());
    return reference.isSet() && byName_.count(name) != 0 && viewOf(name, out);
}

uint32_t ParticleImageAssets::textureSourceType() const { return assetkinds::textureAsset().nameHash; }

uint32_t ParticleImageAssets::imageAssetType() const { return assetkinds::imageAsset().nameHash; }

} // namespace ql
