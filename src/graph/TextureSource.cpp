/*
 * Carries textures along graph links and gives image nodes something to bind at draw time. A
 * texture output tracks changes by version, and an input copies the linked output's texture into
 * the node member it is bound to when that version moves on. A multi-kind input holds one
 * alternative port per kind, and the kind of the linked output selects which of them is fed. The
 * texture sources sit on top: each creates such a port over its own members, and later reads port
 * and members together to choose between linked content and its fallback. Member values are
 * therefore current only after the port's update has run.
 */
#include "graph/TextureSource.h"

#include "graph/FontPort.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "core/Hash.h"
#include "core/MappedBuffer.h"
#include "graph/PackedColor.h"
#include "graph/ReflectedObject.h"
#include "reflection/FieldVisitor.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {

// The copy is bound to the same member as the original, since only the pointer is passed on.
GraphPort* TexturePort::clone() const {
    auto* copy = new TexturePort(name_, direction_, binding_);
    copyBaseInto(*copy);
    // The constructor took the member's present value, which may have come from a link; the
    // unlinked value has to be the one the original started with.
    copy->initial_ = initial_;
    return copy;
}

bool TexturePort::update() {
    // With version_ and lastVersion_ both 3, a swapped texture gives version 4. If bumpVersion had
    // already made it 4, it stays 4, so one change is not counted twice.
    if (isOutput()) {
        // A texture swapped without an announcement still counts as a change (once).
        if (binding_->get() != last_ && version_ == lastVersion_) ++version_;
        // Kept as a raw address for comparison only; it neither holds the texture alive nor is
        // dereferenced.
        last_ = binding_->get();
        lastVersion_ = version_;
        return false;
    }
    if (!syncVersion()) return false;
    if (links_.empty()) {
        // A parameter input leaves the member alone here, so a value the node set itself survives
        // an unlinked update.
        if (!parameter_) *binding_ = initial_;
    } else {
        *binding_ = *static_cast<TexturePort*>(links_.front())->binding();
    }
    return true;
}

MultiTypePort::~MultiTypePort() = default;

GraphPort* MultiTypePort::clone() const {
    auto* copy = new MultiTypePort(name_);
    copy->onConnect = onConnect;
    copy->onDisconnect = onDisconnect;
    // Alternatives are cloned one by one, but default_ and selected_ stay null in the copy: the
    // original's pointers refer to ports the copy does not own.
    for (const auto& [kind, port] : alternatives_) {
        std::unique_ptr<GraphPort> alternative(port->clone());
        alternative->setOwner(copy->owner_);
        copy->alternatives_.emplace(kind, std::move(alternative));
    }
    return copy;
}

// Files a port under its kind. If the kind is taken, the new port is destroyed and the existing
// one returned, or null when that one is not a P.
template <typename P>
P* MultiTypePort::file(std::unique_ptr<P> port) {
    port->setOwner(owner_);
    const int32_t kind = port->kind();
    auto [at, filed] = alternatives_.emplace(kind, std::move(port));
    return filed ? static_cast<P*>(at->second.get()) : dynamic_cast<P*>(at->second.get());
}

ColorPort* MultiTypePort::addAlternative(uint32_t* member) {
    return file(std::make_unique<ColorPort>(std::string(), kInput, member));
}

FloatPort* MultiTypePort::addAlternative(float* member) {
    return file(std::make_unique<FloatPort>(std::string(), kInput, member));
}

TexturePort* MultiTypePort::addAlternative(std::shared_ptr<GpuTexture>* member) {
    return file(std::make_unique<TexturePort>(std::string(), kInput, member));
}

FontPort* MultiTypePort::addAlternative(FontRef* member) {
    return file(std::make_unique<FontPort>(std::string(), kInput, member));
}

// Passing null or a port that is not among the alternatives clears any earlier default rather than
// keeping it.
void MultiTypePort::setDefaultAlternative(GraphPort* alternative) {
    // Only a port this one owns: a stray pointer would outlive its port.
    default_ = alternative != nullptr && this->alternative(alternative->kind()) == alternative ? alternative : nullptr;
}

