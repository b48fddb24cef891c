#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "core/MappedBuffer.h"
#include "core/String.h"
#include "data/ResourceEntry.h"
#include "data/ResourceFactory.h"
#include "render/TextureSlot.h"

// Texture kinds of the resource registry and the image-to-texture loaders above the texture slots:
// - texture files (".png", ".jpg", ".jpeg", ".ktx", ".ktx2", ".pvr"), with load options written into the
//   name after '#' (see TextureResource);
// - layered and recoloured images: a base image whose colours are adjusted in HSV under grey masks, named
//   "base.png|mask.png:hue:300|other.png:sat:0.5.recolor" (or ".layered"); modes hue (shift in degrees),
//   value and sat (scales);
// - raw data files (".bin"), kept as their bytes;
// - texture lists: textures loaded from image files, optionally premultiplied.
// Texture files load on a worker-pool thread while the registry is threaded (the devices take texture creation
// from any thread), else on the thread that pumps it; the other kinds here load on the pumping thread.

namespace ql {

class ResourcePayload;

// The data kind's payload and entry are the byte payload and entry of the registry.
using DataPayload = BytesPayload;
using DataFileResource = BytesResourceEntry;

// Owns one texture slot (null when the load made none); destroys it with itself. While the payload holds
// it, the slot is listed in the installed LoadedTextureRegistry under the slot's name (the file it was
// loaded from), so every loaded texture can be found by name.
class TexturePayload : public ResourcePayload {
public:
    // Answers the kind of the entry that made it: a texture file, or a layered or recoloured image.
    // Readers tell a texture payload by its class, not by the number.
    explicit TexturePayload(std::unique_ptr<TextureSlot> slot, int kind = ResourcePayloadKind::kTexture);
    ~TexturePayload() override;
    int payloadKind() const override { return kind_; }
    TextureSlot* slot() const { return slot_.get(); }
    // Hands the slot over (the payload keeps none afterwards); its listing goes with it (a new owner lists
    // it under its own name).
    std::unique_ptr<TextureSlot> releaseSlot();

private:
    std::unique_ptr<TextureSlot> slot_;
    int kind_;
};

// The textures loaded under resource names: a process-wide list that a client installs (none at start,
// so that tools and tests without one load as before). A texture is listed once per name it is added
// under. Thread-safe (one mutex); the registry leaves the install when it is destroyed.
class LoadedTextureRegistry {
public:
    LoadedTextureRegistry() = default;
    ~LoadedTextureRegistry();
    LoadedTextureRegistry(const LoadedTextureRegistry&) = delete;
    LoadedTextureRegistry& operator=(const LoadedTextureRegistry&) = delete;

