/*
 * Turns a particle's image name into a texture, from an image file when one loads and otherwise
 * from a shape computed texel by texel. The way in is find: it answers from the cache of names,
 * then tries loadFile, then builtIn, and stores whatever came out. Names are checked and completed
 * before they become part of a path. Shapes have a cache of their own, so names that fall back to
 * the same shape share one texture.
 */
#include "effects/ParticleTextures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/MappedBuffer.h"
#include "core/String.h"
#include "render/TextureSlot.h"
#include "render/device/ql3dContext.h"
#include "stream/OpenStream.h"

namespace ql {

ParticleShape particleShapeOf(const std::string& image) {
    std::string lower(image);
    // The parameter is unsigned because tolower is undefined for negative values, which a plain
    // char can hold for bytes outside ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Tested before the ring, so a name with both words, such as "Ring_Spark", gives the star. The
    // words match anywhere in the name: "spring" gives the ring.
    if (lower.find("spark") != std::string::npos || lower.find("star") != std::string::npos) {
        return ParticleShape::kStar;
    }
    if (lower.find("ring") != std::string::npos) {
        return ParticleShape::kRing;
    }
    return ParticleShape::kDot;
}

std::vector<uint8_t> particleShapeTexels(ParticleShape shape, uint32_t side) {
    if (side < 2 || side > 1024) {
        return {};
    }
    std::vector<uint8_t> texels(static_cast<size_t>(side) * side * 4);
    const float centre = static_cast<float>(side) * 0.5f;
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            // Taken at the middle of the texel, which keeps the shape symmetric: with side 32, x =
            // 0 gives -0.96875 and x = 31 gives 0.96875.
            const float dx = (static_cast<float>(x) + 0.5f - centre) / centre; // -1..1
            const float dy = (static_cast<float>(y) + 0.5f - centre) / centre;
            const float d = std::sqrt(dx * dx + dy * dy);
            float a = 0.0f;
            switch (shape) {
            case ParticleShape::kDot: a = 1.0f - d; break;
            case ParticleShape::kStar: {
                // Two thin bars through the centre, thinning towards their tips, over a small core.
                const float bar = std::max(1.0f - std::fabs(dx) * 8.0f / std::max(0.15f, 1.0f - std::fabs(dy)),
                                           1.0f - std::fabs(dy) * 8.0f / std::max(0.15f, 1.0f - std::fabs(dx)));
                a = std::max(bar * (1.0f - d), 1.0f - d * 3.0f);
                break;
            }
            // Full at d = 0.7, about half at 0.6 and 0.8, and down to zero at 0.5 and 0.9.
            case ParticleShape::kRing: a = 1.0f - std::fabs(d - 0.7f) * 5.0f; break;
            }
            // The clamp must come before the narrowing: a corner of the dot at side 32 has d of
            // about 1.37, so a is about -0.37, which would wrap in a uint8_t.
            const auto v = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
            uint8_t* t = &texels[(static_cast<size_t>(y) * side + x) * 4];
            t[0] = t[1] = t[2] = t[3] = v;
        }
    }
    return texels;
}

std::string particleImageFileName(const std::string& image) {
    // Slashes fail the character check below and ".." fails here, so the result stays a plain name
    // within the image folder. The limit of 64 applies before ".png" is added.
    if (image.empty() || image.size() > 64 || !std::isalnum(static_cast<unsigned char>(image[0])) ||
        image.find("..") != std::string::npos) {
        return {};
    }
    for (const char c : image) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') {
            return {};
        }
    }
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::strlen(suffix);
        if (image.size() <= n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(image[image.size() - n + i])) != suffix[i]) return false;
        }
        return true;
    };
    // The suffix is compared without case and the name keeps its spelling: "Smoke.PNG" stays as it
    // is, while "flare.v2" becomes "flare.v2.png".
    return endsWith(".png") || endsWith(".ktx") ? image : image + ".png";
}

std::shared_ptr<GpuTexture> ParticleTextures::loadFile(const std::string& image) {
    if (imageFolder_.empty() || !device_ || !hasTextureFileLoader()) {
        return nullptr;
    }
    const std::string file = particleImageFileName(image);
    if (file.empty()) {
        return nullptr;
    }
    // Read through the file system: a folder of the mounted content resolves inside it, a real folder as
    // itself. A missing file is left to the shape (the slot would give a checkerboard for it).
    const std::string path = imageFolder_ + "/" + file;
    StreamPtr stream = openStream(path);
    if (stream == nullptr) {
        return nullptr;
    }
    TextureSlot slot;
    slot.loader.device = device_;
    slot.loader.premultiplyAlpha = true; // particles blend premultiplied, as the built-in shapes are
    // Clamped and linear: a particle image is drawn once per quad and scaled freely.
    return slot.loadFromBytes(String(path.c_str()), stream->contents(), 1, 1);
}

std::shared_ptr<GpuTexture> ParticleTextures::builtIn(const std::string& image) {
    const ParticleShape shape = particleShapeOf(image);
    // A reference into the map, so the assignment below fills the cache. If creation fails the
    // entry stays null, and the next name of this shape tries again.
    std::shared_ptr<GpuTexture>& made = byShape_[shape];
    if (!made && device_) {
        const std::vector<uint8_t> texels = particleShapeTexels(shape, side_);
        MappedBuffer data = MappedBuffer::createAnonymous(texels.size());
        if (!texels.empty() && data.data() != nullptr) {
            std::memcpy(data.data(), texels.data(), texels.size());
            TextureDesc desc;
            desc.width = desc.height = side_;
            made = device_->createTextureWithData(desc, data, side_ * 4);
        }
    }
    return made;
}

std::shared_ptr<GpuTexture> ParticleTextures::find(const std::string& image) {
    auto found = textures_.find(image);
    if (found != textures_.end()) {
        return found->second;
    }
    std::shared_ptr<GpuTexture> made = loadFile(image);
    if (made) {
        ++filesLoaded_;
    } else {
        made = builtIn(image);
    }
    // A null result is stored too, so a name that failed is not tried again until clear. The key
    // is the name as given: "smoke" and "smoke.png" are separate entries, each loading the file.
    textures_.emplace(image, made);
    return made;
}

} // namespace ql
