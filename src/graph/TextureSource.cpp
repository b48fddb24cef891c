#include "graph/TextureSource.h"

#include "graph/FontPort.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Hash.h"
#include "core/MappedBuffer.h"
#include "graph/PackedColor.h"
#include "graph/ReflectedObject.h"
#include "reflection/FieldVisitor.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {

GraphPort* TexturePort::clone() const {
    auto* copy = new TexturePort(name_, direction_, binding_);
    copyBaseInto(*copy);
    return copy;
}

bool TexturePort::update() {
    if (isOutput()) {
        // A texture swapped without an announcement still counts as a change (once).
        if (binding_->get() != last_ && version_ == lastVersion_) ++version_;
        last_ = binding_->get();
        lastVersion_ = version_;
        return false;
    }
    if (!syncVersion()) return false;
    if (links_.empty()) {
        binding_->reset();
    } else {
        *binding_ = *static_cast<TexturePort*>(links_.front())->binding();
    }
    return true;
}

GraphPort* MultiTypePort::clone() const {
    auto* copy = new MultiTypePort(name_);
    copyBaseInto(*copy);
    copy->alternatives_ = alternatives_;
    copy->onConnect = onConnect;
    copy->onDisconnect = onDisconnect;
    copy->defaultKind_ = defaultKind_;
    copy->selected_ = defaultKind_;
    return copy;
}

void MultiTypePort::addAlternative(int32_t kind, void* member) { alternatives_.push_back(Alternative{kind, member}); }

bool MultiTypePort::accepts(int32_t kind) const {
    for (const Alternative& a : alternatives_) {
        if (a.kind == kind) return true;
    }
    return false;
}

bool MultiTypePort::canConnect(const GraphPort& other) const {
    return other.isOutput() && other.owner() != owner() && accepts(other.kind());
}

void MultiTypePort::connect(GraphPort& other) {
    GraphPort::connect(other);
    if (onConnect) onConnect(*this);
}

void MultiTypePort::disconnect() {
    GraphPort::disconnect();
    if (onDisconnect) onDisconnect(*this);
    if (links_.empty()) selected_ = defaultKind_;
}

bool MultiTypePort::update() {
    if (!syncVersion()) return false;
    if (links_.empty()) {
        selected_ = defaultKind_;
        for (const Alternative& a : alternatives_) {
            if (a.kind == kPortTexture) static_cast<std::shared_ptr<GpuTexture>*>(a.member)->reset();
            if (a.kind == kPortFont) *static_cast<FontRef*>(a.member) = FontRef();
        }
        return true;
    }
    GraphPort& out = *links_.front();
    for (const Alternative& a : alternatives_) {
        if (a.kind != out.kind()) continue;
        selected_ = a.kind;
        if (a.kind == kPortTexture) {
            *static_cast<std::shared_ptr<GpuTexture>*>(a.member) = *static_cast<TexturePort&>(out).binding();
        } else if (a.kind == kPortFont) {
            if (auto* fontOut = dynamic_cast<FontPort*>(&out)) *static_cast<FontRef*>(a.member) = *fontOut->binding();
        } else if (a.kind == kPortColor && out.publishedValue().tag() == PortValue::kColor) {
            *static_cast<uint32_t*>(a.member) = out.publishedValue().asColor();
        } else if (a.kind == kPortFloat && out.publishedValue().tag() == PortValue::kFloat) {
            *static_cast<float*>(a.member) = out.publishedValue().asFloat();
        }
        break;
    }
    return true;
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
    TextureDesc desc;
    desc.width = 1;
    desc.height = 1;
    desc.pixelFormat = PixelFormat::kRgba8;
    MappedBuffer data = MappedBuffer::createAnonymous(4);
    const uint8_t bytes[4] = {static_cast<uint8_t>(rgba), static_cast<uint8_t>(rgba >> 8),
                              static_cast<uint8_t>(rgba >> 16), static_cast<uint8_t>(rgba >> 24)};
    std::memcpy(data.data(), bytes, 4);
    return device->createTextureWithData(desc, data, 4);
}

TextureSource::~TextureSource() = default;

MultiTypePort* TextureSource::createPort(ReflectedObject& node, const char* name) {
    port = new MultiTypePort(name);
    port->addAlternative(kPortFont, &font);
    port->addAlternative(kPortTexture, &texture);
    node.addPort(port);
    return port;
}

