/*
 * Takes links of the game's own scheme apart and later carries out what they ask. parkLink() only
 * checks a link and copies its decoded parameters into fields; processPendingRequests() walks
 * those fields in a fixed order, acts on the filled ones and empties them. Screens and offers wait
 * while the home is being entered, and a banner waits while another is up; the other requests get
 * one attempt, whether it works or not. Redeeming and tag contact share homeRequestCounter, so one
 * holds back the other. Outcomes are noted in handled.
 */
#include "app/PendingLinkRequests.h"
#include "app/HomeUiContext.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "app/AccountInfo.h"
#include "app/GameInstance.h"
#include "app/HomeMode.h"
#include "app/HomeModelViews.h"
#include "app/RewardViewMaker.h"
#include "app/ListUpdateState.h"
#include "app/QLIDManager.h"
#include "app/WebContentPopup.h"
#include "app/WebPage.h"
#include "core/Log.h"
#include "core/Utf8.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table56Data.h"
#include "files/TextPaths.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/OfferQueries.h"
#include "home/RewardLists.h"
#include "net/CatalogueMessage.h"
#include "net/ClientEvent.h"
#include "net/MessageManager.h"
#include "ui/PopupParts.h"
#include "ui/Button.h"
#include "ui/ConnectionPopup.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

constexpr int32_t kRedeemType = 14371;
constexpr int32_t kContactTagType = 14358;
constexpr int32_t kGroupLinkType = 18686;
constexpr int32_t kMaxValueLength = 512;

int hexValue(char c) { return parseHexDigit(static_cast<unsigned char>(c)); }

// Percent-decoding; '+' is a space. A broken escape is kept as it stands; a decoded zero byte ends it.
std::string decodeComponent(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text: "%41" gives 4 * 16 + 1 = 65, the letter A, while a
        // trailing "%4" is copied as it is.
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            const char decoded = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            if (decoded == '\0') {
                break;
            }
            out += decoded;
            i += 2;
        } else {
            out += c == '+' ? ' ' : c;
        }
    }
    return out;
}

// The open web-content popup (kind 29), if any.
WebContentPopup* linkRequestsWebContentPopup() {
    PopupManager* popups = getPopupManager();
    return popups != nullptr ? popups->findOpenPopup<WebContentPopup>(web_content::kPopupKind) : nullptr;
}

bool send(std::unique_ptr<CatalogueMessage, MessageDeleter> message) {
    return sendToServer(std::move(message));
}

void floatText(const char* text) {
    if (PopupManager* popups = getPopupManager()) {
        popups->showFloatingText(String(text));
    }
}

// Accepts the text only when it is a decimal number to its last character: "12" gives 12, while
// "12x" or an empty text gives the fallback. Where long is wider than int32_t, the range test
// sends a larger number to the fallback as well.
int32_t toInt(const String& text, int32_t fallback) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value)
                                                                                           : fallback;
}

} // namespace

// Walks the pieces between '&' and lets the first one starting with the key and '=' decide. For
// key "row" in "code=AB&row=x", the first piece does not match, the next starts at 8, and the
// value is the one character at 12. Because the '=' is part of the comparison, "rows=x" does not
// count as "row". An empty value still returns true; a value over the length limit returns false
// like a missing one, and false leaves out unchanged.
bool linkParameter(const String& query, const char* key, String& out) {
    const std::string q(query.c_str());
    const std::string k = std::string(key) + "=";
    size_t start = 0;
    // start may equal the size, for an empty last piece; the next step puts it past the end and
    // stops the loop.
    while (start <= q.size()) {
        size_t end = q.find('&', start);
        if (end == std::string::npos) {
            end = q.size();
        }
        if (q.compare(start, k.size(), k) == 0 && end - start >= k.size()) {
            const std::string value = decodeComponent(q.substr(start + k.size(), end - start - k.size()));
            if (value.size() > static_cast<size_t>(kMaxValueLength)) {
                return false;
            }
            out = String(value.c_str());
            return true;
        }
        start = end + 1;
    }
    return false;
}

PendingLinkRequests& PendingLinkRequests::instance() {
    static PendingLinkRequests requests;
    return requests;
}