GraphPort* MultiTypePort::alternative(int32_t kind) const {
    auto at = alternatives_.find(kind);
    return at != alternatives_.end() ? at->second.get() : nullptr;
}

// Two ports without an owner compare as belonging to the same node, so they are refused too.
bool MultiTypePort::canConnect(const GraphPort& other) const {
    if (other.direction() == direction_ || other.owner() == owner_) return false;
    return accepts(other.kind());
}

void MultiTypePort::connect(GraphPort& other) {
    GraphPort::connect(other);
    // When no alternative has the other port's kind, the selection stays as it was, yet onConnect
    // is still called.
    if (GraphPort* chosen = alternative(other.kind())) {
        // A second link replaces the first one's feed.
        if (selected_ != nullptr && selected_ != chosen) selected_->links_.clear();
        selected_ = chosen;
        chosen->links_.clear();
        chosen->active_ = &other.published_;
        // One version behind the output, so the alternative's first update sees a difference and
        // copies the value: an output at version 5 starts it at 4.
        chosen->version_ = other.version_ - 1;
        chosen->links_.push_back(&other);
    }
    if (onConnect) onConnect(*this);
}

void MultiTypePort::disconnect() {
    dirty_ = true;
    // Called before the selection is cleared, so the callback can still ask which kind was linked.
    if (onDisconnect) onDisconnect(*this);
    if (selected_ != nullptr) {
        GraphPort& released = *selected_;
        selected_ = nullptr;
        released.links_.clear();
        // The slot pointed into the other port since connect; it must return to this port's own
        // storage, as nothing else here keeps the other port alive.
        released.active_ = released.parameter_ ? &released.parameterValue_ : &released.own_;
    }
    // Forces the next update to restore the default's value even though no version has changed.
    if (default_ != nullptr) default_->markDirty();
}

bool MultiTypePort::update() {
    // The port's own version follows its link like any input's; the alternatives carry the values.
    syncVersion();
    // The result tells whether the node's member was refreshed, so it comes from the alternative
    // and not from syncVersion above.
    if (selected_ != nullptr) return selected_->update();
    if (default_ != nullptr) return default_->update();
    return false;
}

void MultiTypePort::setOwner(ReflectedObject* owner) {
    for (auto& [kind, port] : alternatives_) port->setOwner(owner);
    GraphPort::setOwner(owner);
}

TexturePort* addTextureInput(ReflectedObject& node, std::shared_ptr<GpuTexture>* member, const char* name) {
    auto* port = new TexturePort(name, GraphPort::kInput, member);
    node.addPort(port);
    return port;
}

TexturePort* addTextureOutput(ReflectedObject& node, std::shared_ptr<GpuTexture>* member, const char* name) {
    auto* port = new TexturePort(name, GraphPort::kOutput, member);
    node.addPort(port);
    return port;
}

std::shared_ptr<GpuTexture> solidColorTexture(ql3dContext* device, uint32_t rgba) {
    if (device == nullptr) return nullptr;
    // One texture per colour (and device) while anyone holds it: a process-wide map of weak references.
    static std::mutex mutex;
    static std::map<std::pair<const ql3dContext*, uint32_t>, std::weak_ptr<GpuTexture>> made;
    // Held through creation as well, so two threads asking for the same colour at once share one
    // texture.
    const std::lock_guard<std::mutex> lock(mutex);
    std::weak_ptr<GpuTexture>& entry = made[{device, rgba}];
    if (std::shared_ptr<GpuTexture> kept = entry.lock()) return kept;
    // Runs only on a miss. The current entry is expired or empty too, but must be skipped because
    // the reference to it is assigned below; erasing other map elements leaves that reference
    // valid.
    for (auto it = made.begin(); it != made.end();) { // forget the textures nobody holds any more
        it = it->second.expired() && &it->second != &entry ? made.erase(it) : std::next(it);
    }
    TextureDesc desc;
    desc.width = 1;
    desc.height = 1;
    desc.pixelFormat = PixelFormat::kRgba8;
    MappedBuffer data = MappedBuffer::createAnonymous(4);
    // Shifts fix the byte order whatever the host's: 0x80FF2010 is stored as 10 20 FF 80, red
    // first and alpha last.
    const uint8_t bytes[4] = {static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8),
                              static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 24)};
    std::memcpy(data.data(), bytes, 4);
    std::shared_ptr<GpuTexture> texture = device->createTextureWithData(desc, data, 4);
    entry = texture;
    return texture;
}

