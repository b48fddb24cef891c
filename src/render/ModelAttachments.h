#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "core/Matrix4.h"

// Typed extra data on a loaded model, its meshes or other holders: small polymorphic attachments in an
// owned list, found by the hash of a kind name. Every kind answers to its own name's hash and to its base
// kind's. The model's bounds are merged from its meshes' bounds attachments through its part matrices.

namespace ql {

class GpuBuffer;
class AttachmentHolder;

// The FNV-1a 64 hash of a kind name (its terminator not hashed).
uint64_t attachmentKindHash(const char* name);

class ModelAttachment {
public:
    virtual ~ModelAttachment() = default;
    // True for the hash of the class's own kind name or of its base kind's name.
    virtual bool isKind(uint64_t kindHash) const;
    virtual std::unique_ptr<ModelAttachment> clone(AttachmentHolder* owner) const = 0;
    virtual const char* kindName() const = 0;
    virtual const char* baseKindName() const = 0;

    uint64_t kindHash = 0;
    uint64_t key = 0;
    AttachmentHolder* owner = nullptr;

protected:
    void initialise(AttachmentHolder* holder, uint64_t attachmentKey) {
        kindHash = attachmentKindHash(kindName());
        key = attachmentKey;
        owner = holder;
    }
};

// Minimum above maximum while empty: a holder without bounds.
class BoundsAttachment final : public ModelAttachment {
public:
    static constexpr const char* kKind = "bounds";
    explicit BoundsAttachment(AttachmentHolder* holder) { initialise(holder, 0); }
    std::unique_ptr<ModelAttachment> clone(AttachmentHolder* owner) const override;
    const char* kindName() const override { return kKind; }
    const char* baseKindName() const override { return "extent"; }
    Box3 box{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
};

class FlagAttachment final : public ModelAttachment {
public:
    static constexpr const char* kKind = "flag";
    FlagAttachment(AttachmentHolder* holder, uint8_t value) : flag(value) { initialise(holder, 0); }
    std::unique_ptr<ModelAttachment> clone(AttachmentHolder* owner) const override;
    const char* kindName() const override { return kKind; }
    const char* baseKindName() const override { return "setting"; }
    uint8_t flag;
};

// The marker and stream kinds share one base kind.
constexpr const char* kTaggedDataKind = "tagged data";

class MarkerAttachment final : public ModelAttachment {
public:
    static constexpr const char* kKind = "marker";
    MarkerAttachment(AttachmentHolder* holder, uint8_t value) : flag(value) { initialise(holder, 0); }
    std::unique_ptr<ModelAttachment> clone(AttachmentHolder* owner) const override;
    const char* kindName() const override { return kKind; }
    const char* baseKindName() const override { return kTaggedDataKind; }
    uint8_t flag;
};

// A mesh's vertex stream: its slot, its values, its bytes (shared) or a GPU buffer holding them.
class StreamAttachment final : public ModelAttachment {
public:
    static constexpr const char* kKind = "stream";
    struct Values {
        uint32_t firstWord = 0;
        std::vector<std::string> namedEntries;
        uint64_t value = 0;
        uint8_t extra[8] = {};
    };
    StreamAttachment(AttachmentHolder* holder, uint64_t streamKey, int32_t streamSlot, Values streamValues,
                     std::shared_ptr<const std::vector<uint8_t>> bytes);
    StreamAttachment(AttachmentHolder* holder, uint64_t streamKey, int32_t streamSlot,
                     std::shared_ptr<GpuBuffer> buffer, uint64_t lastValue);
    std::unique_ptr<ModelAttachment> clone(AttachmentHolder* owner) const override;
    const char* kindName() const override { return kKind; }
    const char* baseKindName() const override { return kTaggedDataKind; }

    int32_t slot = 0;
    Values values;
    std::shared_ptr<const std::vector<uint8_t>> view;
    std::shared_ptr<GpuBuffer> gpuBuffer;
    uint64_t last = 0;
};

// An owned list of attachments (a model, a mesh, another holder).
class AttachmentHolder {
public:
    AttachmentHolder() = default;
    AttachmentHolder(const AttachmentHolder&) = delete;
    AttachmentHolder& operator=(const AttachmentHolder&) = delete;
    template <typename T>
    T* append(std::unique_ptr<T> attachment) {
        T* raw = attachment.get();
        attachments_.push_back(std::move(attachment));
        return raw;
    }
    const std::vector<std::unique_ptr<ModelAttachment>>& attachments() const { return attachments_; }
    // Copies every attachment of `other` into this list, owned by this holder.
    void copyFrom(const AttachmentHolder& other);

private:
    std::vector<std::unique_ptr<ModelAttachment>> attachments_;
};

BoundsAttachment* addBounds(AttachmentHolder& holder);
FlagAttachment* addFlag(AttachmentHolder& model);
StreamAttachment* addStream(AttachmentHolder& mesh, uint64_t key, int32_t slot, StreamAttachment::Values values,
                            std::shared_ptr<const std::vector<uint8_t>> bytes = nullptr);
// The first attachment, in list order, that answers to the kind's hash.
ModelAttachment* findKind(const AttachmentHolder& holder, uint64_t kindHash);
// The first stream attachment (its own kind exactly) with that key and slot.
StreamAttachment* findStream(const AttachmentHolder& mesh, uint64_t key, int32_t slot);

// One part of a model: a mesh's attachments placed by a matrix.
struct AttachmentPart {
    const AttachmentHolder* mesh = nullptr;
    Matrix4 matrix;
};
// Adds the model's bounds: the union of its parts' mesh bounds, each transformed by the part's matrix.
BoundsAttachment* addModelBounds(AttachmentHolder& model, const std::vector<AttachmentPart>& parts);

} // namespace ql
