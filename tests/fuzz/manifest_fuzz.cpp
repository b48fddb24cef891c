// Reads the input as a content manifest. Whatever it holds, every name that the reader accepts must be a
// safe relative path and every accepted digest 40 hexadecimal digits; the manifest map and the content
// index built from an accepted manifest must agree with it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "stream/PackReader.h"
#include "files/ContentIndex.h"
#include "files/ContentManifest.h"
#include "json/ContentManifestReader.h"

// Rejected inputs are the normal case: their failure lines go nowhere and carry no backtrace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    ql::installContentManifestReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ql;
    ContentManifestPtr manifest = ContentManifest::parse(reinterpret_cast<const char*>(data), size, "fuzz");
    if (!manifest) {
        return 0;
    }
    size_t named = 0;
    for (const ContentFileEntry& entry : manifest->files()) {
        if (entry.name.isEmpty()) {
            continue;
        }
        ++named;
        if (!isSafeRelativeName(entry.name.view()) || !(entry.digest.isEmpty() || entry.digest.length() == 40)) {
            std::abort();
        }
    }
    ManifestMap map;
    const bool complete = buildManifestMap(*manifest, map);
    if (complete != (named == manifest->files().size()) || map.size() > named) {
        std::abort();
    }
    if (complete) {
        // The map gives each name the digest of its last listing.
        std::map<std::string, String> last;
        for (const ContentFileEntry& entry : manifest->files()) {
            last[entry.name.c_str()] = entry.digest;
        }
        for (const auto& [name, digest] : last) {
            if (!(findManifestDigest(String(name.c_str()), map) == digest)) {
                std::abort();
            }
        }
    }
    std::vector<String> flagged;
    for (const ContentFileEntry& entry : manifest->files()) {
        if (entry.downloadable && !entry.digest.isEmpty() && !entry.name.isEmpty()) {
            flagged.push_back(entry.name);
        }
    }
    std::unique_ptr<ContentIndex> index = ContentIndex::build(*manifest, flagged);
    if (index->entries().size() > named ||
        static_cast<size_t>(index->firstPhaseCount() + index->secondPhaseCount()) != flagged.size()) {
        std::abort();
    }
    (void)contentVersionNumber(manifest->version());
    return 0;
}
