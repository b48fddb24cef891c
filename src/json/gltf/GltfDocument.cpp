#include "json/gltf/GltfDocument.h"

#include "json/gltf/GltfJson.h"
#include "json/gltf/GltfTexts.h"

namespace ql {

namespace texts = gltf_texts;

GltfJsonValue::GltfJsonValue() = default;
GltfJsonValue::~GltfJsonValue() = default;

GltfJsonValue::GltfJsonValue(const GltfJsonValue& other)
    : storage_(other.storage_ != nullptr ? std::make_unique<GltfJsonStorage>(*other.storage_) : nullptr) {}

GltfJsonValue& GltfJsonValue::operator=(const GltfJsonValue& other) {
    if (this != &other) {
        storage_ = other.storage_ != nullptr ? std::make_unique<GltfJsonStorage>(*other.storage_) : nullptr;
    }
    return *this;
}

GltfJsonValue::GltfJsonValue(GltfJsonValue&& other) noexcept = default;
GltfJsonValue& GltfJsonValue::operator=(GltfJsonValue&& other) noexcept = default;

bool GltfJsonValue::hasMember(std::string_view key) const {
    if (storage_ == nullptr || !storage_->value.is_object()) {
        return false;
    }
    return storage_->value.find(key) != storage_->value.end();
}

std::string GltfJsonValue::toText() const {
    if (storage_ == nullptr) {
        return "null";
    }
    // Parsed strings are valid UTF-8; the replacing handler keeps dump from throwing on any other.
    return storage_->value.dump(-1, ' ', false, GltfJson::error_handler_t::replace);
}

GltfJsonStorage& GltfJsonValue::mutableStorage() {
    if (storage_ == nullptr) {
        storage_ = std::make_unique<GltfJsonStorage>();
        storage_->value = GltfJson::object();
    }
    return *storage_;
}

void GltfJsonValue::clear() {
    storage_.reset();
}

const GltfJson* gltfJsonOf(const GltfJsonValue& kept) {
    return kept.storage() != nullptr ? &kept.storage()->value : nullptr;
}

GltfAsset::GltfAsset() : version(texts::kDefaultAssetVersion) {}

uint32_t gltfComponentSize(uint16_t componentType) {
    switch (componentType) {
    case GltfComponentType::kByte:
    case GltfComponentType::kUnsignedByte:
        return 1;
    case GltfComponentType::kShort:
    case GltfComponentType::kUnsignedShort:
        return 2;
    case GltfComponentType::kUnsignedInt:
    case GltfComponentType::kFloat:
        return 4;
    default:
        return 0;
    }
}

uint32_t gltfComponentCount(GltfAccessorType type) {
    switch (type) {
    case GltfAccessorType::AccessorScalar:
        return 1;
    case GltfAccessorType::AccessorVec2:
        return 2;
    case GltfAccessorType::AccessorVec3:
        return 3;
    case GltfAccessorType::AccessorVec4:
    case GltfAccessorType::AccessorMat2:
        return 4;
    case GltfAccessorType::AccessorMat3:
        return 9;
    case GltfAccessorType::AccessorMat4:
        return 16;
    default:
        return 0;
    }
}

uint32_t gltfElementSize(uint16_t componentType, GltfAccessorType type) {
    const uint32_t componentSize = gltfComponentSize(componentType);
    const uint32_t count = gltfComponentCount(type);
    if (componentSize == 0 || count == 0) {
        return 0;
    }
    uint32_t rows = 0;
    switch (type) {
    case GltfAccessorType::AccessorMat2:
        rows = 2;
        break;
    case GltfAccessorType::AccessorMat3:
        rows = 3;
        break;
    case GltfAccessorType::AccessorMat4:
        rows = 4;
        break;
    default:
        return componentSize * count;
    }
    // Each column starts on a 4-byte boundary.
    const uint32_t column = (rows * componentSize + 3u) & ~3u;
    return column * rows;
}

bool hasExtensionMember(const GltfPrimitive& primitive) {
    const GltfJson* kept = gltfJsonOf(primitive.extensionsAndExtras);
    if (kept == nullptr || !kept->is_object()) {
        return false;
    }
    const auto extensions = kept->find(texts::kKeptExtensionsKey);
    if (extensions == kept->end() || !extensions->is_object()) {
        return false;
    }
    return extensions->find(texts::kSkippedPrimitiveExtension) != extensions->end();
}

} // namespace ql
