// Notice documents as the server's download gives them: any bytes parse to at most the capped entries,
// and the derived counts stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/String.h"
#include "files/DownloadManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ql::DownloadItem item(2, "offers.json", ".offer", "events");
    item.parse(text, ql::String("a,b,default"));
    if (item.entries().size() > ql::DownloadItem::kMaxEntries || item.unseenCount() > item.entries().size()) {
        std::abort();
    }
    for (const ql::NoticeEntry& entry : item.entries()) {
        if (entry.windowStarts.size() != entry.windowEnds.size() || entry.windowStarts.size() > ql::DownloadItem::kMaxWindows) {
            std::abort();
        }
    }
    item.isActiveNow(15);
    item.getPageUrl(ql::String("https://127.0.0.1/n/"), ql::String("events"));
    // The alternate source puts the page id into the address.
    ql::NoticeSources sources;
    sources.alternateSource = true;
    sources.alternateBaseUrls[2] = ql::String("https://127.0.0.1/{page}/{page}");
    item.getPageUrl(sources, ql::String());
    item.getBaseUrlPrefix(sources);
    return 0;
}
