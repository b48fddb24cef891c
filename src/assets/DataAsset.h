#pragma once

#include "assets/AssetDatabase.h"
#include "reflection/FieldWalker.h"
#include "reflection/TypeDescriptor.h"

// Asset objects whose stored fields are described to the reflection registry: visitFields walks the
// description, so a kind needs no hand-written visit.

namespace ql {

class DataAsset : public AssetObject {
public:
    using AssetObject::AssetObject;
    // The description of the object's fields; null visits nothing.
    virtual const TypeDescriptor* typeDescriptor() const = 0;
    void visitFields(FieldVisitor& visitor) override {
        if (const TypeDescriptor* type = typeDescriptor()) {
            FieldWalker(type).walk(describedRecord(), visitor);
        }
    }

protected:
    // The address the description's field offsets are taken from.
    virtual void* describedRecord() = 0;
};

// A data asset described by T::getTypeDescriptor () (fields of T, offsets from a T).
template <typename T>
class DescribedDataAsset : public DataAsset {
public:
    using DataAsset::DataAsset;
    const TypeDescriptor* typeDescriptor() const override { return T::getTypeDescriptor(); }

protected:
    void* describedRecord() override { return static_cast<T*>(this); }
};

} // namespace ql
