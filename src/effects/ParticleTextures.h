#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Texture handles of particle images: each image name resolves once to a texture on the device and is kept
// until clear. With an image folder set and a texture file loader installed (TextureSlot), a name first
// resolves to the file "<folder>/<name>.png" (or "<folder>/<name>" when the name carries an extension),
// opened through the file system (openStream): a relative folder is one of the mounted content (e.g.
// "textures/particles"), a folder outside it a real folder; when there is no such file, or it does not
// load, the name falls back to a built-in shape drawn in code:
// a name holding "spark" or "star" gives the four-pointed star, "ring" the ring, any other the soft dot.
// Image names come from effect files, so only plain file names are looked up (see particleImageFileName).

namespace ql {

class GpuTexture;
class ql3dContext;

enum class ParticleShape : uint8_t { kDot, kStar, kRing };

// The built-in shape of an image name (letters compared without case).
ParticleShape particleShapeOf(const std::string& image);

// side x side premultiplied RGBA8 texels of the shape (white, alpha by coverage), rows top first; empty
// when side is outside 2..1024.
std::vector<uint8_t> particleShapeTexels(ParticleShape shape, uint32_t side);

// The file name of an image name: the name itself when it ends in ".png" or ".ktx", else the name with
// ".png" added; empty (no file looked up) unless the name is 1..64 letters, digits, '_', '-' and '.',
// starts with a letter or digit and holds no "..".
std::string particleImageFileName(const std::string& image);

class ParticleTextures {
public:
    explicit ParticleTextures(std::shared_ptr<ql3dContext> device, uint32_t side = 32, std::string imageFolder = {})
        : device_(std::move(device)), side_(side), imageFolder_(std::move(imageFolder)) {}
    // The texture of an image name (made on first request); null when the device cannot make it.
    std::shared_ptr<GpuTexture> find(const std::string& image);
    // Lets go of every texture (before the device shuts down).
    void clear() {
        textures_.clear();
        byShape_.clear();
    }
    size_t size() const { return textures_.size(); }
    // Names that resolved to an image file (rather than a built-in shape).
    size_t filesLoaded() const { return filesLoaded_; }

private:
    std::shared_ptr<ql3dContext> device_;
    uint32_t side_;
    std::string imageFolder_;
    size_t filesLoaded_ = 0;
    std::map<ParticleShape, std::shared_ptr<GpuTexture>> byShape_;
    std::map<std::string, std::shared_ptr<GpuTexture>> textures_;

    std::shared_ptr<GpuTexture> loadFile(const std::string& image);
    std::shared_ptr<GpuTexture> builtIn(const std::string& image);
};

} // namespace ql
