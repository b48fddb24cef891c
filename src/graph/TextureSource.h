#pragma once

// Texture links between graph nodes, and the texture inputs of image-producing nodes. A texture output
// publishes a texture and counts a new version whenever the texture or its content changes; a texture
// source is the member through which a node reads one texture input at draw time, with a fallback
// (a default texture, a colour or a grey level) while nothing is linked.

#include <cstdint>
#include <memory>

#include "graph/GraphPort.h"
#include "render/device/RenderTypes.h"

namespace ql {

class FieldVisitor;
class GpuTexture;
class SamplerState;
class ql3dContext;

class TexturePort : public GraphPort {
public:
    TexturePort(std::string name, int32_t direction, std::shared_ptr<GpuTexture>* binding)
        : GraphPort(std::move(name), kPortTexture, direction), binding_(binding) {}
    GraphPort* clone() const override;
    // Output: a new version when the bound texture object changed. Input: takes the linked output's
    // texture (none when unlinked); true when the link or the output's version changed.
    bool update() override;
    // Announces new content in the same texture object.
    void bumpVersion() { ++version_; }
    std::shared_ptr<GpuTexture>* binding() const { return binding_; }

private:
    std::shared_ptr<GpuTexture>* binding_;
    const GpuTexture* last_ = nullptr;
    uint64_t lastVersion_ = 0;
};

TexturePort* addTextureInput(ReflectedObject& node, std::shared_ptr<GpuTexture>* member, const char* name);
TexturePort* addTextureOutput(ReflectedObject& node, std::shared_ptr<GpuTexture>* member, const char* name);

// A 1x1 texture of one packed RGBA8 colour (red in the low byte); null without a device.
std::shared_ptr<GpuTexture> solidColorTexture(ql3dContext* device, uint32_t rgba);

class TextureSource {
public:
    TextureSource() { samplerDesc.flag = 1; }
    virtual ~TextureSource();
    TextureSource(const TextureSource&) = delete;
    TextureSource& operator=(const TextureSource&) = delete;

    // Makes the texture input and adds it to node.
    virtual TexturePort* createPort(ReflectedObject& node, const char* name);
    // What to bind at draw time (may be null); device makes fallback textures.
    virtual std::shared_ptr<GpuTexture> getTexture(ql3dContext* device);
    virtual void accept(FieldVisitor&) {}
    // The node's own sampler description when set, else the texture's.
    SamplerDesc getSamplerDescription(ql3dContext* device);
    // Cached; made anew when the description changes.
    std::shared_ptr<SamplerState> getSampler(ql3dContext* device);
    void describe(FieldVisitor& visitor, const char* key);
    bool isLinked() const { return port != nullptr && !port->links().empty(); }

    bool ownSampler = false;
    TexturePort* port = nullptr; // owned by the node
    std::shared_ptr<GpuTexture> texture;
    std::shared_ptr<SamplerState> sampler;
    SamplerDesc samplerDesc;
    uint64_t samplerHash = 0;
};

// Unlinked: a fixed default texture.
class DefaultTextureSource : public TextureSource {
public:
    using TextureSource::createPort;
    TexturePort* createPort(ReflectedObject& node, const char* name, std::shared_ptr<GpuTexture> fallback);
    std::shared_ptr<GpuTexture> getTexture(ql3dContext* device) override;
    std::shared_ptr<GpuTexture> defaultTexture;
};

// Unlinked: a 1x1 texture of a packed colour parameter.
class ColorTextureSource : public TextureSource {
public:
    TexturePort* createPort(ReflectedObject& node, const char* name) override;
    std::shared_ptr<GpuTexture> getTexture(ql3dContext* device) override;
    void accept(FieldVisitor& visitor) override;
    uint32_t colour = 0;
    ColorPort* colourPort = nullptr;
    // The texture input or the colour input is linked.
    bool isAnyLinked() const { return isLinked() || (colourPort != nullptr && !colourPort->links().empty()); }

protected:
    std::shared_ptr<GpuTexture> cachedTexture(ql3dContext* device, uint32_t rgba);
    uint32_t cachedColour_ = 0;
    std::shared_ptr<GpuTexture> cached_;
};

// Unlinked: a 1x1 grey texture of a level in [0, 1] (all four channels), or of a linked colour.
class ScalarTextureSource : public ColorTextureSource {
public:
    TexturePort* createPort(ReflectedObject& node, const char* name) override;
    std::shared_ptr<GpuTexture> getTexture(ql3dContext* device) override;
    void accept(FieldVisitor& visitor) override;
    float level = 0.0f;
};

} // namespace ql
