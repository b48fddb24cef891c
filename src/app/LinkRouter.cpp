/*
 * Routes a link through a fixed chain: the start-up holder first, then the game's own deep links,
 * then the LINE and Kakao SDKs and the general link handler. routeUrl drives the chain, and
 * linkRouterResolve does the deep-link part by normalizing the text, trying its payload as an
 * action and then following at most one further link, taken from the fragment, the forward
 * parameter or an older form. The string helpers beneath it pass values on still percent-encoded
 * unless they say otherwise. Two globals are shared: the borrowed holder and the parked flag,
 * which routeUrl clears and the resolver sets.
 */
#include "app/LinkRouter.h"
#include "ui/PanelOperations.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "app/KakaoBridge.h"
#include "app/DeepLinkActions.h"
#include "app/LineBridge.h"
#include "app/WebAccountPage.h"
#include "app/PendingLinkRequests.h"
#include "core/Log.h"
#include "core/Utf8.h"
#include "port/line/NovaKit.h"

namespace ql {

namespace dl = deep_link;

namespace {

// Borrowed: the holder must stay alive until another one, or null, is set in its place.
StartupLinkHolder* g_startupLinkHolder = nullptr;
// Only routeUrl clears this, so a direct resolveDeepLink call can raise it but leaves an earlier
// true standing.
bool g_lastRoutedParked = false;

bool linkRouterStartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

String linkRouterString(std::string_view text) { return String::fromBytes(text.data(), static_cast<int>(text.size()), -1); }

// The payload without its leading markers.
std::string_view linkRouterDropMarkers(std::string_view rest) {
    // The long marker is looked for only after the short one was dropped: "./open/clan?id=5" gives
    // "clan?id=5", while "open/clan?id=5" stays whole.
    if (linkRouterStartsWith(rest, dl::kShortMarker)) {
        rest.remove_prefix(std::string_view(dl::kShortMarker).size());
        if (linkRouterStartsWith(rest, dl::kLongMarker)) {
            rest.remove_prefix(std::string_view(dl::kLongMarker).size());
        }
    }
    return rest;
}

// The older link forms: the value stood where the action stands now, and the query (five forms) or the
// fragment (three) named the action.
struct OldQueryForm {
    const char* query;
    const char* path;
    const char* parameter; // the command part is copied under this name
};
// Each row turns a payload "value?query" into "path?parameter=value": "123?p" becomes
// "profile?id=123", and "tanks?s" becomes "search?value=tanks".
constexpr OldQueryForm kOldQueryForms[5] = {
    {"p", "profile", "id"}, {"c", "clan", "id"}, {"s", "search", "value"}, {"e", "event", "value"}, {"f", "find", "query"},
};

} // namespace

String rewriteOldDeepLink(const String& link) {
    if (!isDeepLink(link)) {
        return String();
    }
    LinkParts parts = splitBridgeUrl(link);
    // The value is what follows the base (the command of the own scheme; the path of a web form).
    const String payload = deepLinkPayload(link);
    const std::string_view rest = payload.view();
    // Overwrites the command from the split with the payload up to its query or fragment, so the
    // scheme and web forms give the same value and the markers are gone. Without '?' or '#' the
    // whole payload is the value.
    parts.command = linkRouterString(rest.substr(0, rest.find_first_of("?#")));
    if (parts.command.isEmpty()) {
        return String();
    }
    for (const OldQueryForm& form : kOldQueryForms) {
        // The whole query has to equal the letter, so "123?p&x=1" is no old profile link. The
        // rewritten link has a query such as "id=123", which matches no row, so it is not
        // rewritten again.
        if (parts.query == form.query) {
            return addUrlParameter(makeDeepLink(String(form.path)), String(form.parameter), parts.command);
        }
    }
    if (parts.fragment == "help") {
        return addUrlParameter(makeDeepLink(String("help")), String("page"), parts.command);
    }
    if (parts.fragment == "shop") {
        return addUrlParameter(addUrlParameter(makeDeepLink(String("shop")), String("name"), parts.command),
                               String("text"), getUrlParameter(link, String("t")));
    }
    // The value in front of the query is required but not used here; the code comes from the
    // "code" parameter, and is appended exactly as written, without the decoding that
    // addUrlParameter does.
    if (parts.fragment == "code" && getUrlParameter(link, String(dl::kOldCodeSourceParameter)) == dl::kOldCodeSource) {
        return makeDeepLinkWith(String("code?id="), getUrlParameter(link, String("code")));
    }
    return String();
}

namespace {

void linkRouterResolve(const String& link, bool fromGame, int depth) {
    // The depth starts at 0, so with a limit of 4 the first link and up to four links followed
    // from it are handled. The length is checked at each level because a decoded or rewritten link
    // is a new text.
    if (depth > dl::kMaxDepth || link.length() > dl::kMaxRoutedLength) {
        return;
    }
    const String normalized = normalizeDeepLink(link);
    const String payload = deepLinkPayload(normalized);
    // The pending link action first; a link refused while a battle runs asks for nothing else.
    if (!payload.isEmpty() && executeDeepLink(payload, fromGame)) {
        // Parked links are put into the own-scheme form whichever base or inner marker they came
        // with. Parking does not end the work: the same link may still carry a nested or forwarded
        // link below.
        const String gameLink = String(dl::kOwnBase) + payload;
        if (PendingLinkRequests::instance().parkLink(gameLink, false)) {
            g_lastRoutedParked = true;
        }
    }
    // A foreign address with the inner marker has a payload and so gets its action above, but its
    // fragment and parameters are not followed.
    if (!isDeepLink(normalized)) {
        return;
    }
    // A game link in the fragment wins over the forward parameter, and both win over the older
    // forms; each branch returns, so one level follows one link at most.
    const String fragmentLink = splitBridgeUrl(normalized).fragment;
    if (!fragmentLink.isEmpty() && isDeepLink(fragmentLink)) {
        linkRouterResolve(fragmentLink, fromGame, depth + 1);
        return;
    }
    const String forward = getUrlParameter(normalized, String(dl::kForwardParameter));
    if (!forward.isEmpty()) {
        // The forward value arrives percent-encoded; without decoding, its "://" could be hidden
        // and the next level would not recognise a base.
        linkRouterResolve(percentDecode(forward), fromGame, depth + 1);
        return;
    }
    const String current = rewriteOldDeepLink(normalized);
    if (!current.isEmpty()) {
        linkRouterResolve(current, fromGame, depth + 1);
    }
}

} // namespace

LinkParts splitBridgeUrl(const String& link) {
    WebAccountPage::CommandParts parts = WebAccountPage::splitCommandUrl(link);
    return LinkParts{std::move(parts.prefix), std::move(parts.command), std::move(parts.query), std::move(parts.fragment)};
}

void setStartupLinkHolder(StartupLinkHolder* holder) { g_startupLinkHolder = holder; }

bool isDeepLink(const String& link) {
    const std::string_view text = link.view();
    // The loop stops at kBaseCount, so the fourth base is in the table but is not accepted while
    // the build option is off. The comparison is case-sensitive.
    for (int i = 0; i < dl::kBaseCount; ++i) {
        if (linkRouterStartsWith(text, dl::kBases[i])) {
            return true;
        }
    }
    return false;
}

bool deepLinkPayloadStartsWith(const String& link, const String& prefix) {
    return deepLinkPayload(link).startsWith(prefix);
}

String deepLinkPayload(const String& link) {
    const std::string_view text = link.view();
    for (int i = 0; i < dl::kBaseCount; ++i) {
        const std::string_view base = dl::kBases[i];
        if (linkRouterStartsWith(text, base)) {
            return linkRouterString(linkRouterDropMarkers(text.substr(base.size())));
        }
    }
    // Reached only when the text starts with none of the bases. The first occurrence of the marker
    // counts, wherever it stands in the text.
    const size_t inner = text.find(dl::kInnerMarker);
    if (inner != std::string_view::npos) {
        return linkRouterString(linkRouterDropMarkers(text.substr(inner + std::string_view(dl::kInnerMarker).size())));
    }
    return String();
}

String normalizeDeepLink(const String& link) {
    std::string text(link.view());
    // The search restarts at the beginning after each splice, so a run shrinks completely: "&&&"
    // becomes "&&" and then "&".
    auto replaceAll = [&text](std::string_view from, std::string_view to) {
        // Every replacement shortens the text, so this ends.
        // Spliced as a new text rather than replaced in place: GCC 12 reports the in-place replace of a
        // string view as an overlapping copy.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from)) {
            std::string spliced = text.substr(0, at);
            spliced += to;
            spliced += std::string_view(text).substr(at + from.size());
            text = std::move(spliced);
        }
    };
    // The order matters: "&amp;" has to become '&' before the doubled separators are looked for.
    // "?&amp;id=5" turns into "?&id=5" and, by the last step, into "?id=5".
    replaceAll("&amp;", "&");
    replaceAll("qlgame:///", "qlgame://");
    replaceAll("??", "?");
    replaceAll("&&", "&");
    replaceAll("?&", "?");
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

String getUrlParameter(const String& link, const String& name) {
    const std::string_view text = link.view();
    if (name.isEmpty()) {
        return String();
    }
    // The lower-case copies serve only the search. Changing ASCII letters keeps every byte in its
    // place, so positions found in the copy are valid in the original text.
    std::string lower(text), key(name.view());
    for (char& c : lower) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (char& c : key) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    key += '=';
    const size_t queryEnd = lower.find('#');
    const size_t queryStart = lower.find('?');
    // Without a '#', queryEnd is npos, which is larger than any position, so the query then runs
    // to the end of the text.
    if (queryStart == std::string::npos || queryStart > queryEnd) {
        return String(); // a '?' inside the fragment starts no query
    }
    for (size_t at = lower.find(key, queryStart); at != std::string::npos && at < queryEnd; at = lower.find(key, at + 1)) {
        const char before = lower[at - 1];
        if (before != '?' && before != '&') {
            continue; // "xforward=" is not "forward="
        }
        const size_t valueStart = at + key.size();
        size_t valueEnd = text.find_first_of("&#", valueStart);
        if (valueEnd == std::string_view::npos) {
            valueEnd = text.size();
        }
        // Cut from the original text, so the value keeps its case: "?ID=Ab&n=2" asked for "id"
        // gives "Ab". The first match wins, the value is not percent-decoded, and a present but
        // empty value looks the same as an absent one.
        return linkRouterString(text.substr(valueStart, valueEnd - valueStart));
    }
    return String();
}

String percentDecode(const String& text) {
    const std::string_view in = text.view();
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Only the '%' itself is skipped; what follows is copied by the next rounds, so "a%4"
        // gives "a4".
        if (i + 2 >= in.size()) {
            continue; // fewer than two characters after it: the '%' is dropped
        }
        const int high = parseHexDigit(static_cast<unsigned char>(in[i + 1])), low = parseHexDigit(static_cast<unsigned char>(in[i + 2]));
        if (high < 0 || low < 0) {
            out += in[i]; // not an escape: copied as it is
            continue;
        }
        const char byte = static_cast<char>(high * 16 + low);
        if (byte == '\0') {
            break;
        }
        out += byte;
        // Steps over the two digits, the loop adding the third step. Decoded bytes are not scanned
        // again, so "%2541" gives "%41" and not "A".
        i += 2;
    }
    return String::fromBytes(out.data(), static_cast<int>(out.size()), -1);
}

