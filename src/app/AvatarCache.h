#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/MappedBuffer.h"
#include "core/String.h"

// Friend pictures as the friend rows draw them: each frame the rows ask for the picture files they show
// (request), the cache decodes the new ones and frees the ones nobody asked for (update), and the frame's
// requests are forgotten (endFrame). A picture lives while some row asks for it every frame.
//
// The files come from downloads (outside bytes): one that is too large or does not decode is skipped for
// that frame and tried again by a later request. Textures are made through the texture maker when one is set
// (the headless client keeps the decoded pixels only). Pictures are found by key through a hash index of
// their places. Main thread only.

namespace ql {

class GpuTexture;

class AvatarCache {
public:
    // A file larger than this is not decoded.
    static constexpr uint64_t kMaxFileBytes = 4u << 20;

    using TextureMaker = std::function<std::shared_ptr<GpuTexture>(uint32_t width, uint32_t height,
                                                                   const MappedBuffer& rgba, bool option0,
                                                                   bool premultiplied)>;

    struct Picture {
        std::shared_ptr<GpuTexture> texture;
        MappedBuffer pixels; // RGBA, kept when no texture was made
        uint32_t width = 0;
        uint32_t height = 0;
        String key;
        bool used = false;
        int32_t uses = 0;
        float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    };

    bool option0 = false;
    bool premultiply = false;
    // Pictures stay until every use is released instead of going when a frame does not ask for them.
    bool keepAll = false;

    void setTextureMaker(TextureMaker maker) { maker_ = std::move(maker); }

    // Asks for the picture file for this frame (with keepAll, once).
    void request(const String& key);
    // The cached picture (marked used; with keepAll a use is counted), or null.
    const Picture* lookup(const String& key);
    void markUsed(const String& key);
    // With keepAll: one use less (not used any more at 0).
    void release(const String& key);
    bool isRequested(const String& key) const;

    // Keeps the requested pictures, frees the others (unless keepAll) and decodes the new requests.
    void update();
    // Forgets the frame's requests and marks.
    void endFrame();

    // Forgets every picture: the failure count goes to 0, the pictures are deleted from the last to the
    // first (each one's size cleared and its pixels and texture freed first) and the index is dropped.
    // The frame's requests stay. The friend list clears it when a full list replaces its friends.
    void clear();

    const std::vector<Picture>& pictures() const { return pictures_; }
    int32_t decodeFailures() const { return decodeFailures_; }
    size_t indexSize() const { return index_.size(); }

private:
    Picture* find(const String& key);
    // False when the file is missing or is no picture; `read` tells whether its bytes were read.
    bool decodeInto(Picture& picture, bool& read) const;
    void rebuildIndex();

    std::vector<Picture> pictures_;
    std::unordered_map<std::string, size_t> index_; // key -> place in pictures_
    std::vector<String> requests_;
    TextureMaker maker_;
    int32_t decodeFailures_ = 0;
    // Files read that were no picture, whose line is written: not written again until the file decodes.
    std::unordered_set<std::string> reportedFailures_;
};

// The texture maker of the running client: a texture of the RGBA pixels on the current render device (null
// without a device, so that the cache keeps the pixels).
std::shared_ptr<GpuTexture> makeAvatarTextureOnDevice(uint32_t width, uint32_t height, const MappedBuffer& rgba,
                                                      bool option0, bool premultiplied);

} // namespace ql
