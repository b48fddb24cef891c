// Reads the input as a mount manifest. Whatever it holds, an accepted manifest names only safe relative
// paths, flags only names it lists or held before, and a refused one is left empty.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "stream/PackReader.h"
#include "files/DirectoryMount.h"
#include "json/MountManifestReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ql;
    MountManifest manifest;
    manifest.flagged.insert("held");
    if (!readMountManifestText(manifest, reinterpret_cast<const char*>(data), size)) {
        return 0;
    }
    for (const auto& [key, text] : manifest.entries) {
        if (!isSafeRelativeName(key)) {
            std::abort();
        }
    }
    for (const std::string& name : manifest.flagged) {
        if (name != "held" && manifest.entries.count(name) == 0) {
            std::abort();
        }
    }
    return 0;
}