String addUrlParameter(const String& link, const String& name, const String& value) {
    // Chosen from the link so far, so calls can be nested: the first parameter gets '?', the next
    // one '&'. The value is decoded as it is appended; the name is used as given.
    const char* separator = link.view().find('?') != std::string_view::npos ? "&" : "?";
    return link + String(separator) + name + String("=") + percentDecode(value);
}

// Either index lies within kBaseCount for its build, so isDeepLink accepts what is built here and
// the resolver can take it up again.
String makeDeepLink(const String& path) { return String(dl::kBases[dl::kFourthBaseBuild ? 2 : 1]) + path; }

String makeDeepLinkWith(const String& fixedPath, const String& text) { return makeDeepLink(fixedPath) + text; }

bool startupLinkHandler(StartupLinkHolder& holder, const String& link) {
    if (!isDeepLink(link)) {
        return false;
    }
    // The action parameter takes precedence over the payload's first part, so a link with another
    // path still counts when its parameter names the start-up action.
    String action = getUrlParameter(link, String(dl::kActionParameter));
    if (action.isEmpty()) {
        const String payload = deepLinkPayload(link);
        const std::string_view text = payload.view();
        action = linkRouterString(text.substr(0, text.find_first_of("?#")));
    }
    if (action != dl::kStartupAction) {
        return false;
    }
    holder.fragment = splitBridgeUrl(link).fragment;
    // A start-up link without a fragment is taken too and clears what an earlier one left. The
    // holder is untouched when the link is refused.
    holder.hasFragment = !holder.fragment.isEmpty();
    return true;
}