// Splits the link into action and query, then matches the action against the known ones with their
// required parameters. Nothing is sent or opened here, so parking needs no home. A missing
// required parameter makes the condition false and falls through to the refusal at the end, as an
// unknown action does.
bool PendingLinkRequests::parkLink(const String& link, bool fromNotification) {
    const std::string text(link.c_str());
    const std::string scheme(GameInstance::kOwnScheme);
    if (text.size() > static_cast<size_t>(kMaxLinkLength) || text.compare(0, scheme.size(), scheme) != 0) {
        debugLog("link: not one of the game's links");
        return false;
    }
    const std::string rest = text.substr(scheme.size());
    const size_t mark = rest.find('?');
    // Without a '?' mark is npos, and substr() then takes the whole rest as the action, as for a
    // plain "help".
    const std::string action = rest.substr(0, mark);
    const String query(mark == std::string::npos ? "" : rest.substr(mark + 1).c_str());
    // Scratch values, so that a link lacking its second required parameter, such as watch without
    // text, has not yet overwritten any field.
    String a, b, c;
    // A required parameter: present and not empty.
    auto required = [&query](const char* key, String& out) { return linkParameter(query, key, out) && !out.isEmpty(); };
    bool parked = false;
    if (action == "redeem" && required("code", a)) {
        redeemCode = a;
        // True as soon as the link has a row parameter, even an empty one; the value is then sent
        // along with row 0.
        redeemFlag = linkParameter(query, "row", redeemRowName);
        redeemValue = linkParameter(query, "value", b) ? toInt(b, 0) : 0;
        parked = true;
    } else if (action == "tag" && required("id", a)) {
        playerTag = a;
        parked = true;
    } else if (action == "watch" && required("key", a) && required("text", b)) {
        watchKey = a;
        watchText = b;
        watchValue = linkParameter(query, "value", c) ? toInt(c, 0) : 0;
        parked = true;
    } else if (action == "group" && required("link", a)) {
        groupLinkText = a;
        parked = true;
    } else if (action == "help") {
        helpPage = true;
        parked = true;
    } else if (action == "account") {
        accountLink = true;
        linkParameter(query, "view", accountLinkText);
        parked = true;
    } else if (action == "page" && required("text", a)) {
        pageText = a;
        // No mode means 2, the notice popup. A mode that is no number becomes -1, which no branch
        // of step 12 takes, so the page is dropped there.
        pageMode = linkParameter(query, "mode", b) ? toInt(b, -1) : 2;
        pageKind = linkParameter(query, "kind", b) ? toInt(b, 0) : 0;
        if (linkParameter(query, "label", c)) {
            pageButtonLabel = c;
        }
        parked = true;
    } else if (action == "banner" && required("text", a)) {
        bannerText = a;
        parked = true;
    } else if ((action == "offer" || action == "event") && required("data", a)) {
        // The data is the decoded text taken byte for byte; it holds no zero byte, because
        // decoding stops at one.
        const std::string bytes(a.c_str());
        (action == "offer" ? offerBlob : eventBlob).assign(bytes.begin(), bytes.end());
        linkParameter(query, "text", action == "offer" ? offerBlobText : eventBlobText);
        parked = true;
    } else if (action == "feature") {
        openFeature = true;
        parked = true;
    } else if (action == "invite" && required("text", a)) {
        groupInvite = a;
        parked = true;
    } else if (action == "screen" && required("id", a)) {
        // An id that is no number becomes -1, the mark for no screen, and the test of parked below
        // then refuses the link.
        targetScreen = toInt(a, -1);
        linkParameter(query, "name", targetName);
        linkParameter(query, "name2", targetName2);
        linkParameter(query, "text", targetText);
        parked = targetScreen >= 0;
    }
    if (!parked) {
        debugLog("link: an unknown action or a missing parameter");
        return false;
    }
    // Set only for an accepted link, because a filled linkText is what makes
    // processPendingRequests() send the event.
    linkText = link;
    linkFromNotification = fromNotification;
    return true;
}

// Empties bytes and text whether or not a handler took them, so a request without a handler is
// logged once and not tried again on later passes. Both parameters refer to the parked fields
// themselves, which is why clearing follows the call: the handler is given them in place.
void PendingLinkRequests::handBlob(const BlobHandler& handler, std::vector<uint8_t>& bytes, String& text,
                                   const char* what) {
    if (bytes.empty()) {
        return;
    }
    if (handler) {
        handler(bytes, text);
        handled.push_back(String(what));
    } else {
        debugLog(String::format("link: no handler for the %s", what).c_str());
    }
    bytes.clear();
    text = String();
}