std::shared_ptr<GpuTexture> TextureSource::getTexture(ql3dContext*) {
    if (isLinked()) return texture;
    if (port != nullptr && !port->links().empty() && port->selected() == kPortFont) return font.atlasTexture();
    return nullptr;
}

SamplerDesc TextureSource::getSamplerDescription(ql3dContext* device) {
    if (ownSampler) return samplerDesc;
    auto tex = getTexture(device);
    return tex ? tex->samplerDesc() : samplerDesc;
}

std::shared_ptr<SamplerState> TextureSource::getSampler(ql3dContext* device) {
    const SamplerDesc desc = getSamplerDescription(device);
    uint64_t h = kFnv1a64OffsetBasis;
    for (uint32_t v : {desc.minFilter, desc.magFilter, desc.addressS, desc.addressT, desc.addressR,
                       desc.compareFunction, desc.mipFilter, static_cast<uint32_t>(desc.flag)}) {
        h = fnv1a64AddInt(h, v);
    }
    if ((!sampler || h != samplerHash) && device != nullptr) {
        sampler = device->createSampler(desc);
        samplerHash = h;
    }
    return sampler;
}

void TextureSource::describe(FieldVisitor& visitor, const char* key) {
    if (!visitor.beginObject(key, nullptr)) return;
    ownSampler = visitor.beginOptionalObject("sampler", ownSampler);
    if (ownSampler) {
        samplerDesc.addressS = static_cast<uint32_t>(visitor.visitInt(static_cast<int32_t>(samplerDesc.addressS), "addressU", 0));
        samplerDesc.addressT = static_cast<uint32_t>(visitor.visitInt(static_cast<int32_t>(samplerDesc.addressT), "addressV", 0));
        samplerDesc.minFilter = static_cast<uint32_t>(visitor.visitInt(static_cast<int32_t>(samplerDesc.minFilter), "minFilter", 0));
        samplerDesc.magFilter = static_cast<uint32_t>(visitor.visitInt(static_cast<int32_t>(samplerDesc.magFilter), "magFilter", 0));
        // Only the codes the devices know (0..3 each).
        for (uint32_t* word : {&samplerDesc.addressS, &samplerDesc.addressT, &samplerDesc.minFilter, &samplerDesc.magFilter}) {
            *word = std::min<uint32_t>(*word, 3);
        }
        visitor.endObject();
    }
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
    return isLinked() ? TextureSource::getTexture(device) : defaultTexture;
}

MultiTypePort* ColorTextureSource::createPort(ReflectedObject& node, const char* name) {
    MultiTypePort* p = TextureSource::createPort(node, name);
    p->addAlternative(kPortColor, &colour);
    p->makeParameter();
    p->setDefaultAlternative(kPortColor);
    p->setInternal(true);
    return p;
}

std::shared_ptr<GpuTexture> ColorTextureSource::cachedTexture(ql3dContext* device, uint32_t rgba) {
    if (!cached_ || cachedColour_ != rgba) {
        cached_ = solidColorTexture(device, rgba);
        cachedColour_ = rgba;
    }
    return cached_;
}

std::shared_ptr<GpuTexture> ColorTextureSource::getTexture(ql3dContext* device) {
    if (port != nullptr && port->selected() != kPortColor) return TextureSource::getTexture(device);
    return cachedTexture(device, colour);
}

void ColorTextureSource::accept(FieldVisitor& visitor) {
    colour = static_cast<uint32_t>(visitor.visitInt64(colour, "colour", 0));
}

MultiTypePort* ScalarTextureSource::createPort(ReflectedObject& node, const char* name) {
    MultiTypePort* p = TextureSource::createPort(node, name);
    p->addAlternative(kPortColor, &colour);
    p->addAlternative(kPortFloat, &level);
    p->makeParameter();
    p->setDefaultAlternative(kPortFloat);
    p->setInternal(true);
    return p;
}

std::shared_ptr<GpuTexture> ScalarTextureSource::getTexture(ql3dContext* device) {
    // A linked texture (or font atlas) that exists wins; otherwise the colour or the grey level is shown,
    // also while a linked output has not made its texture yet.
    if (auto linked = TextureSource::getTexture(device)) return linked;
    uint32_t show = colour;
    if (port == nullptr || port->selected() != kPortColor) {
        const float l = std::clamp(level, 0.0f, 1.0f);
        show = packColor(l, l, l, l);
    }
    return cachedTexture(device, show);
}

void ScalarTextureSource::accept(FieldVisitor& visitor) { level = visitor.visitFloat(level, "level", 0.0f); }

} // namespace ql
