#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// The notices of the game: three small JSON documents (one per DownloadItem, kinds 0, 1 and 2) fetched
// over HTTPS from the base addresses of the settings, each turned into a list of NoticeEntry. Per player
// it keeps which version of each notice was seen (in the keychain) and derives the unseen counts, a badge
// level and whether a notice is active at the home model's current time. The addresses are settings that
// are empty (disabled) unless configured; the second and third item follow the home model's values 16 and
// 10041 (NoticeHome). Once per run the first item's page is preloaded in a hidden web view. One global
// manager; main thread only.
//
// Documents are outside bytes: a file larger than kMaxDocumentBytes, one that is not a JSON object, and
// one that begins with an error page is ignored and the item keeps its previous notices; counts of
// entries and time windows are capped.

namespace ql {

class DownloadQueue;
class WebView;

struct NoticeEntry {
    String key;
    int version = 0;
    int level = 0;
    String text;
    std::vector<int64_t> windowStarts;
    std::vector<int64_t> windowEnds;
    bool flag = false;
};

// Where the notices come from.
// The addresses are the current language's notice columns (takeLanguageNoticeAddresses, data/rows/Table01Data.h);
// all empty and off until a language is current.
struct NoticeSources {
    std::array<String, 3> baseUrls;  // per kind; empty: that kind is not fetched
    std::string temporaryDirectory = "/tmp";
    // The name of the row the addresses come from: kTimeQueryRowNames turn the time query on.
    String rowName;
    // The alternate source: documents come from altUrls (one full address per kind) and the pages from
    // alternateBaseUrls, whose kPagePlaceholder is replaced by the page id.
    bool alternateSource = false;
    std::array<String, 3> alternateBaseUrls;
    std::array<String, 3> altUrls;
    // The build switch (off): adds "?t=<home time / 100>" to the document addresses so that caches between
    // do not serve old ones; rows named by kTimeQueryRowNames add it as well.
    bool timeQuery = false;
    // The addresses were given from outside (the client's --notice-url): the language's do not replace them.
    bool fixedAddresses = false;
};

inline constexpr const char* kPagePlaceholder = "{page}";
// The rows whose documents are always asked with the time query.
inline constexpr const char* kTimeQueryRowNames[2] = {"TEST", "DEV"};
// The home model's values that allow the second item (not 1; 0 when absent) and the third (1, with the
// model's built-in default).
inline constexpr int32_t kSecondNoticeValueId = 16;
inline constexpr int32_t kThirdNoticeValueId = 10041;

// What the notices read of the running home. Installed by the client (app/NoticeHome.h); without one
// there is no home model and no home mode.
class NoticeHome {
public:
    virtual ~NoticeHome() = default;
    // A current home model exists.
    virtual bool hasHomeModel() const = 0;
    // The current model's int value of the id, fallback when it holds none.
    virtual int32_t modelIntValue(int32_t id, int32_t fallback) const = 0;
    // The current model's value of the id, its built-in default when it holds none.
    virtual int32_t modelValueOrDefault(int32_t id) const = 0;
    // A home mode runs.
    virtual bool hasHomeMode() const = 0;
    // The home model's current time value (getAdjustedCount with 0).
    virtual int64_t timeValue() const = 0;
    // Resets the home screen's cached badge value to 0 when a home mode with a screen exists.
    virtual void resetScreenBadge() = 0;
};
// Not owned; null removes it.
void installNoticeHome(NoticeHome* home);
NoticeHome* installedNoticeHome();

class DownloadItem {
public:
    static constexpr size_t kMaxEntries = 64;
    static constexpr size_t kMaxWindows = 64;
    static constexpr size_t kMaxDocumentBytes = 256 * 1024;

    DownloadItem(int kind, const char* fileName, const char* keySuffix, const char* extraPath);

    int kind() const { return kind_; }
    // Replaces the entries with those of a document (null or unusable: no entries), then the badge.
    void parse(const std::string& documentText, const String& storedIds);
    bool parseEntry(const void* notices, const String& key); // notices: the JSON object of the notices
    void clear();
    void updateBadge();
    void markAllSeen();
    int getSeenVersion(const NoticeEntry& entry) const;
    void storeSeenVersion(const NoticeEntry& entry) const;
    bool isActiveNow(int64_t now) const;
    String getPageUrl(const String& baseUrl, const String& extraPath) const;
    // The page address under the given sources (the alternate source replaces the placeholder).
    String getPageUrl(const NoticeSources& sources, const String& extraPath) const;
    // The part of the page base that names the notice site: the base address itself, or with the alternate
    // source its scheme and host up to and including the first '/' after "://" (whole when none follows).
    String getBaseUrlPrefix(const NoticeSources& sources) const;

    String getTargetUrl(const String& baseUrl, const char* firstFileName) const;
    // The document address under the given sources (with the time query when configured).
    String getTargetUrl(const NoticeSources& sources, int64_t now) const;
    String getTemporaryPath(const std::string& directory) const;
    void onFailed();

    const String& pageId() const { return pageId_; }
    // Kind 2: the stored id list its last parse used (empty for the others).
    const String& idList() const { return idList_; }
    const std::vector<NoticeEntry>& entries() const { return entries_; }
    unsigned unseenCount() const { return unseen_; }
    int level() const { return level_; }
    const String& currentAddress() const { return currentAddress_; }
    void setCurrentAddress(const String& address) { currentAddress_ = address; }
    const char* fileName() const { return fileName_; }
    const char* extraPath() const { return extraPath_; }

private:
    String pageUrlFrom(String url, bool keepPageId) const;