// Tests the field that marks a request, not its extra parameters such as redeemRowName, which mean
// nothing alone. Screen numbers start at 0, so an empty target is -1 and not 0.
bool PendingLinkRequests::hasParked() const {
    return !linkText.isEmpty() || targetScreen >= 0 || !redeemCode.isEmpty() || !playerTag.isEmpty() ||
           !groupLinkText.isEmpty() || helpPage || accountLink || !watchKey.isEmpty() || !pageText.isEmpty() ||
           !noticeText.isEmpty() || !bannerText.isEmpty() || !offerBlob.empty() || !eventBlob.empty() || openFeature ||
           !groupInvite.isEmpty();
}

// Assigning a fresh object puts members back to their defaults, so whatever has to outlive the
// reset must be moved aside before it and moved back after. A member added later is reset too
// unless it gets the same treatment here.
void PendingLinkRequests::clearAll() {
    std::vector<String> seen = std::move(handled);
    BlobHandler offers = std::move(offerHandler);
    BlobHandler events = std::move(eventHandler);
    std::function<bool()> feature = std::move(featureHandler);
    std::function<void(const String&)> invites = std::move(groupInviteHandler);
    auto opener = std::move(homeScreenOpener);
    *this = PendingLinkRequests();
    handled = std::move(seen);
    offerHandler = std::move(offers);
    eventHandler = std::move(events);
    featureHandler = std::move(feature);
    groupInviteHandler = std::move(invites);
    homeScreenOpener = std::move(opener);
}

// Answers true only when the message went out. The shared counter admits one home request at a
// time, and it is raised after the send, so a failed send does not block the next request.
bool PendingLinkRequests::sendTagContact(int32_t high, int32_t low) {
    int32_t& inFlight = HomeUiContext::getInstance().homeRequestCounter;
    if (inFlight > 0) {
        return false;
    }
    auto message = makeCatalogueMessage(kContactTagType);
    if (message == nullptr) {
        return false;
    }
    message->fields().setNumber("idHigh", high);
    message->fields().setNumber("idLow", low);
    message->fields().setNumber("source", 1);
    if (!send(std::move(message))) {
        return false;
    }
    inFlight = 1;
    return true;
}

// Tells whether the item lists one of the rows linked to the pool. The table checks come before
// the casts, which take the item as a table 29 row and the pool as a table 56 row. A pool without
// linked rows gives false.
bool PendingLinkRequests::isItemInPool(const GameData* item, const GameData* pool) {
    if (item == nullptr || pool == nullptr || item->getTableId() != 29 || pool->getTableId() != 56) {
        return false;
    }
    const auto* listed = rowCast<Table29Data>(const_cast<GameData*>(item));
    const RowRefList<Table57Data>& members = rowCast<Table56Data>(const_cast<GameData*>(pool))->linkedTable57Rows;
    for (int i = 0; i < members.count(); ++i) {
        if (listed->listsRow(members.rowAt(i))) {
            return true;
        }
    }
    return false;
}

// Finds the unclaimed, visible offers for the item. The list is empty when the item is not in the
// pool or the pool's number differs from the home model's value for kPoolLevelModelKey. The
// settings keep ownership of the bundles, so the pointers must not be used once a bundle is gone.
std::vector<RewardBundle*> PendingLinkRequests::collectPoolScreenOffers(const GameData* pool, const GameData* item,
                                                                        const HomeMode& home) {
    std::vector<RewardBundle*> offers;
    const HomeContext* context = home.context();
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    const HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    // isItemInPool() must stay ahead of the cast after it: it has then shown that pool is not null
    // and is a table 56 row.
    if (model == nullptr || settings == nullptr || !isItemInPool(item, pool) ||
        rowCast<Table56Data>(const_cast<GameData*>(pool))->getInt1() != model->getIntValue(kPoolLevelModelKey, 0)) {
        return offers;
    }
    for (const std::unique_ptr<RewardBundle>& bundle : settings->bundles) {
        if (bundle != nullptr && !bundle->isClaimed() && isOfferVisible(*bundle) && bundle->getSingleType4Row() == item) {
            offers.push_back(bundle.get());
        }
    }
    return offers;
}

