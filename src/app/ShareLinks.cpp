/*
 * Builds the links players share and carries out the shares themselves. The link makers join fixed
 * bases with the game's name, a player's tag and escaped text; urlEscape is what keeps foreign
 * characters from breaking a path or a query. The share functions look up the player or team room,
 * make the link, report it as a client event, then pass it to the platform's share or to
 * KakaoBridge. Team links and invites are also recorded in the context's sharedLinks. Player,
 * context and bridge may each be absent, and the functions test for that.
 */
#include "app/ShareLinks.h"

#include <memory>
#include <string>

#include "app/DeviceReport.h"
#include "app/HomeScreenActions.h"
#include "app/HomeUiContext.h"
#include "app/KakaoBridge.h"
#include "app/ModeManager.h"
#include "app/NativeUi.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/SelectedGameData.h"
#include "files/TextPaths.h"
#include "home/PlayerState.h"
#include "net/ClientEvent.h"
#include "ui/PopupManager.h"

namespace ql {

using namespace share_links;

namespace {

// The selected game's name in lower case (ASCII letters only change), escaped for a path part.
String lowerGameName() {
    const GameData* game = getSelectedGameData();
    if (game == nullptr) {
        // Without a selected game the links keep an empty part where the name would stand.
        return String();
    }
    std::string name(game->getName().c_str());
    for (char& c : name) {
        // Bytes outside A to Z pass unchanged, so multi-byte characters stay whole: "My Game"
        // becomes "my game", and its space is then escaped.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return urlEscape(String(name.c_str()));
}

const PlayerState* sharePlayer() {
    ModeManager* modes = getModeManager();
    // Stricter than playerName below: a share needs a running home mode, not just a player state.
    if (modes == nullptr || modes->currentHomeMode() == nullptr) {
        return nullptr;
    }
    return currentPlayerState();
}

String playerName() {
    const PlayerState* player = currentPlayerState();
    return player != nullptr ? player->getName() : String();
}

// The localized text with its name placeholder replaced by the name.
String textWithName(const char* key, const String& name) {
    // The replacement works on a copy, so the loaded text keeps its placeholder for the next
    // share.
    return String(*getLocalizedText(key)).replace(String(kNamePlaceholder), name);
}

void sendLinkEvent(const char* name, const String& link) {
    auto event = std::make_unique<ClientEvent>(String(name));
    event->setParam(String(kLinkParam), link);
    ClientEvent::send(event);
}

// The platform's share of a text and a link. The share target takes the text, the link and the two
// completion texts; the sheet's title is not a part of the desktop's share.
void shareTextAndLink(const String& text, const String& /*title*/, const String& link, const String& doneTitle,
                      const String& doneText) {
    shareTextAndUrl(text, link, doneTitle, doneText);
}

} // namespace

// ---- link texts ----

String shortTagOf(const LongId* id) {
    if (id == nullptr) {
        return String();
    }
    const String tag = makeTagForId(*id);
    // Drops the tag's first character. The empty tag is returned before that, as it has no
    // character to drop.
    return tag.isEmpty() ? tag : tag.substring(1);
}

String makeInviteLink(const std::optional<String>& tag, bool wrap) {
    // No tag gives the bare base. The temporary String from urlEscape lives until the whole
    // statement ends, so its c_str() is still valid inside format.
    const String link = String::format("%s%s", kFirstLinkBase, tag.has_value() ? urlEscape(*tag).c_str() : "");
    // Wrapping escapes the finished link a second time, slashes included, so that it travels as a
    // single path part behind the host; a tag's own escapes are therefore escaped again.
    return wrap ? String::format("%s/%s", kLinkHost, urlEscape(link).c_str()) : link;
}

String makeCodeLink(const String& code) {
    const PlayerState* player = currentPlayerState();
    // The player's own short tag goes between the game's name and the code; without a player that
    // part is empty and the slashes remain.
    const String own = player != nullptr ? shortTagOf(&player->playerId) : String();
    return String::format("%s%s/%s/%s%s", kShareBase, lowerGameName().c_str(), own.c_str(), urlEscape(code).c_str(), "");
}

String makeTagLink(const String& tag) {
    return String::format("%s%s/%s%s", kShareBase, lowerGameName().c_str(), urlEscape(tag).c_str(), "");
}

String makeIdLink(const LongId* id, const String& text) {
    // Only the text is escaped here; the short tag is inserted as it is. A null id leaves its part
    // empty.
    return String::format("%s%s/%s/%s%s", kShareBase, lowerGameName().c_str(), shortTagOf(id).c_str(),
                          urlEscape(text).c_str(), "");
}

String makeHostedIdLink(const LongId* id, const String& text) {
    return String::format("%s/%s/%s/%s", kLinkHost, kLinkPath, shortTagOf(id).c_str(), urlEscape(text).c_str());
}

String linkHost() { return String(kLinkHost); }

String linkBase() { return String(kShareBase); }

bool isKnownLinkBase(const String& text) {
    // Compares whole strings: a base followed by a tag or code does not match.
    return text == String(kShareBase) || text == String(kFirstLinkBase) || text == String(kThirdLinkBase);
}

// ---- escaping ----

String urlEscape(const String& text) {
    const std::string_view bytes = text.view();
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // As unsigned, bytes from 128 up fail the ranges and reach the format as positive numbers.
        // A character of two UTF-8 bytes thus gives two escapes.
        const auto b = static_cast<unsigned char>(c);
        // Letters, digits, '-', '.' and '_' are kept; space, '/', '%' and '~' are not.
        // isAppShareUrl repeats this set, so a change here must be made there as well, or it will
        // refuse URLs built by makeAppShareUrl.
        const bool kept = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                          b == '.' || b == '_';
        if (kept) {
            out.push_back(c);
        } else {
            out += String::format(kEscapeFormat, static_cast<unsigned>(b)).c_str();
        }
    }
    return String(out.c_str());
}

String makeAppShareUrl(const String& text) { return String::format(kAppShareFormat, urlEscape(text).c_str()); }

// The parameters do not follow the argument order: first goes to a, second to b and escaped to c.
// All three are escaped here, so percent signs already in an argument are escaped once more. The
// base is copied as given and must not carry a query of its own, because "?a=" is added.
String makeQueryUrl(const String& base, const String& first, const String& escaped, const String& second) {
    std::string url;
    url.reserve(256);
    url += base.c_str();
    url += "?a=";
    url += urlEscape(first).c_str();
    url += "&v=1";
    url += "&s=";
    url += "game";
    url += "&t=";
    url += "share";
    url += "&b=";
    url += urlEscape(second).c_str();
    url += "&c=";
    url += urlEscape(escaped).c_str();
    return String(url.c_str());
}

String makeEscapedPairUrl(const String& a, const String& b, const String& c) {
    // The first value follows the base directly, so the base has to end where that value belongs.
    return String(kQueryLinkBase) + urlEscape(a) + String("&b=") + urlEscape(b) + String("&c=") + urlEscape(c);
}

// ---- shares ----

bool performPendingShare(ShareRequest& request) {
    // Nothing to do counts as success, so false is left for one case: the external URL did not
    // open.
    if (!request.pending || !request.code.has_value()) {
        return true;
    }
    const PlayerState* player = sharePlayer();
    if (request.channel == 1) {
        if (player != nullptr) {
            const String link = makeCodeLink(*request.code);
            const String text = textWithName(kCodeShareText, player->getName());
            // Text and link are joined first and escaped together by makeAppShareUrl, so the
            // receiving app gets them as one message.
            const String url = String::format("%s %s", text.c_str(), link.c_str());
            if (!openExternalUrl(makeAppShareUrl(url))) {
                return false; // not shared: the request stays for its owner
            }
        }
    } else if (request.channel == 0) {
        const String link = makeCodeLink(*request.code);
        if (player != nullptr) {
            sendLinkEvent(kCodeShareEvent, link);
            shareTextAndLink(textWithName(kCodeShareText, player->getName()), *getLocalizedText(kCodeShareTitle), link,
                             *getLocalizedText(kCodeShareDoneTitle), *getLocalizedText(kCodeShareDoneText));
        }
    }
    // Reached also without a player or with a channel other than 0 and 1: the request is then
    // closed with nothing shared. Only the early return above keeps it pending for another try.
    request.pending = false;
    return true;
}

bool isAppShareUrl(std::string_view url) {
    const std::string_view prefix(kAppSharePrefix);
    // substr clamps its length, so a URL shorter than the prefix just compares unequal. The prefix
    // alone, with no text after it, is accepted.
    if (url.substr(0, prefix.size()) != prefix) {
        return false;
    }
    // Only what urlEscape writes may follow: kept bytes and well-formed escapes.
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    for (size_t i = prefix.size(); i < url.size(); ++i) {
        const char c = url[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" at the end fails, "%41" passes.
            // Lower-case hex digits fail too.
            if (i + 2 >= url.size() || !hex(url[i + 1]) || !hex(url[i + 2])) {
                return false;
            }
            // Skips the two digits just checked; the loop's own step then passes the percent
            // sign's place.
            i += 2;
        } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_')) {
            return false;
        }
    }
    return true;
}

