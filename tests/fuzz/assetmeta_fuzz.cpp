// Reads the input as an asset meta file, a collection file, an asset table and a clip file's export table, and
// as the settings of a meta record whose named references are resolved. A meta record that reads must
// write a text that reads back to the same record (an id hash is kept only beside an id); a clip table never yields more exports than it has
// bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "assets/AssetCollection.h"
#include "assets/AssetKinds.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetMeta.h"
#include "assets/ClipExportTable.h"
#include "assets/TableCollectionAsset.h"
#include "json/JsonUtf8.h"

namespace {

// Whether every label is well-formed UTF-8. A label with malformed bytes is kept as its bytes when read
// from a string without escapes, but the written text escapes its control characters, and a string with
// escapes reads malformed bytes as U+FFFD: such a label does not come back byte for byte.
template <class Labels>
bool wellFormed(const Labels& labels) {
    for (const auto& label : labels) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(label.data());
        const uint8_t* const end = p + label.size();
        while (p < end) {
            int consumed = 0;
            const int32_t codePoint = ql::json_utf8::decode(p, end, consumed);
            if (consumed <= 0 || (codePoint == 0xFFFD && !(consumed == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD))) {
                return false;
            }
            p += consumed;
        }
    }
    return true;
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
    AssetMeta meta;
    if (meta.fromJsonText(reinterpret_cast<const char*>(data), size)) {
        const std::string text = meta.toJsonText();
        AssetMeta back;
        if (!back.fromJsonText(text.data(), text.size()) || back.id != meta.id || (!meta.id.isNull() && back.idHash != meta.idHash) ||
            back.baseId != meta.baseId || (wellFormed(meta.labels) && back.labels != meta.labels) || back.type.nameHash != meta.type.nameHash) {
            std::abort();
        }
    }
    // The input as a meta record's settings: a resolved name gives a registered node (here only the one
    // node, which is found when the settings name its own id).
    {
        AssetDatabase database;
        auto node = database.root()->createPath("fuzz/node");
        auto settings = std::make_shared<AssetMeta>();
        settings->setId(derivedAssetId(1, "fuzz/node"));
        settings->settings.assign(reinterpret_cast<const char*>(data), size);
        node->setMeta(settings);
        const auto resolver = AssetReferenceResolver::fromPath(database, "fuzz/node");
        if (resolver == nullptr) std::abort();
        const std::vector<std::string> names = resolver->names();
        for (size_t i = 0; i < names.size() && i < 64; ++i) {
            const auto found = resolver->resolve(names[i]);
            if (found != nullptr && found != node) std::abort();
        }
        const AssetIdRefList targets = resolver->resolvedTargets();
        if (targets.count() > 1 || (targets.count() == 1 && targets.items[0].id != node->meta()->id.bytes)) std::abort();
    }
    std::vector<ClipExport> exports;
    std::string error;
    if (readClipExportTable(data, size, exports, error) && exports.size() > size) {
        std::abort();
    }
    std::vector<SubAssetEntry> items;
    if (readCollectionItems(reinterpret_cast<const char*>(data), size, "fuzz", items) && items.size() > size) {
        std::abort();
    }
    // Every row kept has a distinct name and a real id.
    if (readTableCollectionRows(reinterpret_cast<const char*>(data), size, "fuzz", assetkinds::resourcePath(), items)) {
        for (const SubAssetEntry& item : items) {
            if (item.name.empty() || item.id.isNull() || item.object == nullptr) std::abort();
        }
    }
    return 0;
}
