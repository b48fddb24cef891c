#include "models/AccessorView.h"

#include "json/FlexBufferJson.h"

#include <cstring>

namespace ql {

const char* const kModelAttributeNames[10] = {"POSITION",   "NORMAL",     "TANGENT",  "TEXCOORD_0", "TEXCOORD_1",
                                              "TEXCOORD_2", "TEXCOORD_3", "JOINTS_0", "WEIGHTS_0",  "COLOR_0"};

int32_t modelComponentSize(uint16_t componentType) {
    switch (componentType) {
    case ModelComponentType::kByte:
    case ModelComponentType::kUnsignedByte: return 1;
    case ModelComponentType::kShort:
    case ModelComponentType::kUnsignedShort: return 2;
    case ModelComponentType::kInt:
    case ModelComponentType::kUnsignedInt:
    case ModelComponentType::kFloat: return 4;
    default: return 0;
    }
}

int32_t modelTypeComponents(uint8_t type) {
    static const int32_t counts[7] = {1, 2, 3, 4, 4, 9, 16};
    return type < 7 ? counts[type] : 0;
}

AccessorView AccessorView::make(const BinaryChunk& chunk, const modelfile::Gltf& root, int32_t accessorIndex) {
    AccessorView view;
    const auto* accessors = root.accessors();
    const auto* bufferViews = root.bufferViews();
    if (accessors == nullptr || bufferViews == nullptr || accessorIndex < 0 ||
        static_cast<uint32_t>(accessorIndex) >= accessors->size()) {
        return view;
    }
    const modelfile::Accessor* accessor = accessors->Get(static_cast<uint32_t>(accessorIndex));
    const int32_t bufferViewIndex = accessor->bufferView();
    if (bufferViewIndex < 0 || static_cast<uint32_t>(bufferViewIndex) >= bufferViews->size()) {
        return view;
    }
    const modelfile::BufferView* bufferView = bufferViews->Get(static_cast<uint32_t>(bufferViewIndex));
    const int64_t viewOffset = bufferView->byteOffset();
    const int64_t accessorOffset = accessor->byteOffset();
    const int64_t count = accessor->count();
    if (viewOffset < 0 || accessorOffset < 0 || count < 0) {
        return view;
    }
    const int32_t componentSize = modelComponentSize(accessor->componentType());
    const int32_t elementSize = componentSize * modelTypeComponents(accessor->type());
    const uint64_t start = static_cast<uint64_t>(viewOffset) + static_cast<uint64_t>(accessorOffset);
    // An external buffer's bytes when the file has them, else the binary chunk's.
    const BinaryChunk* source = &chunk;
    const int32_t buffer = bufferView->buffer();
    if (chunk.buffers != nullptr && buffer >= 0 && static_cast<size_t>(buffer) < chunk.buffers->size() &&
        (*chunk.buffers)[static_cast<size_t>(buffer)].data != nullptr) {
        source = &(*chunk.buffers)[static_cast<size_t>(buffer)];
    }
    // count < 2^31 and elementSize <= 64: the product fits easily.
    const uint64_t length = static_cast<uint64_t>(elementSize) * static_cast<uint64_t>(count);
    if (start > source->size || length > source->size - start || source->data == nullptr) {
        return view;
    }
    view.data_ = source->data + start;
    view.componentType_ = accessor->componentType();
    view.componentSize_ = componentSize;
    view.elementSize_ = elementSize;
    view.byteLength_ = static_cast<int64_t>(length);
    view.available_ = source->size - start;
    view.normalized_ = accessor->normalized();
    return view;
}

AccessorView AccessorView::over(const uint8_t* data, uint64_t available, uint16_t componentType, uint8_t type,
                                uint32_t count, bool normalized) {
    AccessorView view;
    const int32_t componentSize = modelComponentSize(componentType);
    const int32_t elementSize = componentSize * modelTypeComponents(type);
    const uint64_t length = static_cast<uint64_t>(elementSize) * count;
    if (data == nullptr || length > available) {
        return view;
    }
    view.data_ = data;
    view.componentType_ = componentType;
    view.componentSize_ = componentSize;
    view.elementSize_ = elementSize;
    view.byteLength_ = static_cast<int64_t>(length);
    view.available_ = available;
    view.normalized_ = normalized;
    return view;
}

bool isValidFlexBuffer(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 3) {
        return false;
    }
    return flexbuffers::VerifyBuffer(data, size, nullptr);
}

