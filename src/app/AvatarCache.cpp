#include "app/AvatarCache.h"

#include <algorithm>
#include <cstdio>

#include "core/Log.h"
#include "render/ImagePixels.h"
#include "render/TextureSlot.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// The whole file when it is no larger than the limit; empty otherwise. `overLimit` tells that the file is
// there but too large to take.
std::vector<uint8_t> readSmallFile(const String& path, uint64_t limit, bool& overLimit) {
    std::vector<uint8_t> bytes;
    overLimit = false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    // A file asked for every frame is looked at every frame: one that is already too large is refused
    // from its length, without reading it. The read below still stops at the limit (the file may grow).
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        if (length > 0 && static_cast<uint64_t>(length) > limit) {
            std::fclose(file);
            overLimit = true;
            return bytes;
        }
        std::rewind(file);
    }
    uint8_t chunk[16384];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got == 0) {
            break;
        }
        if (bytes.size() + got > limit) {
            bytes.clear();
            overLimit = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return bytes;
}

} // namespace

AvatarCache::Picture* AvatarCache::find(const String& key) {
    const auto it = index_.find(std::string(key.c_str()));
    return it != index_.end() && it->second < pictures_.size() ? &pictures_[it->second] : nullptr;
}

void AvatarCache::rebuildIndex() {
    index_.clear();
    for (size_t i = 0; i < pictures_.size(); ++i) {
        index_.emplace(std::string(pictures_[i].key.c_str()), i);
    }
}

void AvatarCache::clear() {
    decodeFailures_ = 0;
    reportedFailures_.clear();
    while (!pictures_.empty()) {
        Picture& last = pictures_.back();
        last.width = 0;
        last.height = 0;
        last.pixels = MappedBuffer();
        last.texture.reset();
        pictures_.pop_back();
    }
    std::unordered_map<std::string, size_t>().swap(index_);
}

void AvatarCache::request(const String& key) {
    if (keepAll && isRequested(key)) {
        return;
    }
    requests_.push_back(key);
}

const AvatarCache::Picture* AvatarCache::lookup(const String& key) {
    Picture* picture = find(key);
    if (picture != nullptr) {
        picture->used = true;
        if (keepAll) {
            ++picture->uses;
        }
    }
    return picture;
}

void AvatarCache::markUsed(const String& key) {
    if (Picture* picture = find(key)) {
        picture->used = true;
    }
}

void AvatarCache::release(const String& key) {
    Picture* picture = find(key);
    if (picture == nullptr || !keepAll) {
        return;
    }
    if (picture->uses > 0) {
        --picture->uses;
    }
    if (picture->uses == 0) {
        picture->used = false;
    }
}

bool AvatarCache::isRequested(const String& key) const {
    return std::find(requests_.begin(), requests_.end(), key) != requests_.end();
}

bool AvatarCache::decodeInto(Picture& picture, bool& read) const {
    bool overLimit = false;
    const std::vector<uint8_t> bytes = readSmallFile(picture.key, kMaxFileBytes, overLimit);
    read = !bytes.empty() || overLimit;
    if (bytes.empty()) {
        return false;
    }
    DecodedImage image = decodeImage(bytes.data(), bytes.size(), 4);
    if (image.pixels.data() == nullptr || image.width == 0 || image.height == 0) {
        return false;
    }
    if (premultiply && image.fileChannels == 4) {
        uint8_t* p = image.pixels.data();
        const uint64_t count = static_cast<uint64_t>(image.width) * image.height;
        for (uint64_t i = 0; i < count; ++i, p += 4) {
            const unsigned alpha = p[3];
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<uint8_t>(p[c] * alpha / 255u);
            }
        }
    }
    picture.width = image.width;
    picture.height = image.height;
    if (maker_) {
        picture.texture = maker_(image.width, image.height, image.pixels, option0, premultiply);
    }
    if (picture.texture == nullptr) {
        // No maker, or no device to make it on yet: the pixels are kept.
        picture.pixels = std::move(image.pixels);
    }
    return true;
}

std::shared_ptr<GpuTexture> makeAvatarTextureOnDevice(uint32_t width, uint32_t height, const MappedBuffer& rgba,
                                                      bool option0, bool /*premultiplied*/) {
    if (currentDevice() == nullptr || width == 0 || height == 0 || width > 16384 || height > 16384) {
        return nullptr;
    }
    TextureSlot slot;
    slot.reset();
    // Clamped; option0 asks for nearest sampling, otherwise linear.
    return slot.createFromPixels(static_cast<int>(width), static_cast<int>(height), 4, rgba, 1, option0 ? 0 : 1);
}

void AvatarCache::update() {
    // Requested pictures already held are kept for this frame.
    for (size_t i = 0; i < requests_.size();) {
        if (Picture* picture = find(requests_[i])) {
            picture->used = true;
            requests_.erase(requests_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    if (!keepAll) {
        std::erase_if(pictures_, [](const Picture& picture) { return !picture.used; });
        rebuildIndex();
        for (Picture& picture : pictures_) {
            picture.used = false;
        }
    }
    for (const String& key : requests_) {
        if (find(key) != nullptr) {
            continue; // asked for twice in one frame
        }
        // A file that does not decode is skipped for this frame only: a later request tries it again, so a
        // download that replaces a broken file shows. Its line is written once until it decodes.
        Picture picture;
        picture.key = key;
        bool read = false;
        if (!decodeInto(picture, read)) {
            ++decodeFailures_;
            if (read && reportedFailures_.insert(key.c_str()).second) {
                debugLog(String::format("AvatarCache: %s is no picture", key.c_str()).c_str());
            }
            continue;
        }
        reportedFailures_.erase(key.c_str());
        picture.used = true;
        index_.emplace(std::string(picture.key.c_str()), pictures_.size());
        pictures_.push_back(std::move(picture));
    }
    requests_.clear();
}

void AvatarCache::endFrame() {
    requests_.clear();
    for (Picture& picture : pictures_) {
        if (!keepAll) {
            picture.used = false;
            picture.uses = 0;
        } else if (!picture.used) {
            picture.uses = 0;
        }
    }
}

} // namespace ql