// Shows screen 8, 9 or 12 and returns false when nothing was shown; the caller empties the target
// either way. The branches check the table id after the lookup, because a row found by name is not
// taken to be of the table asked for.
bool PendingLinkRequests::openTargetScreen(HomeMode& home) {
    PopupManager* popups = PopupManager::findInstance();
    if (targetScreen == 12) {
        const GameData* pool = DataTables::findInTable(targetName, 56, nullptr);
        if (pool == nullptr || pool->getTableId() != 56) {
            debugLog(String::format("link: no item pool to show for screen 12 ('%s')", targetName.c_str()).c_str());
            return false;
        }
        const GameData* item = DataTables::findInTable(targetName2, 29, nullptr);
        if (item != nullptr && item->getTableId() != 29) {
            item = nullptr; // a row of another table names no item
        }
        // With no item the list comes back empty, and the pool can still open on its own.
        const std::vector<RewardBundle*> offers = collectPoolScreenOffers(pool, item, home);
        if (!itemPoolScreenOpener || !itemPoolScreenOpener(pool, offers, item)) {
            return false;
        }
        handled.push_back(String::format("item pool screen %s (%d offer(s))", targetName.c_str(),
                                         static_cast<int>(offers.size())));
        return true;
    }
    if (targetScreen == 8) {
        const CharacterData* character = DataTables::findInTableAs<CharacterData>(targetName, 16, nullptr);
        // A locked character (Flag1) shows only when the home model has it.
        const HomeModel* model = home.context() != nullptr ? home.context()->getModel() : nullptr;
        const bool lockedAway = character != nullptr && character->getFlag1() &&
                                (model == nullptr || model->getValueForRow(character) < 1);
        // The null test leads the chain, since the tests after it read the character; lockedAway
        // is already false for null.
        if (character == nullptr || character->getTableId() != 16 || character->getFlag2() ||
            !character->isIntFieldZero() || character->getKind() == 2 || character->getKind() == 7 || lockedAway ||
            home.player() == nullptr) {
            debugLog(String::format("link: no character to show for screen 8 ('%s')", targetName.c_str()).c_str());
            return false;
        }
        if (popups != nullptr) {
            popups->closeAll();
        }
        if (!showCharacterValuePopup(*home.player(), character, popups)) {
            return false;
        }
        PopupManager* manager = popups != nullptr ? popups : getPopupManager();
        const auto* shown = queryPopupInterface<ModelPopup>(manager != nullptr ? manager->getTopPopup() : nullptr);
        handled.push_back(String::format("character popup %s (%d model view(s))", targetName.c_str(),
                                         shown != nullptr ? shown->modelHolderCount() : 0));
        return true;
    }
    if (targetScreen == 9) {
        const GameData* item = DataTables::findInTable(targetName, 29, nullptr);
        if (item == nullptr || item->getTableId() != 29) {
            debugLog(String::format("link: no item to show for screen 9 ('%s')", targetName.c_str()).c_str());
            return false;
        }
        const HomeContext* context = home.context();
        const HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
        // An offer for the item takes precedence over the plain item popup, and its outcome is
        // final: if it cannot be shown, the item popup is not tried.
        if (RewardBundle* bundle = settings != nullptr ? settings->findOfferForRow(item) : nullptr) {
            if (!showRewardBundlePopup(bundle, 1, true, &home)) {
                return false;
            }
            handled.push_back(String("reward bundle popup ") + targetName);
            return true;
        }
        if (!itemCheck(item) || popups == nullptr) {
            debugLog(String::format("link: item '%s' cannot be shown", targetName.c_str()).c_str());
            return false;
        }
        popups->closeAll();
        if (!popups->showPopup(makeItemRewardPopup(item, -1, 0, true, &home), false, false, false)) {
            return false;
        }
        handled.push_back(String("item popup ") + targetName);
        return true;
    }
    return false;
}

