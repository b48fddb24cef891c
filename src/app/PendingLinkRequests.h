#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/String.h"

// Links that open the game (the game's own scheme, notification payloads) arrive at any time, often before
// the home is ready. parkLink parses one and parks what it asks for; the home screen holder carries the
// parked requests out when it enters the home and then once a frame (processPendingRequests), clearing
// each when handled. Link texts are outside input: they are capped, parsed without leaving their bounds,
// and only a known action with its known parameters is ever parked.
//
// Link form: qlgame://ACTION?KEY=VALUE&KEY=VALUE (values percent-decoded), with the actions
//   redeem?code=C[&row=R&value=V]   a code to redeem (14371)
//   tag?id=#TAG                      a player tag to contact (14358)
//   watch?key=K&text=T&value=V       a list watch (ListUpdateState::startWatchFromLink)
//   group?link=L                     a group link (18686)
//   help                             the help page
//   account[?view=V]                 the account service's window (on view V)
//   page?text=T&mode=M[&label=B]     a page: mode 1 a link (opened through the link handler), 2 a notice popup,
//                                    3 the in-app web page (WebPage) on the address T
//   banner?text=T                    a banner popup (kind 125), shown when none is open
//   screen?id=N&name=A&name2=B       a screen of the home (dropped until the player can reach it)
//   offer?data=D[&text=T]            an offer request (bytes D) for the offer handler
//   event?data=D[&text=T]            a request (bytes D) for the event handler
//   feature                          the feature screen, opened when the feature handler allows it and the
//                                    home's configuration value 15 is not set
//   invite?text=T                    a group invitation for the group handler
// The handlers are installed by whoever owns those screens; a request without a handler is dropped with
// a debug line (it never waits for one).
// Main thread only.

namespace ql {

class GameData;
class HomeMode;
class HomeScreenHolder;
class RewardBundle;

struct PendingLinkRequests {
    static constexpr int32_t kMaxLinkLength = 2048;
    static constexpr int32_t kBannerPopupKind = 125;

    String linkText;
    bool linkFromNotification = false;
    int32_t targetScreen = -1;
    String targetName, targetName2, targetText;
    String redeemCode, redeemRowName;
    bool redeemFlag = false;
    int32_t redeemValue = 0;
    String playerTag;
    String groupLinkText;
    bool helpPage = false;
    bool accountLink = false;
    String accountLinkText;
    String watchKey, watchText;
    int32_t watchValue = 0;
    String pageText, pageButtonLabel;
    int32_t pageKind = 0;
    int32_t pageMode = -1;
    String noticeText;
    String bannerText;
    std::vector<uint8_t> offerBlob, eventBlob;
    String offerBlobText, eventBlobText;
    bool openFeature = false;
    String groupInvite;

    // Where the offer, event, feature and invitation requests go. The feature handler answers whether it
    // opened the feature (it refuses while the feature is off or already open).
    using BlobHandler = std::function<void(const std::vector<uint8_t>& bytes, const String& text)>;
    BlobHandler offerHandler, eventHandler;
    std::function<bool()> featureHandler;
    std::function<void(const String& text)> groupInviteHandler;
    // The home's screen opener by number: every screen target but 8, 9 and 12, with the link's text and
    // whether the home is entering (installed by the home; without it the target is dropped).
    std::function<void(int32_t screen, const String& text, bool entering)> homeScreenOpener;
    // Screen 12: the item pool's screen (a row of table 56) with the open offers of one of its items (a row
    // of table 29) that the link collected; installed by the pool screen's owner (without it nothing opens).
    std::function<bool(const GameData* pool, const std::vector<RewardBundle*>& offers, const GameData* item)>
        itemPoolScreenOpener;
    // The offers screen 12 collects: from the linked context's list, those not claimed, visible
    // (`isOfferVisible`), whose single type-4 item is `item`, while the pool is the current set (its Int1
    // equals the home model's value for key 29) and `item` is one of its items (isItemInPool).
    static constexpr int32_t kPoolLevelModelKey = 29;
    // Whether a table-29 item belongs to a table-56 pool: a row of the item's listed rows stands in the
    // pool's table-57 rows. False for rows of other tables.
    static bool isItemInPool(const GameData* item, const GameData* pool);
    static std::vector<RewardBundle*> collectPoolScreenOffers(const GameData* pool, const GameData* item,
                                                              const HomeMode& home);
    // What processing did (for the screens and the status line).
    std::vector<String> handled;

    static PendingLinkRequests& instance();
    // Parks what the link asks for; false (nothing parked) for a link of another scheme, an unknown
    // action, a missing parameter or a link longer than kMaxLinkLength.
    bool parkLink(const String& link, bool fromNotification);
    // Sends the contact request (14358) for a player tag's id halves while no code or tag request is in
    // flight (HomeUiContext::homeRequestCounter above 0), and counts it as in flight; false when one is, or when it could not be sent.
    bool sendTagContact(int32_t high, int32_t low);
    // Carries out the parked requests (screen targets only when not entering). progressStage: the
    // player's stage (above 1: the home's screens are reachable); home: the home whose rows and popups a
    // screen target opens (null: the target is cleared without a screen).
    void processPendingRequests(bool entering, int32_t progressStage, HomeMode* home = nullptr);
    // Screen 8: a character of table 16 the player may look at (not hidden, filter int 0, kind neither 2
    // nor 7, not locked unless the home model has it); screen 9: an item of table 29 (its reward bundle when the home has one, else its item
    // popup). True when a popup opened; a name no such row carries opens nothing.
    bool openTargetScreen(HomeMode& home);
    void clearAll();
    bool hasParked() const;

private:
    // Hands a parked request's bytes and text to its handler, then clears both.
    void handBlob(const BlobHandler& handler, std::vector<uint8_t>& bytes, String& text, const char* what);
};

// The value of "KEY=" in a query of KEY=VALUE pairs joined by '&', percent-decoded; false when absent.
bool linkParameter(const String& query, const char* key, String& out);

} // namespace ql
