/*
 * Fetches up to three notice documents, turns them into entries and answers what is unseen, which
 * badge to show and which page to open. startDownloads queues an address for each enabled item;
 * update polls the queue and, once it is idle, drops the failed items and parses the files of the
 * rest. Parsing compares each entry with the version in the keychain, so the player id has to be
 * set before it. The manager, the home and the player are globals shared by the free functions and
 * the items, without locks. An item's current address marks it as waiting for its file.
 */
#include "files/DownloadManager.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/Log.h"
#include "files/DownloadQueue.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "port/keychain/Keychain.h"
#include "port/web/WebView.h"

namespace ql {

namespace {

// These three tables are indexed by kind, so their orders must match. A key suffix is part of the
// keychain key of a seen version; after changing one, the versions stored so far are no longer
// found and their notices count as unseen again.
constexpr const char* kFileNames[3] = {"notices.json", "events.json", "offers.json"};
constexpr const char* kKeySuffixes[3] = {".notice", ".event", ".offer"};
constexpr const char* kExtraPaths[3] = {"notices", "events", "events"};
constexpr const char* kPageKey = "page";
constexpr const char* kNoticesKey = "notices";
constexpr const char* kDefaultKey = "default";
constexpr const char* kIdsName = "notice.ids";
constexpr int kMaxNesting = 32;

LongId gPlayerId;
bool gHasPlayer = false;
DownloadManager* gManager = nullptr;
int64_t gRestartValue = 0;
NoticeHome* gHome = nullptr;

// The installed home when a current home model exists.
const NoticeHome* homeWithModel() { return gHome != nullptr && gHome->hasHomeModel() ? gHome : nullptr; }

// Kinds 2 and 1 have their own columns; every other kind reads the first item's.
size_t kindSlot(int kind) { return kind == 2 ? 2u : kind == 1 ? 1u : 0u; }

const NoticeSources* globalSources() {
    if (gManager == nullptr) {
        debugLog("notices: no download manager, so no notice sources");
        return nullptr;
    }
    return &gManager->sources();
}

// A document whose brackets nest deeper than the parser should follow is refused before parsing.
bool nestingWithin(const std::string& text, int limit) {
    // Only the depth is tracked here; mismatched brackets are left to the parser. Brackets inside
    // strings do not count, which is why quotes and backslashes are followed: in "a\"[" the
    // escaped quote does not end the string. With a limit of 32 the 33rd open bracket refuses the
    // text.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) {
                return false;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

int intMember(const JsonObject& object, const char* key, int fallback) {
    const JsonNode* member = object.find(key);
    if (member == nullptr) {
        return fallback;
    }
    const JsonNumber* number = member->asNumber();
    if (number == nullptr || number->isFloat()) {
        debugLog(String("notices: not an integer: ") + key);
        return fallback;
    }
    const int64_t v = number->getInt64();
    return v < INT32_MIN || v > INT32_MAX ? fallback : static_cast<int>(v);
}

int64_t longMember(const JsonObject& object, const char* key) {
    const JsonNode* member = object.find(key);
    const JsonNumber* number = member != nullptr ? member->asNumber() : nullptr;
    // A missing or non-integer bound becomes 0 without a message. A window without an "end" thus
    // ends at 0 and matches no time from 0 up.
    return number != nullptr && !number->isFloat() ? number->getInt64() : 0;
}

String textMember(const JsonObject& object, const char* key, const char* fallback) {
    const JsonNode* member = object.find(key);
    const JsonString* text = member != nullptr ? member->asString() : nullptr;
    if (text == nullptr || !text->hasValue()) {
        return String(fallback);
    }
    return text->text();
}

// The document as an object, read strictly; null when it is not one.
std::unique_ptr<JsonNode> parseNoticeDocument(const std::string& text) {
    std::unique_ptr<JsonNode> document(parseJsonStrict(text.data(), text.size()));
    if (document != nullptr && !document->isObject()) {
        document.reset();
    }
    return document;
}

String decimal(int value) { return String::format("%d", value); }

} // namespace

// Copies the id, so the caller's object may go away. The unseen counts already derived stay as
// they are until an item's updateBadge runs again with the new keys.
void setNoticePlayerId(const LongId* id) {
    gHasPlayer = id != nullptr;
    gPlayerId = id != nullptr ? *id : LongId();
}

String makePlayerKey(const String& text) {
    if (!gHasPlayer) {
        return text;
    }
    // The two halves of the id keep players apart: "default.offer" with high 0 and low 5 becomes
    // "default.offer.0.5". After a change of this format, values stored under the old keys are no
    // longer found.
    return String::format("%s.%d.%d", text.c_str(), gPlayerId.getHigh(), gPlayerId.getLow());
}

String noticeBaseUrlOf(const NoticeSources& sources, int kind) {
    return sources.alternateSource ? sources.alternateBaseUrls[kindSlot(kind)] : sources.baseUrls[kindSlot(kind)];
}

bool hasNoticeUrl(const NoticeSources& sources, int kind) { return !noticeBaseUrlOf(sources, kind).trim().isEmpty(); }

void installNoticeHome(NoticeHome* home) { gHome = home; }

NoticeHome* installedNoticeHome() { return gHome; }

bool noticeItemEnabled(const NoticeSources& sources, int kind) {
    if (kind != 1 && kind != 2) {
        return true;
    }
    const NoticeHome* home = homeWithModel();
    // With the alternate source this tests the page base, so an alternate document address alone
    // does not enable kind 1 or 2. The two switches work in opposite ways: the second item is on
    // unless its value is 1, the third is off unless its value is 1.
    if (!hasNoticeUrl(sources, kind) || home == nullptr) {
        return false;
    }
    return kind == 1 ? home->modelIntValue(kSecondNoticeValueId, 0) != 1
                     : home->modelValueOrDefault(kThirdNoticeValueId) == 1;
}

bool isAlternateNoticeSource() {
    const NoticeSources* sources = globalSources();
    return sources != nullptr && sources->alternateSource;
}

String getNoticeBaseUrl(int kind) {
    const NoticeSources* sources = globalSources();
    return sources != nullptr ? noticeBaseUrlOf(*sources, kind) : String();
}

String getNoticeAltUrl(int kind) {
    const NoticeSources* sources = globalSources();
    return sources != nullptr ? sources->altUrls[kindSlot(kind)] : String();
}

bool hasSecondNoticeUrl() {
    const NoticeSources* sources = globalSources();
    return sources != nullptr && hasNoticeUrl(*sources, 1);
}

bool hasThirdNoticeUrl() {
    const NoticeSources* sources = globalSources();
    return sources != nullptr && hasNoticeUrl(*sources, 2);
}

bool isSecondNoticeEnabled() {
    const NoticeSources* sources = globalSources();
    return sources != nullptr && noticeItemEnabled(*sources, 1);
}

bool isThirdNoticeEnabled() {
    const NoticeSources* sources = globalSources();
    return sources != nullptr && noticeItemEnabled(*sources, 2);
}

int64_t getNoticeRestartValue() { return gRestartValue; }

String getStoredNoticeIds() {
    std::string value;
    getKeychain().read(makePlayerKey(String(kIdsName)).c_str(), value);
    return String(value.c_str());
}

void setStoredNoticeIds(const String& ids) {
    // The write comes first because the reread takes the list from the keychain again. A page id
    // shows that the third item has parsed a document, so a file was there to read.
    getKeychain().write(makePlayerKey(String(kIdsName)).c_str(), ids.c_str());
    if (gManager != nullptr) {
        const DownloadItem& third = gManager->item(2);
        if (!third.pageId().isEmpty() && third.idList() != ids) {
            gManager->rereadThirdItem();
        }
    }
}

// ---- DownloadItem ----

DownloadItem::DownloadItem(int kind, const char* fileName, const char* keySuffix, const char* extraPath)
    : kind_(kind), fileName_(fileName), keySuffix_(keySuffix), extraPath_(extraPath) {}

void DownloadItem::clear() {
    pageId_ = String();
    idList_ = String();
    entries_.clear();
}

bool DownloadItem::parseEntry(const void* noticesObject, const String& key) {
    // The pointer must come from a const JsonObject*, since the cast from void checks nothing. The
    // result tells parse whether the key was found, not whether an entry was added: at the entry
    // limit it is still true, so the default entry is not tried.
    const JsonObject& notices = *static_cast<const JsonObject*>(noticesObject);
    const JsonNode* found = notices.find(key);
    const JsonObject* member = found != nullptr ? found->asObject() : nullptr;
    if (member == nullptr) {
        return false;
    }
    if (entries_.size() >= kMaxEntries) {
        debugLog("notices: too many entries, the rest is ignored");
        return true;
    }
    NoticeEntry entry;
    entry.key = key;
    entry.version = intMember(*member, "version", 0);
    if (const JsonNode* flag = member->find("flag")) {
        if (const JsonBoolean* value = flag->asBoolean()) {
            entry.flag = value->getValue();
        } else {
            debugLog("notices: flag is not a boolean");
        }
    }
    entry.level = intMember(*member, "level", 0);
    entry.text = textMember(*member, "text", "");
    const JsonNode* windowsNode = member->find("windows");
    if (const JsonArray* windows = windowsNode != nullptr ? windowsNode->asArray() : nullptr) {
        for (int i = 0; i < windows->size(); ++i) {
            if (entry.windowStarts.size() >= kMaxWindows) {
                break;
            }
            const JsonNode* element = windows->get(i);
            const JsonObject* window = element != nullptr ? element->asObject() : nullptr;
            if (window == nullptr) {
                debugLog("notices: a time window is not an object");
                continue;
            }
            // Both lists grow together, so index i is one window in each; isActiveNow relies on
            // their equal length.
            entry.windowStarts.push_back(longMember(*window, "start"));
            entry.windowEnds.push_back(longMember(*window, "end"));
        }
    }
    entries_.push_back(std::move(entry));
    return true;
}

void DownloadItem::parse(const std::string& documentText, const String& storedIds) {
    // Old entries go first, so an unusable text leaves the item empty. onDownloaded therefore
    // checks a document before it calls this.
    clear();
    std::unique_ptr<JsonNode> root;
    if (!documentText.empty() && nestingWithin(documentText, kMaxNesting)) {
        root = parseNoticeDocument(documentText);
    }
    if (const JsonObject* document = root != nullptr ? root->asObject() : nullptr) {
        pageId_ = textMember(*document, kPageKey, "");
        const JsonNode* noticesNode = document->find(kNoticesKey);
        if (const JsonObject* notices = noticesNode != nullptr ? noticesNode->asObject() : nullptr) {
            bool found = false;
            if (kind_ == 2 && !storedIds.isEmpty()) {
                const std::string ids = storedIds.c_str();
                size_t start = 0;
                // The list "7,,9" gives "7", skips the empty part between the commas and gives
                // "9"; the last start is then 5, past the size of 4, which ends the loop.
                while (start <= ids.size()) {
                    size_t comma = ids.find(',', start);
                    if (comma == std::string::npos) {
                        comma = ids.size();
                    }
                    if (comma > start) {
                        found |= parseEntry(notices, String(ids.substr(start, comma - start).c_str()));
                    }
                    start = comma + 1;
                }
                // Recorded even when no id matched, because setStoredNoticeIds compares against it
                // to tell whether the parse used the current list.
                idList_ = storedIds;
            }
            if (!found) {
                parseEntry(notices, String(kDefaultKey));
            }
        }
    }
    updateBadge();
}

int DownloadItem::getSeenVersion(const NoticeEntry& entry) const {
    std::string value;
    // Anything unreadable counts as version 0, not seen yet. Eleven characters hold the longest
    // int, "-2147483648", and keep strtoll from overflowing; the end check refuses trailing text
    // such as "12x".
    if (!getKeychain().read(makePlayerKey(entry.key + keySuffix_).c_str(), value) || value.empty() || value.size() > 11) {
        return 0;
    }
    char* end = nullptr;
    const long long v = std::strtoll(value.c_str(), &end, 10);
    return *end == '\0' && v >= INT32_MIN && v <= INT32_MAX ? static_cast<int>(v) : 0;
}

void DownloadItem::storeSeenVersion(const NoticeEntry& entry) const {
    getKeychain().write(makePlayerKey(entry.key + keySuffix_).c_str(), decimal(entry.version).c_str());
}

void DownloadItem::updateBadge() {
    unseen_ = 0;
    level_ = 0;
    for (const NoticeEntry& entry : entries_) {
        // Only unseen entries raise the level. With seen versions 2 and 1, entries of version 3
        // level 1 and version 1 level 2 give one unseen and level 1, as the second is already
        // seen.
        if (getSeenVersion(entry) < entry.version) {
            ++unseen_;
            level_ = entry.level > level_ ? entry.level : level_;
        }
    }
    if (gHome != nullptr) {
        gHome->resetScreenBadge(); // the home screen draws its badge again
    }
}

void DownloadItem::markAllSeen() {
    for (const NoticeEntry& entry : entries_) {
        storeSeenVersion(entry);
    }
    updateBadge();
}

bool DownloadItem::isActiveNow(int64_t now) const {
    for (const NoticeEntry& entry : entries_) {
        for (size_t i = 0; i < entry.windowStarts.size(); ++i) {
            // The end is exclusive: a window from 100 to 200 holds at 100 and 199 but not at 200,
            // so adjoining windows do not overlap.
            if (entry.windowStarts[i] <= now && now < entry.windowEnds[i]) {
                return true;
            }
        }
    }
    return false;
}

String DownloadItem::getTargetUrl(const String& baseUrl, const char* firstFileName) const {
    String base = baseUrl;
    if (!base.endsWith("/")) {
        base += "/";
    }
    return base + firstFileName;
}

String DownloadItem::getTargetUrl(const NoticeSources& sources, int64_t now) const {
    const bool timeQuery = sources.timeQuery || sources.rowName == kTimeQueryRowNames[0] ||
                           sources.rowName == kTimeQueryRowNames[1];
    // Integer division keeps the address stable for 100 units of time: 12345 and 12399 both give
    // "?t=123". startItem compares whole addresses, so a new value counts as a different document.
    const String query = timeQuery ? String::format("?t=%lld", static_cast<long long>(now / 100)) : String();
    if (sources.alternateSource) {
        const String& alt = sources.altUrls[kindSlot(kind_)];
        return alt.isEmpty() ? String() : alt + query;
    }
    const String& base = sources.baseUrls[kindSlot(kind_)];
    // Whatever its kind, an item asks its base for the first file name; its own fileName_ goes
    // into the local temporary path.
    return base.isEmpty() ? String() : getTargetUrl(base, kFileNames[0]) + query;
}

String DownloadItem::getTemporaryPath(const std::string& directory) const {
    return String((directory + "/" + fileName_).c_str());
}

void DownloadItem::onFailed() {
    debugLog(String::format("notices: the download of item %d failed", kind_));
    // An empty address takes the item out of the parse loop in update; its earlier entries stay.
    currentAddress_ = String();
}

String DownloadItem::getPageUrl(const String& baseUrl, const String& extraPath) const {
    String url = baseUrl;
    // A base ending in '/' is a directory to extend; any other base is taken as a complete page
    // address and the extra path is dropped.
    if (url.endsWith("/") && !extraPath.isEmpty()) {
        url += extraPath;
    }
    return pageUrlFrom(url, true);
}

String DownloadItem::getPageUrl(const NoticeSources& sources, const String& extraPath) const {
    if (!sources.alternateSource) {
        return getPageUrl(sources.baseUrls[kindSlot(kind_)], extraPath);
    }
    // The page id goes into the address itself; as a parameter only when the base has no place for it.
    const String& base = sources.alternateBaseUrls[kindSlot(kind_)];
    const String url = base.replace(String(kPagePlaceholder), pageId_);
    return pageUrlFrom(url, url == base);
}

String DownloadItem::getBaseUrlPrefix(const NoticeSources& sources) const {
    const String base = noticeBaseUrlOf(sources, kind_);
    if (!sources.alternateSource) {
        return base;
    }
    const std::string text = base.c_str();
    const size_t marker = text.find("://");
    if (marker == std::string::npos) {
        return base;
    }
    const size_t slash = text.find('/', marker + 3);
    return slash == std::string::npos ? base : String(text.substr(0, slash + 1).c_str());
}

String DownloadItem::pageUrlFrom(String url, bool keepPageId) const {
    // The first parameter is joined with '?' and later ones with '&', so url is expected to come
    // without a query.
    bool first = true;
    auto parameter = [&](const char* name, const String& value) {
        url += first ? "?" : "&";
        first = false;
        url += name;
        url += "=";
        url += value;
    };
    if (!pageId_.isEmpty() && keepPageId) {
        parameter("page", pageId_);
    }
    if (kind_ == 1) {
        for (const NoticeEntry& entry : entries_) {
            if (!entry.text.isEmpty()) {
                parameter("text", entry.text);
                break;
            }
        }
    }
    if (kind_ == 2 && !idList_.isEmpty()) {
        // Percent-encoded: the list is stored text and must not change the address's structure.
        std::string encoded;
        for (const char c : std::string(idList_.c_str())) {
            const unsigned char u = static_cast<unsigned char>(c);
            if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-' || u == '_' || u == '.') {
                encoded += c;
            } else {
                // Room for '%', two digits and the terminator. The list "7,9" becomes "7%2C9"; u
                // is unsigned, so a byte from 0x80 up still gives two digits.
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", u);
                encoded += hex;
            }
        }
        parameter("ids", String(encoded.c_str()));
    }
    return url;
}

// ---- DownloadManager ----

DownloadManager::DownloadManager(const NoticeSources& sources) : sources_(sources) {
    queue_ = std::make_unique<DownloadQueue>(2, nullptr);
    for (int kind = 0; kind < kItemCount; ++kind) {
        // The index equals the item's kind; counts and the lookups by index depend on it.
        items_[static_cast<size_t>(kind)] =
            std::make_unique<DownloadItem>(kind, kFileNames[kind], kKeySuffixes[kind], kExtraPaths[kind]);
    }
}

DownloadManager::~DownloadManager() {
    if (gManager == this) {
        gManager = nullptr;
    }
}

DownloadManager* DownloadManager::global() { return gManager; }

DownloadManager* DownloadManager::create(const NoticeSources& sources) {
    // The previous manager is deleted here, so pointers obtained from global or create before this
    // call, and references to its items, become invalid.
    destroy();
    gManager = new DownloadManager(sources);
    return gManager;
}

void DownloadManager::destroy() {
    delete gManager;
    gManager = nullptr;
}

void DownloadManager::reset() {
    // With started_ off, update no longer polls until the next start. Items keep their entries and
    // waiting addresses, and the web view stays, so the first page can be loaded into it again.
    started_ = false;
    hasError_ = false;
    autoOpen_ = true;
    firstPageOpened_ = false;
    pageOverride_ = String();
}

void DownloadManager::setValueAndRestart(int64_t value) {
    gRestartValue = value;
    debugLog(String::format("notices: value %lld stored, fetching again", static_cast<long long>(value)));
    if (gManager != nullptr) {
        gManager->startDownloads(true);
    }
}

bool DownloadManager::isReady() const {
    if (sources_.alternateSource) {
        return true;
    }
    const String& base = sources_.baseUrls[0];
    return !base.isEmpty() && base.endsWith("/");
}

bool DownloadManager::counts(int index) const {
    return noticeItemEnabled(sources_, index);
}

void DownloadManager::startItem(DownloadItem& item) {
    // The query's time: the home model's current time value, 0 without a home mode.
    const int64_t now = gHome != nullptr && gHome->hasHomeMode() ? gHome->timeValue() : 0;
    const String url = item.getTargetUrl(sources_, now);
    if (url.isEmpty()) {
        debugLog(String::format("notices: item %d has no address", item.kind()));
        return;
    }
    if (url == item.currentAddress()) {
        return; // the same document is not fetched twice
    }
    // The address ties the item to a reported failure and marks its file as one to parse. update
    // empties it afterwards, so a later start may fetch the same address again.
    item.setCurrentAddress(url);
    queue_->add(url, item.getTemporaryPath(sources_.temporaryDirectory));
    ++downloadsStarted_;
}

void DownloadManager::startDownloads(bool force) {
    if (!isReady() || (started_ && !force)) {
        return;
    }
    started_ = true;
    for (int index = 0; index < kItemCount; ++index) {
        if (counts(index)) {
            startItem(*items_[static_cast<size_t>(index)]);
        }
    }
}

void DownloadManager::onDownloaded(DownloadItem& item) {
    const String path = item.getTemporaryPath(sources_.temporaryDirectory);
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) {
        debugLog(String("notices: cannot open ") + path);
        return;
    }
    std::string text;
    // One byte above the limit tells a file that is too large from one of exactly 262144 bytes,
    // without reading all of it. A short read is normal here, and gcount gives the real size.
    text.resize(DownloadItem::kMaxDocumentBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > DownloadItem::kMaxDocumentBytes) {
        debugLog("notices: the document is too large and is ignored");
        return;
    }
    if (text.rfind("<!DOCTYPE", 0) == 0 || text.rfind("<html", 0) == 0) {
        debugLog("notices: an error page instead of the document is ignored");
        return;
    }
    // Checked ahead of item.parse, which clears the item first: a bad document returns here and
    // the previous notices survive. A good one is parsed a second time there.
    if (!nestingWithin(text, kMaxNesting) || parseNoticeDocument(text) == nullptr) {
        debugLog("notices: the document is not a JSON object and is ignored");
        return;
    }
    item.parse(text, item.kind() == 2 ? getStoredNoticeIds() : String());
}