// Runs the parked requests in their numbered order. entering holds back the screen and the offer
// for a later call; a progressStage of 1 or less drops a screen, a code or a tag, the last two
// with a floating text. home may be null: then screens 8, 9 and 12 show nothing, while steps that
// do not need it still run. Because fields are emptied as they are handled, a further call does
// not repeat them.
void PendingLinkRequests::processPendingRequests(bool entering, int32_t progressStage, HomeMode* home) {
    // 1. Every accepted link is told to the server as a client event.
    if (!linkText.isEmpty()) {
        auto event = std::make_unique<ClientEvent>(String("link_opened"));
        event->setParam(String("link"), linkText);
        event->setParam(String("source"), String(linkFromNotification ? "notification" : "url"));
        if (ClientEvent::send(event)) {
            handled.push_back(String("event"));
        }
        linkText = String();
    }
    // 2. A screen of the home, from the first frame after entering, when the player can reach it.
    if (targetScreen >= 0 && !entering) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->closeAll();
        }
        if (progressStage <= 1) {
            handled.push_back(String("screen dropped"));
        } else if (targetScreen != 8 && targetScreen != 9 && targetScreen != 12) {
            // Any other screen is the home's own: its opener takes the number, the text and entering.
            if (homeScreenOpener) {
                homeScreenOpener(targetScreen, targetText, entering);
                handled.push_back(String::format("home screen %d", targetScreen));
            } else {
                debugLog(String::format("link: no screen opener for screen %d", targetScreen).c_str());
            }
        } else if (home == nullptr || !openTargetScreen(*home)) {
            handled.push_back(String::format("screen %d: nothing shown", targetScreen));
        }
        targetScreen = -1;
        targetName = targetName2 = targetText = String();
    }
    // An offer goes after any screen the same link opened (and, like it, not while entering).
    if (!entering) {
        handBlob(offerHandler, offerBlob, offerBlobText, "offer");
    }
    // 3. A request for the event handler.
    handBlob(eventHandler, eventBlob, eventBlobText, "event request");
    // 4. A code to redeem.
    if (!redeemCode.isEmpty()) {
        if (progressStage <= 1) {
            floatText("Finish the tutorial first.");
        } else if (HomeUiContext::getInstance().homeRequestCounter <= 0) {
            auto message = makeCatalogueMessage(kRedeemType);
            if (message != nullptr) {
                message->fields().setText("code", redeemCode);
                message->fields().setNumber("hasExtra", redeemFlag ? 1 : 0);
                // The extra fields go along only with hasExtra 1. A name that leads to no table 15
                // row is sent as 0, and the code is sent all the same.
                if (redeemFlag) {
                    // The value and the row of data table 15 the link names (none when no such row).
                    message->fields().setNumber("extraValue", redeemValue);
                    const GameData* row = redeemRowName.isEmpty() ? nullptr : DataTables::findInTable(redeemRowName, 15, nullptr);
                    message->fields().setNumber("extraRow", row != nullptr && row->getTableId() == 15 ? row->getGlobalId() : 0);
                }
                if (send(std::move(message))) {
                    // Marks the request as in flight before step 5 runs: with a tag parked beside
                    // the code, sendTagContact() finds 1 and returns false.
                    HomeUiContext::getInstance().homeRequestCounter = 1;
                    handled.push_back(String("redeem ") + redeemCode);
                }
            }
        }
        redeemCode = redeemRowName = String();
        redeemFlag = false;
    }
    // 5. A player tag to contact.
    if (!playerTag.isEmpty()) {
        if (progressStage <= 1) {
            floatText("Finish the tutorial first.");
        } else {
            // Both start at -1, so a part the decoder does not set reads as an invalid tag.
            int32_t high = -1;
            int32_t low = -1;
            PlayerTagCodec().decodeTag(playerTag, high, low);
            if (high < 0 || low < 0) {
                floatText("That player tag is not valid.");
            } else if (sendTagContact(high, low)) {
                handled.push_back(String::format("tag %d-%d", high, low));
            }
        }
        playerTag = String();
    }
    // 6. The feature screen.
    if (openFeature) {
        // Lowered before the handler runs, so a request made from inside the handler is not wiped
        // out.
        openFeature = false;
        // Not while the home's configuration value 15 keeps the feature off.
        const HomeContext* context = home != nullptr ? home->context() : nullptr;
        const bool kept = context != nullptr && context->getConfigValue(15, 0) != 0;
        if (!kept && featureHandler && featureHandler()) {
            handled.push_back(String("feature"));
        } else {
            debugLog("link: the feature is not available");
        }
    }
    // 7. The account service's window, on the named view (or its first one).
    if (accountLink) {
        accountLink = false;
        if (QLIDManager* account = getQLIDManager(); account != nullptr && account->enabled) {
            account->openWindow(accountLinkText);
            handled.push_back(String("account window") +
                              (accountLinkText.isEmpty() ? String() : String(" on ") + accountLinkText));
        } else {
            debugLog("link: no account service for the account window");
        }
        accountLinkText = String();
    }
    // 8. A group link.
    if (!groupLinkText.isEmpty()) {
        auto message = makeCatalogueMessage(kGroupLinkType);
        if (message != nullptr) {
            message->fields().setText("text", groupLinkText);
            if (send(std::move(message))) {
                handled.push_back(String("group"));
            }
        }
        groupLinkText = String();
    }
    // 9. The help page.
    if (helpPage) {
        helpPage = false;
        const AccountInfo* info = AccountInfo::get();
        // The tests run in order, and openHelpPage() is called only when the account settings
        // allow it; a refusal by any of them leads to the floating text.
        if (info != nullptr && info->settings.helpPageAllowed && !info->settings.rowForbidsHelpPage &&
            openHelpPage(2, String("link"))) {
            handled.push_back(String("help"));
        } else if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingTextCentred(String("Help is not available right now."));
        }
    }
    // 10. A group invitation.
    if (!groupInvite.isEmpty()) {
        if (groupInviteHandler) {
            groupInviteHandler(groupInvite);
            handled.push_back(String("group invite"));
        } else {
            debugLog("link: no group handler for the invitation");
        }
        groupInvite = String();
    }
    // 11. A list watch.
    if (!watchKey.isEmpty() && !watchText.isEmpty()) {
        ListUpdateState::instance().startWatchFromLink(watchKey, watchValue, watchText);
        handled.push_back(String("watch"));
        watchValue = 0;
        watchKey = watchText = String();
    }
    // 12. A page.
    if (!pageText.isEmpty()) {
        // Mode 1 opens the text as a link, 3 in the in-app page, 0 in the web-content popup if one
        // is open and otherwise in a connection popup, 2 as a notice. The test for an open popup
        // has to precede the plain test for 0, which would otherwise take every such request. Any
        // other mode shows nothing.
        if (pageMode == 1) {
            if (GameInstance* game = GameInstance::current(); game != nullptr && game->openUrl(pageText, String())) {
                handled.push_back(String("page link"));
            }
        } else if (pageMode == 3) {
            // The game's in-app page: https, or a page of the bundle's web folder.
            WebPage* page = WebPage::global();
            if (page != nullptr && page->open(pageText, WebPage::screenWidth(), WebPage::screenHeight())) {
                handled.push_back(String("web page"));
            }
        } else if (WebContentPopup* web = pageMode == 0 ? linkRequestsWebContentPopup() : nullptr) {
            // The open web-content popup turns to the page (on the tab of its kind).
            web->showPending(pageText, pageKind);
            handled.push_back(String("web content page"));
        } else if (pageMode == 0) {
            // No web-content popup: the connection / info popup made for the text and the page kind.
            if (PopupManager* popups = getPopupManager()) {
                if (popups->showPopup(createConnectionPopup(nullptr, pageText, pageKind), false, false, true)) {
                    handled.push_back(String("page"));
                }
            }
        } else if (pageMode == 2) {
            // The notice popup with the text, its button labelled as the link asks.
            if (PopupManager* popups = getPopupManager()) {
                std::unique_ptr<ConnectionPopup> notice = createSystemMessagePanel(ConnectionPopup::kNoticeMode, pageText);
                // The label is set before the popup is moved into showPopup(), which takes it
                // over; an empty label keeps the button as it was made.
                if (notice != nullptr && !pageButtonLabel.isEmpty()) {
                    // The notice's closing button (its first button does nothing in this mode) shows the label in
                    // its clip's label field.
                    setPopupButtonLabel(notice->secondButton(), "cancel_label", pageButtonLabel);
                }
                if (notice != nullptr && popups->showPopup(std::move(notice), false, false, true)) {
                    handled.push_back(String("page notice"));
                }
            }
        }
        // The label has to go as well: parkLink() writes it only when a link has one, and a later
        // page would otherwise inherit it.
        pageText = pageButtonLabel = String();
        pageMode = -1;
        pageKind = 0;
    }
    // 13. A text notice is cleared without being shown.
    noticeText = String();
    // 14. A banner, when none is up (otherwise it waits).
    if (!bannerText.isEmpty()) {
        // While a banner is open, or there is no popup manager, the text is left parked and tested
        // again on the next call.
        if (PopupManager* popups = getPopupManager(); popups != nullptr && popups->findPopupByType(kBannerPopupKind) == nullptr) {
            if (popups->showPopup(createTextPopup(kBannerPopupKind, bannerText), true, false, true)) {
                handled.push_back(String("banner"));
            }
            bannerText = String();
        }
    }
}

} // namespace ql