TextureSource::~TextureSource() = default;

// The alternatives keep the addresses of this source's members, so the source has to stay in place
// for as long as the port updates.
MultiTypePort* TextureSource::createPort(ReflectedObject& node, const char* name) {
    port = new MultiTypePort(name);
    port->addAlternative(&font);
    port->addAlternative(&texture);
    node.addPort(port);
    return port;
}

// A link to a texture output may still give null, when that output has no texture yet. The link is
// checked as well as the member, because the member keeps its last texture after a disconnect.
std::shared_ptr<GpuTexture> TextureSource::getTexture(ql3dContext*) {
    if (isLinked()) return texture;
    if (port != nullptr && !port->links().empty() && port->selected() == kPortFont) return font.atlasTexture();
    return nullptr;
}

SamplerDesc TextureSource::getSamplerDescription(ql3dContext* device) {
    if (ownSampler) return samplerDesc;
    // The virtual call lets a derived source's fallback texture supply the description, and may
    // create that texture.
    auto tex = getTexture(device);
    return tex ? tex->samplerDesc() : samplerDesc;
}

std::shared_ptr<SamplerState> TextureSource::getSampler(ql3dContext* device) {
    const SamplerDesc desc = getSamplerDescription(device);
    // The hash stands for the whole description; a field left out of this list could change
    // without a new sampler being made.
    uint64_t h = kFnv1a64OffsetBasis;
    for (uint32_t v : {desc.minFilter, desc.magFilter, desc.addressS, desc.addressT, desc.addressR,
                       desc.compareFunction, desc.mipFilter, static_cast<uint32_t>(desc.flag)}) {
        h = fnv1a64AddInt(h, v);
    }
    // Without a device the cached sampler is returned even if the description has changed, and it
    // is null if none was made.
    if ((!sampler || h != samplerHash) && device != nullptr) {
        sampler = device->createSampler(desc);
        samplerHash = h;
    }
    return sampler;
}

void TextureSource::describe(FieldVisitor& visitor, const char* key) {
    if (!visitor.beginObject(key, nullptr)) return;
    // The flag becomes what the visitor answers, and endObject is called only if the group was
    // opened. With no group, samplerDesc keeps its values but the texture's description is used.
    ownSampler = visitor.beginOptionalObject("sampler", ownSampler);
    if (ownSampler) {
        samplerDesc.addressS = static_cast<uint32_t>(visitor.visitInt(static_cast<int32_t>(samplerDesc.addressS), "addressU", 0));
        samplerDesc.addressT = static_cast<uint32_t>(visitor.visitInt(static_cast<int32_t>(samplerDesc.addressT), "addressV", 0));
        samplerDesc.minFilter = static_cast<uint32_t>(visitor.visitInt(static_cast<int32_t>(samplerDesc.minFilter), "minFilter", 0));
        samplerDesc.magFilter = static_cast<uint32_t>(visitor.visitInt(static_cast<int32_t>(samplerDesc.magFilter), "magFilter", 0));
        visitor.endObject();
    }
    // Derived classes add their fallback value inside the same group, next to the sampler.
    accept(visitor);
    visitor.endObject();
}