void DownloadManager::rereadThirdItem() { onDownloaded(*items_[2]); }

void DownloadManager::update() {
    // Pumped before the started_ check, since the page goes on loading after the downloads have
    // ended.
    if (webView_ != nullptr) {
        webView_->pump(); // the preloaded page completes here
    }
    if (!started_) {
        return;
    }
    queue_->poll();
    if (queue_->getBusyCount() != 0) {
        return;
    }
    started_ = false;
    // Failures are handled before the parse loop, so whatever lies at a failed item's temporary
    // path is not taken for a new document. The inner loop has no break because items with the
    // same base share one address.
    for (int i = 0; i < queue_->getFailureCount(); ++i) {
        const DownloadFailure& failure = queue_->getFailure(i);
        debugLog(String::format("notices: %s failed with %d", failure.url.c_str(), failure.code));
        for (auto& item : items_) {
            if (item->currentAddress() == failure.url) {
                item->onFailed();
            }
        }
    }
    queue_->clearFailures();
    for (auto& item : items_) {
        if (!item->currentAddress().isEmpty()) {
            onDownloaded(*item);
            item->setCurrentAddress(String());
        }
    }
    // A page override changes the address that is loaded, but the first document must still name a
    // page. The flag is set as soon as loading is requested and is cleared only by reset.
    if (hasFirstPage() && autoOpen_ && !firstPageOpened_) {
        if (webView_ == nullptr) {
            webView_ = std::make_unique<WebView>();
            webView_->hide();
        }
        webView_->loadUrl(std::string(getFirstPageUrl().c_str()));
        firstPageOpened_ = true;
    }
}