int resolveDeepLink(const String& link, bool fromGame) {
    linkRouterResolve(link, fromGame, 0);
    return 0;
}

bool lastRoutedLinkParked() { return g_lastRoutedParked; }

bool routeUrl(const String& url, const String& sourceApplication, bool fromGame) {
    // Cleared before the length check, so a refused link does not report the parking of the one
    // before it.
    g_lastRoutedParked = false;
    if (url.isEmpty() || url.length() > dl::kMaxRoutedLength) {
        return false;
    }
    // A link the holder takes ends the chain; neither the resolver nor the SDKs see it.
    if (g_startupLinkHolder != nullptr && startupLinkHandler(*g_startupLinkHolder, url)) {
        return true;
    }
    resolveDeepLink(url, fromGame); // never takes the link: the SDKs may want it too
    bool handled = false;
    const std::string text(url.view());
    if (LineBridge* line = getLineBridge(); line != nullptr && line->isActive() && line->kitBridge() != nullptr) {
        // Only the link's length goes into the log: a log-in return address carries a one-time code.
        debugLog(String::format("LINE: a link of %d bytes offered", url.length()));
        const std::map<std::string, std::string> options = {
            {line::kOpenSourceKey, std::string(sourceApplication.view())},
            {line::kOpenModeKey, line::kOpenModeValue},
        };
        handled = linecorp::nova::Kit::instance().openUrl(text, options);
    }
    if (KakaoBridge* kakao = getKakaoBridge(); kakao != nullptr && kakao->controller() != nullptr) {
        // Only the link's length goes into the log: a log-in return address carries a one-time code.
        debugLog(String::format("Kakao: a link of %d bytes offered", url.length()));
        KakaoGameSdk& sdk = kakao->controller()->sdk();
        if (sdk.isLoginUrl(text)) {
            // The call stands to the left of "||" so that it runs even when LINE already took the
            // link; the link handler below is asked in the same way.
            handled = sdk.handleOpenUrl(text) || handled;
        }
    }
    handled = getLinkHandler().takesLink(url.c_str()) || handled;
    // Parking a request does not count as handled, so a caller that needs to know asks
    // lastRoutedLinkParked.
    return handled && !url.startsWith(dl::kUnhandledPrefix);
}

bool openUrlFromGame(const String& url) { return routeUrl(url, String(), true); }

} // namespace ql