    // Null textures are not listed.
    void add(TextureSlot* texture, const String& name);
    // Forgets every listing of the texture; false when it had none.
    bool remove(const TextureSlot* texture);
    // The textures listed under the name, in the order they were added.
    std::vector<TextureSlot*> find(const String& name) const;
    size_t count() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<TextureSlot*, String>> textures_;
};

// The installed registry (null: none); installing null uninstalls.
void installLoadedTextureRegistry(LoadedTextureRegistry* registry);
LoadedTextureRegistry* loadedTextureRegistry();

// Two textures loaded together under one resource name (a picture and its mask, say); the second may be
// absent. While the payload lives both are listed in the installed LoadedTextureRegistry under the name;
// its destructor takes them out (when a registry is installed) and releases them.
class TexturePairPayload : public ResourcePayload {
public:
    TexturePairPayload(const String& name, std::unique_ptr<TextureSlot> first, std::unique_ptr<TextureSlot> second);
    ~TexturePairPayload() override;
    int payloadKind() const override { return ResourcePayloadKind::kTexturePair; }
    const String& name() const { return name_; }
    TextureSlot* first() const { return first_.get(); }
    TextureSlot* second() const { return second_.get(); }

private:
    String name_;
    std::unique_ptr<TextureSlot> first_;
    std::unique_ptr<TextureSlot> second_;
};

// Load options of a texture resource: wrap mode (-1: 1, clamp), filter mode (-1: the default filter mode),
// 16-bit conversion (1 on) and premultiplication (1 on) requests.
struct TextureLoadOptions {
    int wrapMode = -1;
    int filterMode = -1;
    int convertTo16Bit = -1;
    int premultiply = -1;
};

// The filter mode of textures whose resource does not ask for one (1, linear, at start).
void setDefaultTextureFilterMode(int mode);
int defaultTextureFilterMode();

// Option markers after '#' in a texture resource name ("ui/button.png#repeat#premultiplied").
namespace texture_options {
constexpr const char* kRepeat = "repeat";
constexpr const char* kTrilinear = "mip-linear";
constexpr const char* kMipNearest = "mip-nearest";
constexpr const char* kLinear = "linear";
constexpr const char* kNearest = "nearest";
constexpr const char* kPremultiplied = "premultiplied";
} // namespace texture_options

class TextureResource : public ResourceEntry {
public:
    TextureResource(std::string path, uint8_t flags, const TextureLoadOptions& options)
        : ResourceEntry(std::move(path), flags), options_(options) {}
    int resourceKind() const override { return ResourceLoaderKind::kTexture; }
    // The texture of the name (options parsed out of it) in a new slot; the checkerboard when the file
    // does not open. Never null.
    static std::shared_ptr<TexturePayload> loadContents(const String& name, TextureLoadOptions options);

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
    const TextureLoadOptions& options() const { return options_; }
    // A failed texture entry keeps a payload of no slot.
    std::shared_ptr<ResourcePayload> makeEmptyPayload() const override { return std::make_shared<TexturePayload>(nullptr); }

private:
    TextureLoadOptions options_;
};

// A texture named with a '+' suffix ("tiles.png+night"): its own resource under the whole name, read from
// the file the name gives before the suffix (the suffix tells the resources of one file apart).
class SuffixedTextureResource final : public TextureResource {
public:
    using TextureResource::TextureResource;
    // The name without its suffix: the file the texture is read from.
    std::string fileName() const;

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
};

// A texture pair file (".texpair"): a text naming one or two texture resources, one a line (each may carry
// '#' options; blank lines and surrounding spaces are skipped). The payload is a TexturePairPayload under
// the file's path; a file that does not read, names no texture or names more than two fails.
class TexturePairResource : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kTexturePair; }
    // The texture names of a pair file's text; false (with a failure message) when it names none or more
    // than two.
    static bool parsePairText(const std::string& text, std::vector<String>& names, String& failure);

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
    // A failed pair file keeps a pair of no textures under its path.
    std::shared_ptr<ResourcePayload> makeEmptyPayload() const override {
        return std::make_shared<TexturePairPayload>(String(path().c_str()), nullptr, nullptr);
    }
};

struct MaskLayer {
    String path;
    float amount = 0;
    int mode = 0; // 0 hue shift, 1 value scale, 2 saturation scale
};

// Splits "base|mask:mode:amount|…[.recolor|.layered]" into the base path and its layers; false for a
// malformed name (no base, an unknown mode, an amount that is not a number).
bool parseRecolorImageName(const String& name, String& basePath, std::vector<MaskLayer>& layers);

// Folder that layered images' mask paths are relative to (empty at start: paths as given).
void setLayerBaseDirectory(const String& directory);
String prefixWithBaseDirectory(const String& path);

// Applies the layers to a decoded base image (RGB first in each pixel). Masks are decoded with one channel;
// a mask of exactly twice the base width is first averaged down 2 x 2 (when `halveWideMasks`); a mask that
// fails to decode or holds fewer pixels than the base is skipped and reported. Returns the layers applied.
int applyMaskLayers(uint8_t* pixels, uint32_t width, uint32_t height, int channels,
                    const std::vector<MaskLayer>& layers, bool resolveLayerPaths, bool halveWideMasks);

class LayeredImageResource : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kImageLayers; }

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
};

class RecolorImageResource : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kImageLayers; }

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override;
};

// Textures loaded from image files (decoded as RGBA), with optional premultiplication of 4-channel files.
class TextureList {
public:
    struct Entry {
        std::unique_ptr<TextureSlot> slot;
        String path;
        bool enabled = true;
        int tag = 0;
        float uv[4] = {0, 0, 1, 1};
    };

    bool convertTo16Bit = false;
    bool premultiply = false;
    std::vector<Entry> entries;
    std::vector<String> pendingPaths;

    // Adds the file's texture; a file that cannot be read or decoded adds nothing. False then.
    bool addFromFile(const String& path);
};

// Registers the texture, layered, recolour and data kinds with the resource factory (again after a reset;
// quiet when they are there already).
void registerTextureResourceKinds();

} // namespace ql
