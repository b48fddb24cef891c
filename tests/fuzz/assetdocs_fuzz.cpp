// Reads the input as a JSON asset document into every document-backed asset kind and as tagged values of
// every type code, then as a patch list over a property set's JSON form. Reading must stop cleanly on any
// input; what a property set reads must write a document that reads back to the same texts and counts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "assets/AssetKinds.h"
#include "assets/ParticleAssets.h"
#include "assets/PropertySetAsset.h"
#include "assets/TaggedValue.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "json/JsonPatch.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace {

template <typename Object>
void readInto(ql::JsonNode* document) {
    Object object;
    ql::JsonRecordReader reader(document);
    object.visitFields(reader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ql;
    static const bool ready = [] {
        fuzz::quietLogging();
        registerBuiltInAssetKinds();
        return true;
    }();
    (void)ready;
    std::unique_ptr<JsonNode> document;
    {
        JsonQuietErrorsScope quiet;
        document.reset(parseJsonBytes(reinterpret_cast<const char*>(data), size));
    }
    if (document == nullptr || (!document->isObject() && !document->isArray())) {
        return 0;
    }
    if (document->isObject()) {
        PropertySetAsset set;
        {
            JsonRecordReader reader(document.get());
            set.visitFields(reader);
        }
        JsonObject written;
        {
            JsonRecordWriter writer(&written);
            set.visitFields(writer);
        }
        PropertySetAsset back;
        JsonRecordReader reader(&written);
        back.visitFields(reader);
        if (back.firstText != set.firstText || back.texts.size() != set.texts.size() ||
            back.properties.size() != set.properties.size()) {
            std::abort();
        }
        readInto<InlineIconAsset>(document.get());
        readInto<TextStyleAsset>(document.get());
        readInto<ClipReferenceAsset>(document.get());
        readInto<ResourcePathAsset>(document.get());
        readInto<ParticleEmitterAsset>(document.get());
        for (int32_t code : {1, 2, 3, 4, 5, 10, 11}) {
            TaggedValue value{code, std::monostate{}};
            JsonRecordReader tagged(document.get());
            visitTaggedValue(tagged, value, "v");
        }
    } else {
        PropertySetAsset base;
        base.firstText = String("base");
        base.texts = {String("a")};
        base.properties = {newPropertyEntry()};
        JsonObject form;
        {
            JsonRecordWriter writer(&form);
            writer.setMode(2);
            base.visitFields(writer);
        }
        applyJsonPatch(&form, document->asArray());
        PropertySetAsset patched;
        JsonRecordReader reader(&form);
        patched.visitFields(reader);
    }
    return 0;
}