MultiTypePort* DefaultTextureSource::createPort(ReflectedObject& node, const char* name,
                                                std::shared_ptr<GpuTexture> fallback) {
    defaultTexture = std::move(fallback);
    MultiTypePort* p = TextureSource::createPort(node, name);
    p->setInternal(true);
    return p;
}

std::shared_ptr<GpuTexture> DefaultTextureSource::getTexture(ql3dContext* device) {
    // Linked to any output it takes (a texture or a font), the link decides, also while it gives nothing.
    return port != nullptr && port->selectedAlternative() != nullptr ? TextureSource::getTexture(device)
                                                                      : defaultTexture;
}

MultiTypePort* ColorTextureSource::createPort(ReflectedObject& node, const char* name) {
    MultiTypePort* p = TextureSource::createPort(node, name);
    ColorPort* colourAlternative = p->addAlternative(&colour);
    colourAlternative->makeParameter();
    p->makeParameter();
    // Makes selected() answer kPortColor while unlinked, which getTexture relies on to show the
    // colour. The alternative must already be filed, or it would be refused as default.
    p->setDefaultAlternative(colourAlternative);
    p->setInternal(true);
    return p;
}

std::shared_ptr<GpuTexture> ColorTextureSource::cachedTexture(ql3dContext* device, uint32_t rgba) {
    // The null test matters for colour 0, which equals the initial cachedColour_, and it also
    // repeats the attempt after a call that gave no texture. The strong reference held here keeps
    // the shared map entry alive.
    if (!cached_ || cachedColour_ != rgba) {
        cached_ = solidColorTexture(device, rgba);
        cachedColour_ = rgba;
    }
    return cached_;
}

std::shared_ptr<GpuTexture> ColorTextureSource::getTexture(ql3dContext* device) {
    // Linked to a texture or font, the link's result is final, even null; the colour does not step
    // in.
    if (port != nullptr && port->selected() != kPortColor) return TextureSource::getTexture(device);
    return cachedTexture(device, colour);
}

void ColorTextureSource::accept(FieldVisitor& visitor) {
    // The colour as a group of four channels; a document that holds it as one integer (the earlier form)
    // is still read.
    if (visitor.beginObject("colour", nullptr)) {
        visitColor(visitor, colour);
        visitor.endObject();
    } else {
        // Read as 64 bits because a packed colour can exceed the signed 32-bit range: opaque white
        // is 4294967295.
        colour = static_cast<uint32_t>(visitor.visitInt64(colour, "colour", 0));
    }
}

MultiTypePort* ScalarTextureSource::createPort(ReflectedObject& node, const char* name) {
    // Calls the base version directly, passing over ColorTextureSource's, so that the level and
    // not the colour becomes the default alternative.
    MultiTypePort* p = TextureSource::createPort(node, name);
    p->addAlternative(&colour);
    FloatPort* levelAlternative = p->addAlternative(&level);
    levelAlternative->makeParameter();
    p->makeParameter();
    p->setDefaultAlternative(levelAlternative);
    p->setInternal(true);
    return p;
}

std::shared_ptr<GpuTexture> ScalarTextureSource::getTexture(ql3dContext* device) {
    // A linked texture (or font atlas) that exists wins; otherwise the colour or the grey level is shown,
    // also while a linked output has not made its texture yet.
    if (auto linked = TextureSource::getTexture(device)) return linked;
    uint32_t show = colour;
    if (port == nullptr || port->selected() != kPortColor) {
        // A level of 1.7 shows as 1 and -0.2 as 0. Alpha follows the level too, so level 0 is
        // fully transparent black.
        const float l = std::clamp(level, 0.0f, 1.0f);
        show = packColor(l, l, l, l);
    }
    return cachedTexture(device, show);
}

// Replaces the inherited version, so the colour is not visited; it is shown only while a colour
// output is linked and supplies it.
void ScalarTextureSource::accept(FieldVisitor& visitor) { level = visitor.visitFloat(level, "level", 0.0f); }

} // namespace ql
