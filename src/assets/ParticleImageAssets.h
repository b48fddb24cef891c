#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "effects/ParticleAssetRegistry.h"

// The asset-id registry of particle instances over a folder of particle images, for a program that keeps
// no asset database: every image of the folder that has a meta file of the texture kind
// (assetkinds::textureAsset) is a texture source under its meta file's id, named by its file name (the
// name the particle textures look up in that folder). Meta files are read once, when the registry is made.

namespace ql {

class ParticleImageAssets : public ParticleAssetRegistry {
public:
    // Most images taken from one folder, and the largest meta file read (larger ones are skipped).
    static constexpr size_t kMaxImages = 1024;
    static constexpr size_t kMaxMetaFileBytes = 64 * 1024;

    // Scans the real folder; a missing folder gives an empty registry. Meta files that do not read, whose
    // id is null or repeated, whose kind is not the texture kind or whose image is missing are skipped.
    explicit ParticleImageAssets(const std::string& folder);

    // By id; a reference with a null id by its name (an image file name of the folder).
    bool resolve(const AssetIdRef& reference, ParticleAssetView& out) override;
    // By image file name.
    bool resolve(const NamedRef& reference, ParticleAssetView& out) override;
    uint32_t textureSourceType() const override;
    uint32_t imageAssetType() const override;

    size_t size() const { return byId_.size(); }

private:
    std::map<std::array<uint8_t, 16>, std::string> byId_;
    std::map<std::string, std::array<uint8_t, 16>> byName_;
    bool viewOf(const std::string& name, ParticleAssetView& out) const;
};

} // namespace ql
