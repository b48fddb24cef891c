// Reads the input as an effect library file: the compressed form when the first byte is 'z', FlexBuffers
// when it is odd, JSON text otherwise; when the first byte is 'm', as the JSON text of an effect's module
// file, whose modules must write a file that reads back to the same module kinds.
// Whatever it holds, loading stops with an error instead of crashing, every loaded definition saves again,
// and what it saves loads back to the same names.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "effects/EffectLibrary.h"
#include "effects/EffectModuleFile.h"
#include "effects/ParticleModule.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ql;
    if (size < 1) {
        return 0;
    }
    struct TreeReset {
        ~TreeReset() { EffectRegistry::shutdown(); }
    } reset; // runs after both libraries are gone
    if (data[0] == 'm') {
        std::unique_ptr<JsonNode> document(parseJsonBytes(reinterpret_cast<const char*>(data + 1), size - 1));
        std::vector<std::shared_ptr<ParticleModule>> modules;
        if (!document || !effectModulesFromJson(*document, modules)) {
            return 0;
        }
        std::vector<std::shared_ptr<ParticleModule>> again;
        if (!effectModulesFromJson(*effectModulesToJson(modules), again) || again.size() != modules.size()) {
            std::abort();
        }
        for (size_t i = 0; i < modules.size(); ++i) {
            if (std::string(modules[i]->typeName()) != again[i]->typeName()) {
                std::abort();
            }
        }
        return 0;
    }
    EffectLibrary library(false, "unused", "fuzz.library");
    if (data[0] == 'z') {
        library.fromCompressedFlexBuffer(data + 1, size - 1);
    } else if ((data[0] & 1) != 0) {
        library.fromFlexBuffer(data + 1, size - 1);
    } else {
        std::unique_ptr<JsonNode> document(parseJsonBytes(reinterpret_cast<const char*>(data + 1), size - 1));
        if (!document) {
            return 0;
        }
        library.fromJson(*document);
    }
    const auto names = library.names();
    const std::vector<uint8_t> flex = library.toFlexBuffer();
    EffectLibrary again(false, "unused", "fuzz.again");
    if (!again.fromFlexBuffer(flex.data(), flex.size()) || again.names() != names) {
        std::abort();
    }
    // A short run of every loaded effect must stay bounded.
    for (const std::string& name : names) {
        if (auto instance = library.find(name)->createInstance()) {
            instance->update(0.05f);
        }
    }
    return 0;
}