void shareTeamLink() {
    HomeUiContext* context = HomeUiContext::findInstance();
    if (context == nullptr || context->teamRoom == nullptr) {
        // Without a team room the player gets a notice if a popup manager exists; no event is sent
        // and no link recorded.
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(*getLocalizedText(kNoTeamText), PopupManager::kWhite);
        }
        return;
    }
    const std::optional<String> tag = context->teamRoomTag();
    // A room without a tag still shares a link, with its last part empty.
    const String link = makeTagLink(tag.has_value() ? *tag : String());
    // Recorded before the platform's share starts, so the entry does not prove that the player
    // completed it.
    context->sharedLinks.push_back(link);
    sendLinkEvent(kTeamShareEvent, link);
    shareTextAndLink(textWithName(kTeamShareText, playerName()), *getLocalizedText(kTeamShareTitle), link,
                     *getLocalizedText(kTeamShareDoneTitle), *getLocalizedText(kTeamShareDoneText));
}

bool sendPlatformTeamInvite(const LongId& friendGameId) {
    KakaoBridge* bridge = getKakaoBridge();
    if (bridge == nullptr || !bridge->isActive()) {
        return false;
    }
    String userId;
    bool found = false;
    // Translates the game id into the platform's user id through the bridge's friend entries; the
    // first match wins and null entries are passed over.
    for (const std::unique_ptr<FriendEntry>& entry : bridge->entries) {
        if (entry != nullptr && entry->playerId == friendGameId) {
            userId = entry->kakaoId;
            found = true;
            break;
        }
    }
    HomeUiContext* context = HomeUiContext::findInstance();
    const std::optional<String> roomTag = context != nullptr ? context->teamRoomTag() : std::nullopt;
    // The separate flag decides, not an empty user id. Without a context or tag the invite still
    // goes out, with the bare invite link.
    return found && sendKakaoInvite(*bridge, userId, playerName(), roomTag);
}

bool sendKakaoInvite(KakaoBridge& bridge, const String& userId, const String& name, const std::optional<String>& tag) {
    // Tested again because this function can also be called directly with a bridge.
    if (!bridge.isActive()) {
        return false;
    }
    // The platform's account name goes first; the player's name stands in only when that is empty.
    const String sender = bridge.accountName.isEmpty() ? name : bridge.accountName;
    const String link = makeInviteLink(tag, false);
    // The friend is marked before the message is sent, and nothing here takes the mark back. The
    // final true means the invite was handed to the bridge, not that it arrived.
    bridge.markInvited(userId, 1);
    auto event = std::make_unique<ClientEvent>(String(kInviteEvent));
    event->setParam(String(kPlatformParam), String(kPlatformValue));
    event->setParam(String(kKindParam), String(kKindValue));
    event->setParam(String(kFriendParam), userId);
    ClientEvent::send(event);
    bridge.sendInviteMessage(userId, sender, link, String(kInviteTemplateName));
    if (HomeUiContext* context = HomeUiContext::findInstance()) {
        context->sharedLinks.push_back(link);
    }
    return true;
}

} // namespace ql
