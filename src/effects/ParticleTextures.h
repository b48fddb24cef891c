#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Texture handles of particle images: each image name resolves once to a texture on the device and is kept
// until clear. No image files ship with the effect library yet, so names resolve to built-in shapes drawn in
// code: a name holding "spark" or "star" gives the four-pointed star, "ring" the ring, any other the soft dot.

namespace ql {

class GpuTexture;
class ql3dContext;

enum class ParticleShape : uint8_t { kDot, kStar, kRing };

// The built-in shape of an image name (letters compared without case).
ParticleShape particleShapeOf(const std::string& image);

// side x side premultiplied RGBA8 texels of the shape (white, alpha by coverage), rows top first; empty
// when side is outside 2..1024.
std::vector<uint8_t> particleShapeTexels(ParticleShape shape, uint32_t side);

class ParticleTextures {
public:
    explicit ParticleTextures(std::shared_ptr<ql3dContext> device, uint32_t side = 32)
        : device_(std::move(device)), side_(side) {}
    // The texture of an image name (made on first request); null when the device cannot make it.
    std::shared_ptr<GpuTexture> find(const std::string& image);
    // Lets go of every texture (before the device shuts down).
    void clear() {
        textures_.clear();
        byShape_.clear();
    }
    size_t size() const { return textures_.size(); }

private:
    std::shared_ptr<ql3dContext> device_;
    uint32_t side_;
    std::map<ParticleShape, std::shared_ptr<GpuTexture>> byShape_;
    std::map<std::string, std::shared_ptr<GpuTexture>> textures_;
};

} // namespace ql
