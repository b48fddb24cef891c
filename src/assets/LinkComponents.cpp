#include "assets/LinkComponents.h"

#include <cmath>
#include <mutex>

#include "assets/GraphAssets.h"
#include "assets/TextureFileAsset.h"
#include "graph/GraphAsset.h"
#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "graph/TextureSource.h"
#include "graph/ValueNodes.h"

namespace ql {

// --- TextureLinkComponent ---

TextureLinkComponent::TextureLinkComponent() : TextureLinkComponent(AssetDatabase::instance()) {}

TextureLinkComponent::TextureLinkComponent(AssetDatabase& database) : link(database) {
    textureOutput_ = addTextureOutput(*this, &texture, "texture");
}

void TextureLinkComponent::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    link.visitFields(visitor);
}

void TextureLinkComponent::validate() {
    ReflectedObject::validate();
    link.validate();
    setErrorIf(link.hasError(), nullptr);
}

void TextureLinkComponent::update() {
    const int before = link.generation();
    const bool changed = link.update();
    auto resource = std::dynamic_pointer_cast<TextureAssetResource>(link.texture());
    std::shared_ptr<GpuTexture> published = resource != nullptr ? resource->texture : nullptr;
    if (published != texture) {
        texture = std::move(published); // the output port sees the new object
    } else if (changed && texture != nullptr && link.generation() != before && textureOutput_ != nullptr) {
        textureOutput_->bumpVersion(); // new content in the same texture object
    }
}

void TextureLinkComponent::collectReferences(std::vector<void*>& out) {
    reference_.id = link.link().bytes;
    if (!reference_.isNull()) out.push_back(&reference_);
}

// --- AssetLinkComponent ---

AssetLinkComponent::AssetLinkComponent() : AssetLinkComponent(AssetDatabase::instance()) {}

AssetLinkComponent::AssetLinkComponent(AssetDatabase& database) : link(database) {
    addFloatInput(*this, &clock, "clock");
}

void AssetLinkComponent::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    link.visitFields(visitor);
}

void AssetLinkComponent::validate() {
    ReflectedObject::validate();
    link.validate();
    setErrorIf(link.hasError(), nullptr);
}

void AssetLinkComponent::evaluate() {
    const double now = std::isfinite(clock) ? static_cast<double>(clock) : 0.0;
    const double step = !started_ || now < lastClock_ ? 0.0 : now - lastClock_;
    lastClock_ = now;
    started_ = true;
    auto linked = link.target();
    if (linked == nullptr) {
        return;
    }
    link.update(static_cast<float>(step));
    ++updates;
}

void AssetLinkComponent::collectReferences(std::vector<void*>& out) {
    if (!link.link.isNull()) out.push_back(&link.link);
}

void registerLinkComponentTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (NodeTypeLibrary* library : {valueNodeLibrary().get(), PlainGraphAsset::libraries().at(0).get(),
                                         GpuGraphAsset::libraries().at(0).get()}) {
            library->add<TextureLinkComponent>();
            library->add<AssetLinkComponent>();
        }
    });
}

} // namespace ql
