#include "main/HomeTourNoticeAddresses.h"

#include "data/rows/Table01Data.h"
#include "files/DownloadManager.h"
#include "main/HomeTourLine.h"

namespace {

// The first notice document's address and the first page's base while the named language's addresses are
// taken ("no language" when the data has no such row, "none" for an empty address).
ql::String addressesOf(const char* languageName) {
    const ql::Table01Data* language = ql::findLanguage(ql::String(languageName));
    if (language == nullptr) {
        return ql::String("no language");
    }
    ql::NoticeSources sources;
    ql::takeLanguageNoticeAddresses(language, sources);
    const ql::DownloadItem item(0, "notices.json", ".notice", "notices");
    const ql::String document = item.getTargetUrl(sources, 0);
    const ql::String page = ql::noticeBaseUrlOf(sources, 0);
    return ql::String::format("%s, pages %s%s", document.isEmpty() ? "none" : document.c_str(),
                              page.isEmpty() ? "none" : page.c_str(),
                              sources.alternateSource ? " (alternate source)" : "");
}

} // namespace

void runHomeTourNoticeAddresses(double seconds) {
    const ql::DownloadManager* manager = ql::DownloadManager::global();
    printHomeTourLine(seconds, "notice addresses: EN %s. DE %s. FR %s. the run's first is %s",
                      addressesOf("EN").c_str(), addressesOf("DE").c_str(), addressesOf("FR").c_str(),
                      manager == nullptr                            ? "not there (no manager)"
                      : manager->sources().baseUrls[0].isEmpty() ? "none"
                                                                   : manager->sources().baseUrls[0].c_str());
}