    int kind_;
    const char* fileName_;
    const char* keySuffix_;
    const char* extraPath_;
    String pageId_;
    String idList_;
    std::vector<NoticeEntry> entries_;
    unsigned unseen_ = 0;
    int level_ = 0;
    String currentAddress_;
};

class DownloadManager {
public:
    static constexpr int kItemCount = 3;

    explicit DownloadManager(const NoticeSources& sources);
    ~DownloadManager();
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;

    // The global manager (null until create).
    static DownloadManager* global();
    static DownloadManager* create(const NoticeSources& sources);
    static void destroy();

    void reset();
    void setSources(const NoticeSources& sources) { sources_ = sources; }
    const NoticeSources& sources() const { return sources_; }

    // The alternate source is on, or the first item's base address is configured and ends with '/'.
    bool isReady() const;
    void startDownloads(bool force);
    void startDownloadsForced() { startDownloads(true); }
    void startDownloadsAutoOpen() {
        autoOpen_ = true;
        startDownloads(true);
    }
    // Stores a value the application reads back (getNoticeRestartValue) and fetches the notices again on
    // the global manager (nothing without one).
    static void setValueAndRestart(int64_t value);
    // Per frame: when the downloads are done, parses what arrived and logs what failed; once the first item
    // names a page (with auto-open set), loads it into the hidden web view, once.
    void update();
    bool isStarted() const { return started_; }
    // Allowed once the loading is over and the game hands over to the mode after it (false before).
    void setAllowed(bool allowed) { allowed_ = allowed; }
    bool isAllowed() const { return allowed_; }

    unsigned getUnseenCount(int index) const;
    int getLevel(int index) const;
    bool isActiveNow(int index) const;
    int getMaxLevel() const;
    // -1 when the highest counted level is 2, the unseen total when it is 1, else 0.
    int getBadgeValue() const;
    unsigned getTotalUnseen() const;
    bool anyActiveNow() const;
    void markSeen(int index);
    String getPageUrl(int index, const String& extraPath) const;
    String getFirstPageUrl() const;
    // The home-shown state: 1 once the home screen was entered (0 before).
    void setHomeShownState(int state) { homeShownState_ = state; }
    int homeShownState() const { return homeShownState_; }
    // The page kind the web-content popup shows now (its selected tab's kind; -1 before any).
    void selectPageKind(int kind) { selectedPageKind_ = kind; }
    int selectedPageKind() const { return selectedPageKind_; }
    // The first item's document named a page (its page id is not empty).
    bool hasFirstPage() const;
    void setHasError(bool error) { hasError_ = error; }
    bool hasError() const { return hasError_; }
    void setPageOverride(const String& url) { pageOverride_ = url; }
    // The hidden web view the first page is preloaded into (null until then).
    const WebView* webView() const { return webView_.get(); }
    bool firstPageOpened() const { return firstPageOpened_; }
    // Reads item 2's downloaded file again (after its stored id list changed).
    void rereadThirdItem();
    // The notice site of an item's pages (DownloadItem::getBaseUrlPrefix).
    String getBaseUrlPrefix(int index) const;
    const DownloadItem& item(int index) const { return *items_[static_cast<size_t>(index < 0 || index >= kItemCount ? 0 : index)]; }
    int downloadsStarted() const { return downloadsStarted_; }

private:
    bool counts(int index) const;
    void startItem(DownloadItem& item);
    void onDownloaded(DownloadItem& item);

    NoticeSources sources_;
    std::unique_ptr<DownloadQueue> queue_;
    std::array<std::unique_ptr<DownloadItem>, kItemCount> items_;
    String pageOverride_;
    std::unique_ptr<WebView> webView_;
    bool started_ = false;
    bool allowed_ = false;
    bool hasError_ = false;
    bool autoOpen_ = true;
    bool firstPageOpened_ = false;
    int downloadsStarted_ = 0;
    int selectedPageKind_ = -1;
    int homeShownState_ = 0;
};

// The notice sources as the global manager has them; without a manager: a debug line and empty / false.
bool isAlternateNoticeSource();
// The page base of a kind (the alternate one with the alternate source on).
String getNoticeBaseUrl(int kind);
// The alternate document address of a kind.
String getNoticeAltUrl(int kind);
// The base address of kind 1 / kind 2, trimmed, is not empty.
bool hasSecondNoticeUrl();
bool hasThirdNoticeUrl();
// And a current home model allows the item (value 16 is not 1 / value 10041 is 1).
bool isSecondNoticeEnabled();
bool isThirdNoticeEnabled();
// The same questions of given sources.
String noticeBaseUrlOf(const NoticeSources& sources, int kind);
// The page base of the kind (noticeBaseUrlOf), trimmed, is not empty.
bool hasNoticeUrl(const NoticeSources& sources, int kind);
// Kind 0 always; kinds 1 and 2 when they have an address and the installed home's model allows them.
bool noticeItemEnabled(const NoticeSources& sources, int kind);
// The value setValueAndRestart stored last (0 before).
int64_t getNoticeRestartValue();

// The player whose seen versions are kept (none: keys without a player).
void setNoticePlayerId(const LongId* id);
// The key of a text for the current player.
String makePlayerKey(const String& text);
String getStoredNoticeIds();
// Stores the list; when the global manager's third item has a page id and parsed another list, its
// downloaded file is read again with the new one.
void setStoredNoticeIds(const String& ids);

} // namespace ql
