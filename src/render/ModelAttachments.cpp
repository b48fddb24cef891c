/*
 * Implements attachments that are identified by hashed kind names and held in a holder's list.
 * Lookups walk that list in order, so the earliest match wins and later duplicates stay hidden
 * behind it. Copying a holder clones each attachment through its constructor, which sets the kind
 * hash and the new owner, and then carries over the remaining fields. Model bounds build on the
 * same lookup: each part's mesh is searched for its box, which is then placed and merged.
 */
#include "render/ModelAttachments.h"

#include <algorithm>

#include "core/Hash.h"
#include "core/Vector3.h"

namespace ql {

// A null name hashes like an empty one.
uint64_t attachmentKindHash(const char* name) {
    uint64_t hash = 0;
    fnv1a64OfCString(&hash, name != nullptr ? name : "");
    return hash;
}

bool ModelAttachment::isKind(uint64_t hash) const {
    return hash == attachmentKindHash(kindName()) || hash == attachmentKindHash(baseKindName());
}

std::unique_ptr<ModelAttachment> BoundsAttachment::clone(AttachmentHolder* holder) const {
    auto copy = std::make_unique<BoundsAttachment>(holder);
    // The constructor starts with an empty box and key 0, so both are copied afterwards.
    copy->box = box;
    copy->key = key;
    return copy;
}

std::unique_ptr<ModelAttachment> FlagAttachment::clone(AttachmentHolder* holder) const {
    auto copy = std::make_unique<FlagAttachment>(holder, flag);
    copy->key = key;
    return copy;
}

std::unique_ptr<ModelAttachment> MarkerAttachment::clone(AttachmentHolder* holder) const {
    auto copy = std::make_unique<MarkerAttachment>(holder, flag);
    copy->key = key;
    return copy;
}

StreamAttachment::StreamAttachment(AttachmentHolder* holder, uint64_t streamKey, int32_t streamSlot, Values streamValues,
                                   std::shared_ptr<const std::vector<uint8_t>> bytes)
    : slot(streamSlot), values(std::move(streamValues)), view(std::move(bytes)) {
    // kindName is virtual, so this call belongs in the body of the final class's constructor;
    // during the base class's constructor the override would not be reachable yet.
    initialise(holder, streamKey);
}

StreamAttachment::StreamAttachment(AttachmentHolder* holder, uint64_t streamKey, int32_t streamSlot,
                                   std::shared_ptr<GpuBuffer> buffer, uint64_t lastValue)
    : slot(streamSlot), gpuBuffer(std::move(buffer)), last(lastValue) {
    initialise(holder, streamKey);
}

std::unique_ptr<ModelAttachment> StreamAttachment::clone(AttachmentHolder* holder) const {
    // The clone shares the byte block and the GPU buffer with the source but gets its own copy of
    // the values. Setting the buffer and last value afterwards lets this one path reproduce
    // streams made by either constructor.
    auto copy = std::make_unique<StreamAttachment>(holder, key, slot, values, view);
    copy->gpuBuffer = gpuBuffer;
    copy->last = last;
    return copy;
}

void AttachmentHolder::copyFrom(const AttachmentHolder& other) {
    // Clones go behind whatever this list already holds. The other holder must not be this one,
    // since appending to the list being walked would invalidate the loop.
    for (const auto& a : other.attachments_) attachments_.push_back(a->clone(this));
}

BoundsAttachment* addBounds(AttachmentHolder& holder) { return holder.append(std::make_unique<BoundsAttachment>(&holder)); }

FlagAttachment* addFlag(AttachmentHolder& model) { return model.append(std::make_unique<FlagAttachment>(&model, 1)); }

StreamAttachment* addStream(AttachmentHolder& mesh, uint64_t key, int32_t slot, StreamAttachment::Values values,
                            std::shared_ptr<const std::vector<uint8_t>> bytes) {
    return mesh.append(std::make_unique<StreamAttachment>(&mesh, key, slot, std::move(values), std::move(bytes)));
}

ModelAttachment* findKind(const AttachmentHolder& holder, uint64_t kindHash) {
    for (const auto& a : holder.attachments())
        if (a->isKind(kindHash)) return a.get();
    return nullptr;
}

StreamAttachment* findStream(const AttachmentHolder& mesh, uint64_t key, int32_t slot) {
    const uint64_t streamKind = attachmentKindHash(StreamAttachment::kKind);
    for (const auto& a : mesh.attachments()) {
        // The exact kind hash is what makes the downcast below valid; the base kind would not do,
        // as markers share it.
        if (a->kindHash != streamKind || a->key != key) continue;
        auto* stream = static_cast<StreamAttachment*>(a.get());
        if (stream->slot == slot) return stream;
    }
    return nullptr;
}

BoundsAttachment* addModelBounds(AttachmentHolder& model, const std::vector<AttachmentPart>& parts) {
    // Appended before the parts are looked at, so a model without usable parts still gets an
    // attachment, with an empty box.
    BoundsAttachment* bounds = addBounds(model);
    const uint64_t boundsKind = attachmentKindHash(BoundsAttachment::kKind);
    for (const AttachmentPart& part : parts) {
        if (part.mesh == nullptr) continue;
        const auto* mesh = static_cast<const BoundsAttachment*>(findKind(*part.mesh, boundsKind));
        // findKind also accepts a match on the base kind, so the exact kind is checked before the
        // box is read. An empty box must be skipped: its inverted limits of about 3.4e38 would
        // turn into corners that stretch the result over nearly everything.
        if (mesh == nullptr || mesh->kindHash != boundsKind || mesh->box.isEmpty()) continue;
        // The eight corners of the mesh's box through the part's matrix.
        Box3 placed{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
        // Each bit of c picks one axis: c = 5 has bits 1 and 4 set, giving maxX, minY, maxZ. All
        // eight are needed because a rotation can make any corner the outermost.
        for (int c = 0; c < 8; ++c) {
            const Vector3 corner{(c & 1) != 0 ? mesh->box.maxX : mesh->box.minX, (c & 2) != 0 ? mesh->box.maxY : mesh->box.minY,
                                 (c & 4) != 0 ? mesh->box.maxZ : mesh->box.minZ};
            const Vector3 p = part.matrix.transformPoint(corner);
            placed.minX = std::min(placed.minX, p.x);
            placed.minY = std::min(placed.minY, p.y);
            placed.minZ = std::min(placed.minZ, p.z);
            placed.maxX = std::max(placed.maxX, p.x);
            placed.maxY = std::max(placed.maxY, p.y);
            placed.maxZ = std::max(placed.maxZ, p.z);
        }
        bounds->box.merge(placed);
    }
    return bounds;
}

} // namespace ql
