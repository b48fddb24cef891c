#pragma once

#include <memory>

#include "assets/AssetKinds.h"

// Image files as assets: the object of the texture kind loads its node's file into a device texture on
// first use (the current device) and keeps it as its runtime resource.

namespace ql {

class GpuTexture;
class ql3dContext;

// A texture as an asset's runtime resource. Its generation rises whenever the texture is replaced.
class TextureAssetResource : public AssetResource {
public:
    std::shared_ptr<GpuTexture> texture;
};

class TextureFileAsset : public FileBackedAsset {
public:
    using FileBackedAsset::FileBackedAsset;
    // The texture of the node's file on the current device: loaded on the first call, loaded again (a new
    // generation) when the current device changed or after reload(). Null without a device, a node or a
    // file path; a file that cannot be read gives the loader's placeholder texture.
    std::shared_ptr<AssetResource> resource() override;
    // Drops the loaded texture; the next resource() call reads the file again.
    void reload() { stale_ = true; }

private:
    std::shared_ptr<TextureAssetResource> resource_;
    std::weak_ptr<ql3dContext> device_;
    bool stale_ = false;
};

} // namespace ql
