#pragma once

// Texture links between graph nodes, and the texture inputs of image-producing nodes. A texture output
// publishes a texture and counts a new version whenever the texture or its content changes; a texture
// source is the member through which a node reads one texture input at draw time, with a fallback
// (a default texture, a colour or a grey level) while nothing is linked.

#include <cstdint>
#include <functional>
#include <memory>

#include "graph/FontRef.h"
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

// An input that takes a link from an output of any of its alternative kinds (texture, font, packed colour,
// float), each bound to a member of its node; the linked output's kind selects the alternative. Unlinked,
// the default alternative is selected (none: nothing is).
class MultiTypePort : public GraphPort {
public:
    MultiTypePort(std::string name) : GraphPort(std::move(name), kPortMulti, kInput) {}
    GraphPort* clone() const override;
    bool canConnect(const GraphPort& other) const override;
    bool update() override;
    // Both call the matching callback (when set) with the port after the link is made or broken.
    void connect(GraphPort& other) override;
    void disconnect() override;
    std::function<void(MultiTypePort&)> onConnect;
    std::function<void(MultiTypePort&)> onDisconnect;
    void addAlternative(int32_t kind, void* member);
    void setDefaultAlternative(int32_t kind) { defaultKind_ = kind; selected_ = links_.empty() ? kind : selected_; }
    // The kind of the selected alternative, -1 for none.
    int32_t selected() const { return selected_; }
    bool accepts(int32_t kind) const;

private:
    struct Alternative {
        int32_t kind;
        void* member;
    };
    std::vector<Alternative> alternatives_;
    int32_t defaultKind_ = -1;
    int32_t selected_ = -1;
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

    // Makes the multi-kind input (a font and a texture alternative) and adds it to node.
    virtual MultiTypePort* createPort(ReflectedObject& node, const char* name);
    // What to bind at draw time (may be null); device makes fallback textures.
    virtual std::shared_ptr<GpuTexture> getTexture(ql3dContext* device);
    virtual void accept(FieldVisitor&) {}
    // The node's own sampler description when set, else the texture's.
    SamplerDesc getSamplerDescription(ql3dContext* device);
    // Cached; made anew when the description changes.
    std::shared_ptr<SamplerState> getSampler(ql3dContext* device);
    void describe(FieldVisitor& visitor, const char* key);
    // Linked to a texture output.
    bool isLinked() const { return port != nullptr && !port->links().empty() && port->selected() == kPortTexture; }
    // Linked to an output of any kind the source takes.
    bool isAnyLinked() const { return port != nullptr && !port->links().empty(); }

    bool ownSampler = false;
    MultiTypePort* port = nullptr; // owned by the node
    std::shared_ptr<GpuTexture> texture;
    FontRef font; // linked to a font: the font's glyph atlas is the texture
    std::shared_ptr<SamplerState> sampler;
    SamplerDesc samplerDesc;
    uint64_t samplerHash = 0;
};

// Unlinked: a fixed default texture.
class DefaultTextureSource : public TextureSource {
public:
    using TextureSource::createPort;
    MultiTypePort* createPort(ReflectedObject& node, const char* name, std::shared_ptr<GpuTexture> fallback);
    std::shared_ptr<GpuTexture> getTexture(ql3dContext* device) override;
    std::shared_ptr<GpuTexture> defaultTexture;
};

// Unlinked or linked to a colour: a 1x1 texture of the packed colour.
class ColorTextureSource : public TextureSource {
public:
    MultiTypePort* createPort(ReflectedObject& node, const char* name) override;
    std::shared_ptr<GpuTexture> getTexture(ql3dContext* device) override;
    void accept(FieldVisitor& visitor) override;
    uint32_t colour = 0;

protected:
    std::shared_ptr<GpuTexture> cachedTexture(ql3dContext* device, uint32_t rgba);
    uint32_t cachedColour_ = 0;
    std::shared_ptr<GpuTexture> cached_;
};

// Unlinked or linked to a float: a 1x1 grey texture of the level clamped to [0, 1] (all four channels);
// linked to a colour: the texture of that colour.
class ScalarTextureSource : public ColorTextureSource {
public:
    MultiTypePort* createPort(ReflectedObject& node, const char* name) override;
    std::shared_ptr<GpuTexture> getTexture(ql3dContext* device) override;
    void accept(FieldVisitor& visitor) override;
    float level = 0.0f;
};

} // namespace ql