flexbuffers::Map attributeMap(const modelfile::Primitive& primitive) {
    const auto* blob = primitive.attributes();
    if (blob == nullptr || !isValidFlexBuffer(blob->data(), blob->size())) {
        return flexbuffers::Map::EmptyMap();
    }
    const flexbuffers::Reference rootRef = flexbuffers::GetRoot(blob->data(), blob->size());
    if (!rootRef.IsMap()) {
        return flexbuffers::Map::EmptyMap();
    }
    // Every key must end inside the blob before anyone compares it.
    const flexbuffers::Map map = rootRef.AsMap();
    const flexbuffers::TypedVector keys = map.Keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        size_t length = 0;
        if (!flexKeyLength(keys[i].AsKey(), blob->data(), blob->size(), length)) {
            return flexbuffers::Map::EmptyMap();
        }
    }
    return map;
}

PrimitiveViews PrimitiveViews::make(const BinaryChunk& chunk, const modelfile::Gltf& root,
                                    const modelfile::Primitive& primitive) {
    PrimitiveViews views;
    views.chunk = chunk;
    AccessorView* slots[10] = {&views.position,    &views.normal,      &views.tangent,     &views.texCoord[0],
                               &views.texCoord[1], &views.texCoord[2], &views.texCoord[3], &views.joints,
                               &views.weights,     &views.color};
    const flexbuffers::Map map = attributeMap(primitive);
    const flexbuffers::TypedVector keys = map.Keys();
    const flexbuffers::Vector values = map.Values();
    const size_t pairs = keys.size() < values.size() ? keys.size() : values.size();
    for (size_t i = 0; i < pairs; ++i) {
        const char* key = keys[i].AsKey();
        const int64_t index = values[i].AsInt64();
        for (int s = 0; s < 10; ++s) {
            if (std::strcmp(key, kModelAttributeNames[s]) == 0) {
                *slots[s] = index >= 0 && index <= INT32_MAX ? AccessorView::make(chunk, root, static_cast<int32_t>(index))
                                                             : AccessorView();
                break;
            }
        }
    }
    if (primitive.indices() >= 0) {
        views.indices = AccessorView::make(chunk, root, primitive.indices());
    }
    views.materialIndex = primitive.material();
    views.mode = primitive.mode();
    return views;
}

uint32_t accessorConversionStride(uint16_t componentType, uint32_t componentsPerElement) {
    if (componentsPerElement < 1 || componentsPerElement > 4) {
        return 0;
    }
    switch (componentType) {
    case ModelComponentType::kByte:
    case ModelComponentType::kUnsignedByte: return 4;
    case ModelComponentType::kShort:
    case ModelComponentType::kUnsignedShort: return componentsPerElement <= 2 ? 4 : 8;
    case ModelComponentType::kFloat: return 4 * componentsPerElement;
    default: return 0;
    }
}

void convertAccessorToFloats(float* destination, const AccessorView& view, uint32_t elementCount,
                             uint32_t componentsPerElement, float scale) {
    const uint32_t stride = accessorConversionStride(view.componentType(), componentsPerElement);
    if (stride == 0 || !view.isPresent() || elementCount == 0) {
        return;
    }
    const uint8_t* source = view.data();
    const uint32_t componentSize = static_cast<uint32_t>(modelComponentSize(view.componentType()));
    // The last element needs only its own components, not a whole stride.
    const uint64_t lastBytes = static_cast<uint64_t>(componentSize) * componentsPerElement;
    if (view.available() < lastBytes) {
        return;
    }
    const uint64_t fitting = (view.available() - lastBytes) / stride + 1;
    const uint32_t count = fitting < elementCount ? static_cast<uint32_t>(fitting) : elementCount;
    if (view.componentType() == ModelComponentType::kFloat) {
        std::memcpy(destination, source, static_cast<size_t>(count) * componentsPerElement * sizeof(float));
        return;
    }
    const bool normalized = view.normalized();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* element = source + static_cast<uint64_t>(i) * stride;
        float* out = destination + static_cast<uint64_t>(i) * componentsPerElement;
        for (uint32_t c = 0; c < componentsPerElement; ++c) {
            float value = 0.0f;
            switch (view.componentType()) {
            case ModelComponentType::kByte: {
                const int8_t v = static_cast<int8_t>(element[c]);
                value = normalized ? static_cast<float>(v) / 127.0f : static_cast<float>(v);
                break;
            }
            case ModelComponentType::kUnsignedByte: {
                const uint8_t v = element[c];
                value = normalized ? static_cast<float>(v) / 255.0f : static_cast<float>(v);
                break;
            }
            case ModelComponentType::kShort: {
                int16_t v = 0;
                std::memcpy(&v, element + 2 * c, sizeof(v));
                value = normalized ? static_cast<float>(v) / 32767.0f : static_cast<float>(v);
                break;
            }
            default: { // unsigned short
                uint16_t v = 0;
                std::memcpy(&v, element + 2 * c, sizeof(v));
                value = normalized ? static_cast<float>(v) / 65535.0f : static_cast<float>(v);
                break;
            }
            }
            out[c] = value * scale;
        }
    }
}

} // namespace ql
