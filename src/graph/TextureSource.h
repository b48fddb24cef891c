#pragma once

// Texture links between graph nodes, and the texture inputs of image-producing nodes. A texture output
// publishes a texture and counts a new version whenever the texture or its content changes; a texture
// source is the member through which a node reads one texture input at draw time, with a fallback
// (a default texture, a colour or a grey level) while nothing is linked.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "graph/FontRef.h"
#include "graph/GraphPort.h"
#include "render/device/RenderTypes.h"

namespace ql {

class FieldVisitor;
class FontPort;
class GpuTexture;
class SamplerState;
class ql3dContext;

class TexturePort : public GraphPort {
public:
    TexturePort(std::string name, int32_t direction, std::shared_ptr<GpuTexture>* binding)
        : GraphPort(std::move(name), kPortTexture, direction), binding_(binding), initial_(*binding) {}
    GraphPort* clone() const override;
    // Output: a new version when the bound texture object changed. Input: takes the linked output's
    // texture; unlinked, the texture the member held when the port was made (a parameter input leaves
    // the member to the node); true when the link or the output's version changed.
    bool update() override;
    // Announces new content in the same texture object.
    void bumpVersion() { ++version_; }
    std::shared_ptr<GpuTexture>* binding() const { return binding_; }

protected:
    void moveBinding(std::ptrdiff_t bytes) override { binding_ = movedBy(binding_, bytes); }

private:
    std::shared_ptr<GpuTexture>* binding_;
    std::shared_ptr<GpuTexture> initial_;
    const GpuTexture* last_ = nullptr;
    uint64_t lastVersion_ = 0;
};

// An input that takes a link from an output of any of its alternative kinds (texture, font, packed colour,
// float). Each alternative is an unnamed input port of its kind that the multi-kind port owns, bound to a
// member of the node; the linked output's kind selects the alternative, which is then fed by that output.
// Unlinked, the default alternative (when the node set one) updates as an unlinked input; without one an
// update does nothing.
class MultiTypePort : public GraphPort {
public:
    explicit MultiTypePort(std::string name) : GraphPort(std::move(name), kPortMulti, kInput) {}
    ~MultiTypePort() override;
    // A new multi-kind input of the same name (id 0, flags cleared) with both callbacks and a clone of every
    // alternative; no default or selected alternative.
    GraphPort* clone() const override;
    // False for the same direction or the same node; otherwise whether an alternative of other's kind exists.
    bool canConnect(const GraphPort& other) const override;
    // The selected alternative's update, else the default's; false with neither.
    bool update() override;
    // Selects the alternative of other's kind and feeds it from other, then calls onConnect.
    void connect(GraphPort& other) override;
    // Calls onDisconnect; the selected alternative loses its link, its active slot returns to its own (or
    // parameter) slot and it is no longer selected; the default is marked dirty. Members change only at
    // the next update.
    void disconnect() override;
    // Every alternative belongs to the node as well.
    void setOwner(ReflectedObject* owner) override;
    std::function<void(MultiTypePort&)> onConnect;
    std::function<void(MultiTypePort&)> onDisconnect;

    // One alternative per kind: an existing one of the kind stays (and is returned), so a member is never
    // bound twice.
    ColorPort* addAlternative(uint32_t* member);
    FloatPort* addAlternative(float* member);
    TexturePort* addAlternative(std::shared_ptr<GpuTexture>* member);
    FontPort* addAlternative(FontRef* member);
    // One of this port's alternatives (null: none).
    void setDefaultAlternative(GraphPort* alternative);
    GraphPort* defaultAlternative() const { return default_; }
    GraphPort* selectedAlternative() const { return selected_; }
    GraphPort* alternative(int32_t kind) const;
    bool accepts(int32_t kind) const { return alternative(kind) != nullptr; }
    // The kind of the alternative that updates: the selected one, else the default; -1 for neither.
    int32_t selected() const {
        const GraphPort* inUse = selected_ != nullptr ? selected_ : default_;
        return inUse != nullptr ? inUse->kind() : -1;
    }

private:
    template <typename P>
    P* file(std::unique_ptr<P> port);

    GraphPort* default_ = nullptr;
    GraphPort* selected_ = nullptr;
    // Ascending by kind; owned.
    std::map<int32_t, std::unique_ptr<GraphPort>> alternatives_;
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
    // Linked to an output that gives an image: a texture, or a font (its glyph atlas).
    bool isImageLinked() const {
        return isAnyLinked() && (port->selected() == kPortTexture || port->selected() == kPortFont);
    }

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