// An index outside 0 to 2 is answered with the first item, here and in getLevel; markSeen ignores
// such an index instead.
unsigned DownloadManager::getUnseenCount(int index) const { return item(index).unseenCount(); }

int DownloadManager::getLevel(int index) const { return item(index).level(); }

bool DownloadManager::isActiveNow(int index) const {
    const NoticeHome* home = homeWithModel();
    return home != nullptr && item(index).isActiveNow(home->timeValue());
}

int DownloadManager::getMaxLevel() const {
    int level = 0;
    for (int i = 0; i < kItemCount; ++i) {
        if (counts(i) && items_[static_cast<size_t>(i)]->level() > level) {
            level = items_[static_cast<size_t>(i)]->level();
        }
    }
    return level;
}

unsigned DownloadManager::getTotalUnseen() const {
    unsigned total = 0;
    for (int i = 0; i < kItemCount; ++i) {
        if (counts(i)) {
            total += items_[static_cast<size_t>(i)]->unseenCount();
        }
    }
    return total;
}

int DownloadManager::getBadgeValue() const {
    const int level = getMaxLevel();
    // The total takes in counted items of level 0 as well: levels 1, 0 and 0 with 2, 3 and 0
    // unseen give 5. A highest level above 2 gives 0.
    return level == 2 ? -1 : level == 1 ? static_cast<int>(getTotalUnseen()) : 0;
}

bool DownloadManager::anyActiveNow() const {
    const NoticeHome* home = homeWithModel();
    if (home == nullptr) {
        return false;
    }
    const int64_t now = home->timeValue();
    for (int i = 0; i < kItemCount; ++i) {
        if (counts(i) && items_[static_cast<size_t>(i)]->isActiveNow(now)) {
            return true;
        }
    }
    return false;
}

void DownloadManager::markSeen(int index) {
    if (index >= 0 && index < kItemCount) {
        items_[static_cast<size_t>(index)]->markAllSeen();
    }
}

String DownloadManager::getPageUrl(int index, const String& extraPath) const {
    // The override replaces the first item's whole address, extra path and parameters included.
    if (index == 0 && !pageOverride_.isEmpty()) {
        return pageOverride_;
    }
    return item(index).getPageUrl(sources_, extraPath);
}

String DownloadManager::getBaseUrlPrefix(int index) const { return item(index).getBaseUrlPrefix(sources_); }

bool DownloadManager::hasFirstPage() const { return !items_[0]->pageId().isEmpty(); }

String DownloadManager::getFirstPageUrl() const { return getPageUrl(0, String(items_[0]->extraPath())); }

} // namespace ql
