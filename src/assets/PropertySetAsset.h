#pragma once

#include <vector>

#include "assets/AssetDatabase.h"
#include "core/String.h"
#include "reflection/PropertyTable.h"

// The property-set asset: two texts, a number, a list of texts and an ordered list of named typed values
// (an asset reference, a float or four floats), kept as a JSON document.

namespace ql {

// One named value of a property set; the value's alternative follows `kind` (kPropertyTexture = 0 a
// reference, kPropertyScalar = 1 a float, kPropertyVector = 2 four floats; other kinds carry no value).
using PropertyEntry = PropertyValue;

// A new entry: kind 0 with a null reference.
PropertyEntry newPropertyEntry();

namespace assetkinds {
const AssetType& propertySet(); // documents of named values (".props")
} // namespace assetkinds

class PropertySetAsset : public AssetObject {
public:
    // Lists read from a document are cut to this many entries.
    static constexpr int kMaxEntries = 1 << 16;

    PropertySetAsset() : AssetObject(assetkinds::propertySet()) {}
    void visitFields(FieldVisitor& visitor) override;

    String firstText;
    String secondText;
    int32_t number = 0;
    std::vector<String> texts;
    std::vector<PropertyEntry> properties;
};

} // namespace ql
