/*
 * Runs three graph nodes that look their asset up again on each pass and feed the result into the
 * graph. The constructors bind ports to the addresses of public fields, so data enters and leaves
 * through those fields. A texture port's version is raised by hand where the pixels may differ
 * while the texture object stays the same. The two time-driven nodes remember the last time seen
 * and a started_ flag; restart clears the flag, so the next pass measures no step.
 */
#include "assets/LinkComponents.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "assets/ClipExportTable.h"
#include "assets/GraphAssets.h"
#include "render/BatchRenderer.h"
#include "render/ClipContent.h"
#include "render/SnapshotTarget.h"
#include "render/device/ql3dContext.h"
#include "render/device/GpuResource.h"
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
    // Read before link.update, which may change it: a different value afterwards, with the same
    // texture object, means the content was replaced in place and the port has to be told.
    const int before = link.generation();
    const bool changed = link.update();
    auto resource = std::dynamic_pointer_cast<TextureAssetResource>(link.texture());
    std::shared_ptr<GpuTexture> published = resource != nullptr ? resource->texture : nullptr;
    if (!link.isValid()) {
        // An unresolved link publishes nothing and tells its followers so on every update.
        texture.reset();
        if (textureOutput_ != nullptr) textureOutput_->bumpVersion();
    } else if (published != texture) {
        texture = std::move(published); // the output port sees the new object
    } else if (changed && texture != nullptr && link.generation() != before && textureOutput_ != nullptr) {
        textureOutput_->bumpVersion(); // new content in the same texture object
    }
}

void TextureLinkComponent::collectReferences(std::vector<void*>& out) {
    // The id is copied from the link on each call, so the entry handed out is current. Its address
    // lies inside this node and is good only while the node lives.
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
    // Clock values 2.0, 2.5, 1.0, 1.25 give steps 0, 0.5, 0, 0.25: the first pass has nothing to
    // measure from, and a clock that went back only sets a new starting point.
    const double step = !started_ || now < lastClock_ ? 0.0 : now - lastClock_;
    // Stored before the target is checked, so time that passes while the link is unresolved is
    // dropped and does not arrive as one large step once a target appears.
    lastClock_ = now;
    started_ = true;
    auto linked = link.target();
    if (linked == nullptr) {
        return;
    }
    // Also called with a step of 0, so the target is still applied on passes where the clock stood
    // still.
    link.update(static_cast<float>(step));
    ++updates;
}

void AssetLinkComponent::collectReferences(std::vector<void*>& out) {
    if (!link.link.isNull()) out.push_back(&link.link);
}

// --- ClipTextureComponent ---

ClipTextureComponent::ClipTextureComponent() : ClipTextureComponent(AssetDatabase::instance()) {}

ClipTextureComponent::ClipTextureComponent(AssetDatabase& database) : database_(database.handle()) {
    clipRef.allowedTypes = {static_cast<int32_t>(assetkinds::clipExport().nameHash)};
    addFloatInput(*this, &time, "time");
    textureOutput_ = addTextureOutput(*this, &texture, "texture");
}

// Defined here, where SnapshotTarget is a complete type; the header only declares it, and the
// unique_ptr member needs the full type to delete it.
ClipTextureComponent::~ClipTextureComponent() = default;

void ClipTextureComponent::accept(FieldVisitor& visitor) {
    ReflectedObject::accept(visitor);
    visitor.visitAssetIdRef(clipRef, "clip");
    size = visitor.visitInt(size, "size", 256);
}

AssetNode* ClipTextureComponent::clipNode() const {
    // The handle is checked on each call because the database can go away before this node does.
    if (clipRef.isNull() || *database_ == nullptr) return nullptr;
    AssetId id;
    id.bytes = clipRef.id;
    return (*database_)->findById(id);
}

bool ClipTextureComponent::isValid() const {
    const AssetNode* node = clipNode();
    return node != nullptr && node->object() != nullptr;
}

void ClipTextureComponent::validate() {
    ReflectedObject::validate();
    setErrorIf(!isValid(), nullptr);
}

void ClipTextureComponent::update() {
    AssetNode* node = clipNode();
    const std::shared_ptr<AssetObject> object = node != nullptr ? node->object() : nullptr;
    // Only a clip export is used; anything else counts as an unresolved reference.
    auto* clip = object != nullptr && object->kind().isKindOf(assetkinds::clipExport())
                     ? dynamic_cast<ClipExportAsset*>(object.get())
                     : nullptr;
    if (clip == nullptr) {
        // Only the texture is let go. The content, the image and clipFileName stay, so a reference
        // that resolves again to the same clip file carries on without a new instance.
        texture.reset();
        return;
    }
    // Limits the local value and leaves the field alone: a size of 0 draws at 1 pixel, 5000 at
    // 4096.
    const int side = std::clamp(size, 1, 4096);
    if (forceReload || clip->clipFileName != clipFileName) {
        clipFileName = clip->clipFileName;
        exportName = clip->exportName;
        content_ = clip->instantiate();
        // Dropping the image makes the code below build a new one for the new content, and
        // clearing started_ keeps the time step from spanning two different clips.
        image_.reset();
        started_ = false;
        forceReload = false;
    }
    const double now = std::isfinite(time) ? static_cast<double>(time) : 0.0;
    if (!started_) {
        lastTime_ = now;
        started_ = true;
        dirty_ = true;
    }
    // Serves only as a sign that time moved, in either direction; the amount is not passed to the
    // content.
    const double dt = now - lastTime_;
    lastTime_ = now;
    if (content_ != nullptr && currentDevice() != nullptr) {
        if (!image_ || image_->width() != side) {
            // The only place where like is read, so a changed like takes effect when the image is
            // next rebuilt, after a new side length or a reload.
            image_ = std::make_unique<SnapshotTarget>(currentDevice(), side, side, like);
            dirty_ = true;
        }
        if (image_->valid() && (dt != 0.0 || dirty_)) {
            const std::array<float, 2> box = content_->size();
            // Each axis is scaled on its own to fill the square. With side 256, content of 512 by
            // 128 gets sx 0.5 and sy 2. An empty or non-finite extent falls back to a scale of 1.
            const float sx = box[0] > 0.0f && std::isfinite(box[0]) ? static_cast<float>(side) / box[0] : 1.0f;
            const float sy = box[1] > 0.0f && std::isfinite(box[1]) ? static_cast<float>(side) / box[1] : 1.0f;
            if (image_->render([&](BatchRenderer& r) { content_->draw(r, sx, sy); })) {
                ++renders_;
                // Cleared only after a successful draw, so new content whose first draw failed is
                // tried again on the next pass even if time stands still.
                dirty_ = false;
            }
        }
    }
    texture = image_ != nullptr ? image_->texture() : nullptr;
    if (texture != nullptr && textureOutput_ != nullptr) textureOutput_->bumpVersion();
}

void ClipTextureComponent::collectReferences(std::vector<void*>& out) {
    if (!clipRef.isNull()) out.push_back(&clipRef);
}

void registerLinkComponentTypes() {
    // Repeated calls do nothing, so each of the three libraries gets the classes once.
    static std::once_flag once;
    std::call_once(once, [] {
        for (NodeTypeLibrary* library : {valueNodeLibrary().get(), PlainGraphAsset::libraries().at(0).get(),
                                         GpuGraphAsset::libraries().at(0).get()}) {
            library->add<TextureLinkComponent>();
            library->add<AssetLinkComponent>();
            library->add<ClipTextureComponent>();
        }
    });
}

} // namespace ql
