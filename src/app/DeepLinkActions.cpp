#include "app/DeepLinkActions.h"

#include <string>
#include <string_view>

#include "app/LinkRouter.h"
#include "app/Mode.h"
#include "app/ModeManager.h"
#include "core/LocalizedText.h"
#include "files/TextPaths.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// The parameter names, by number (param(n) is the n-th).
constexpr const char* kLinkParameterNames[16] = {
    "",      "id",     "mode",  "name",  "text",  "url",   "type",  "page",
    "tag",   "message", "value", "event", "flag",  "count", "label", "query",
};
// Forms a running battle still takes.
constexpr const char* kExemptForms[3] = {"home", "settings", "help"};
constexpr const char kBlockedTextKey[] = "TID_LINK_WAITS_FOR_BATTLE";
constexpr const char kTextDMarker[] = "&from=";
constexpr const char kIdPrefix[] = "#";

String deepLinkParam(const String& payload, int n) { return getUrlParameter(payload, String(kLinkParameterNames[n])); }

bool payloadStartsWith(std::string_view payload, std::string_view action) {
    return payload.size() >= action.size() && payload.compare(0, action.size(), action) == 0;
}

// A player or team id from the tag parameter; zero (not valid) when the tag does not decode.
LongId deepLinkId(const String& tag) {
    const String text = String(kIdPrefix) + tag;
    const PlayerTagCodec codec;
    int32_t high = -1, low = -1;
    if (tag.isEmpty() || !codec.isValidTag(text)) {
        return LongId();
    }
    codec.decodeTag(text, high, low);
    return high < 0 || low < 0 ? LongId() : LongId(high, low);
}

void setWhenNotEmpty(String& field, const String& value) {
    if (!value.isEmpty()) {
        field = value;
    }
}

} // namespace

PendingLinkAction& pendingLinkAction() {
    static PendingLinkAction action;
    return action;
}

bool deepLinksBlocked() {
    const ModeManager* modes = getModeManager();
    const Mode* battle = modes != nullptr ? modes->currentBattleMode() : nullptr;
    return battle != nullptr && battle->isReady();
}

bool executeDeepLink(const String& payload, bool fromGame) {
    PendingLinkAction& a = pendingLinkAction();
    const std::string_view text = payload.view();
    if (deepLinksBlocked()) {
        bool exempt = false;
        for (const char* form : kExemptForms) {
            exempt = exempt || payloadStartsWith(text, form);
        }
        if (!exempt) {
            ++a.refused;
            if (PopupManager* popups = PopupManager::findInstance()) {
                popups->showFloatingText(localized(String(kBlockedTextKey)));
            }
            return false;
        }
    }
    a.pendingLinkText = payload;
    a.pendingLinkFromGame = fromGame;
    const auto p = [&payload](int n) { return deepLinkParam(payload, n); };
    const auto is = [text](const char* action) { return payloadStartsWith(text, action); };
    if (is("home")) {
        a.pendingLinkKind = 1;
    } else if (is("profile")) {
        if (const String id = p(1); !id.isEmpty()) {
            a.pendingLinkKind = 8;
            a.target1 = id;
        }
    } else if (is("battle")) {
        a.pendingLinkKind = 12;
        setWhenNotEmpty(a.target1, p(1));
        setWhenNotEmpty(a.target2, p(2));
    } else if (is("clan")) {
        if (const String id = p(1); !id.isEmpty()) {
            a.pendingLinkKind = 9;
            a.target1 = id;
        }
    } else if (is("code")) {
        a.textA = p(1);
    } else if (is("shop")) {
        a.pendingLinkVariant = is("shop/gems") ? 1 : is("shop/gold") ? 2 : is("shop/offers") ? 3 : 0;
        a.textB = p(3);
        a.textC = p(4);
    } else if (is("web")) {
        a.pendingWebKind = 0;
        a.webTarget = normalizeDeepLink(p(5));
        const String type = p(6);
        a.webMode = type == "external" ? 1 : type == "popup" ? 2 : 0;
    } else if (is("news") || is("notice")) {
        a.pendingWebKind = 1;
        a.webTarget = normalizeDeepLink(p(5));
    } else if (is("help")) {
        a.pendingWebKind = 1;
        a.webTarget = normalizeDeepLink(p(7));
    } else if (is("forum")) {
        a.pendingWebKind = 2;
        String cut = payload;
        if (const size_t marker = text.find(kTextDMarker); marker != std::string_view::npos) {
            a.textD = getUrlParameter(payload, String("from"));
            cut = String::fromBytes(text.data(), static_cast<int>(marker), -1);
        }
        a.webTarget = normalizeDeepLink(deepLinkParam(cut, 5));
    } else if (is("survey")) {
        a.pendingWebKind = 3;
        a.webTarget = normalizeDeepLink(p(5));
    } else if (is("player")) {
        a.id1 = deepLinkId(p(8));
        if (!a.id1.isZero()) {
            a.pendingLinkKind = 7;
            a.textE = p(9);
        }
    } else if (is("team")) {
        a.id2 = deepLinkId(p(8));
        if (!a.id2.isZero()) {
            a.pendingLinkKind = 5;
            a.textF = p(9);
        }
    } else if (is("tag")) {
        setWhenNotEmpty(a.textG, p(8));
    } else if (is("feature")) {
        a.flagA = true;
    } else if (is("invite") || [&] {
                   const size_t query = text.find('?');
                   const size_t eq = query == std::string_view::npos ? query : text.find('=', query);
                   if (eq == std::string_view::npos) {
                       return false;
                   }
                   const size_t end = text.find_first_of("&#", eq + 1);
                   return text.substr(eq + 1, end == std::string_view::npos ? text.npos : end - eq - 1) == "invite";
               }()) {
        a.flagB = true;
        const size_t after = text.find_first_of("?&");
        a.textH = after == std::string_view::npos ? String()
                                                  : String::fromBytes(text.data() + after + 1,
                                                                      static_cast<int>(text.size() - after - 1), -1);
    } else if (is("event")) {
        a.textI = String();
        setWhenNotEmpty(a.textI, p(10));
    } else if (is("offer")) {
        setWhenNotEmpty(a.textJ, p(11));
        a.flagD = p(12) == "1";
        a.number = p(13).toInt();
        setWhenNotEmpty(a.textK, p(14));
    } else if (is("watch")) {
        a.pendingLinkKind = p(6) == "live" ? 7 : 5;
    } else if (is("search")) {
        a.textL = p(10).trim();
    } else if (is("find")) {
        a.pendingLinkKind = 10;
        a.textM = p(15).trim();
    } else if (is("replay")) {
        a.pendingLinkKind = 11;
    } else if (is("settings")) {
        a.flagC = true;
    } else if (is("gift")) {
        if (getUrlParameter(payload, String("confirm")) == "yes") {
            a.textO = p(10);
        }
    }
    return true;
}

} // namespace ql
