// The log-in refusals the peer can play: one or more per family of reason codes, each a 20103 as a server
// sends it for that family.
#include "PeerServer.h"

#include <memory>

#include "net/SessionMessages.h"

namespace ql {

namespace {

std::unique_ptr<std::vector<std::unique_ptr<String>>> textList(std::initializer_list<const char*> items) {
    auto list = std::make_unique<std::vector<std::unique_ptr<String>>>();
    for (const char* item : items) {
        list->push_back(std::make_unique<String>(item));
    }
    return list;
}

std::unique_ptr<String> text(const char* value) { return std::make_unique<String>(value); }

void identity(Message20103& refused) {
    refused.playerId = std::make_unique<LongId>(kPeerRefusalPlayerId);
    refused.identityTexts[1] = text(kPeerRefusalPlatformText);
}

constexpr PeerRefusal kRefusals[] = {
    // 1 and 2: try again at once (the flag beside it asks for nothing more), or without the retry flag
    // an error like any other.
    {"retry-1", [](Message20103& r) { r.setErrorCode(1); r.retryFlag = true; r.flagA = true; }},
    {"retry-2", [](Message20103& r) { r.setErrorCode(2); r.retryFlag = true; r.flagA = true; }},
    {"refused-2", [](Message20103& r) { r.setErrorCode(2); r.flagA = true; }},
    // 7: a choice for the player (the third text stands in for an empty list).
    {"choice",
     [](Message20103& r) {
         r.setErrorCode(7);
         r.detailText1 = text(kPeerChoiceText);
         r.entryList = textList({"north", "south"});
         r.detailText3 = text("west");
     }},
    {"choice-one-entry",
     [](Message20103& r) {
         r.setErrorCode(7);
         r.detailText1 = text(kPeerChoiceText);
         r.entryList = textList({});
         r.detailText3 = text("west");
         r.reloadFlag = false;
     }},
    {"choice-without-text", [](Message20103& r) { r.setErrorCode(7); r.entryList = textList({"north"}); }},
    // 8: the account's server.
    // (The fourth text, which the refusal does not read, carries another text.)
    {"server-text",
     [](Message20103& r) {
         r.setErrorCode(8);
         r.detailText4 = text("not the server");
         r.detailText5 = text(kPeerServerText);
     }},
    // 9: log in on another host: the peer's own, or one named by a text that is no address.
    {"redirect", [](Message20103& r) { r.setErrorCode(9); r.setReasonText(text(kPeerRedirectHost)); }},
    {"redirect-nowhere", [](Message20103& r) { r.setErrorCode(9); }},
    // 10: maintenance told by an alert (value C clear; value B, which says nothing, set).
    {"maintenance-alert",
     [](Message20103& r) {
         r.setErrorCode(10);
         r.setValueA(60);
         r.valueB = 1;
     }},
    // 11: a ban, with its second text; flag A picks the other screen.
    {"ban",
     [](Message20103& r) {
         r.setErrorCode(11);
         r.flagA = true;
         r.detailText5 = text(kPeerBanText);
         identity(r);
     }},
    {"ban-flag-clear", [](Message20103& r) { r.setErrorCode(11); r.detailText5 = text(kPeerBanText); }},
    // 13: the identity again and the entry panel afresh.
    {"identity-reset", [](Message20103& r) { r.setErrorCode(13); identity(r); }},
    // 22 and 23: the account service's records.
    {"account-record-22", [](Message20103& r) { r.setErrorCode(22); }},
    {"account-record-23", [](Message20103& r) { r.setErrorCode(23); }},
    // 26: a screen with value A, the identity updated.
    {"identity-screen",
     [](Message20103& r) {
         r.setErrorCode(26);
         r.setValueA(4);
         identity(r);
     }},
    // Screens of their own for a code: 12 (one of four codes with screen 13), 16, 18 and 27.
    {"screen-12", [](Message20103& r) { r.setErrorCode(12); }},
    {"screen-16", [](Message20103& r) { r.setErrorCode(16); }},
    {"screen-18", [](Message20103& r) { r.setErrorCode(18); }},
    {"screen-27", [](Message20103& r) { r.setErrorCode(27); }},
    // 24 and 25: the account of this environment is no longer valid.
    {"account-removed-24", [](Message20103& r) { r.setErrorCode(24); }},
    {"account-removed-25", [](Message20103& r) { r.setErrorCode(25); }},
    // 28: the loading screen's status line from the link fields (the first text and value A, which say
    // something else, are set as well).
    {"link-status",
     [](Message20103& r) {
         r.setErrorCode(28);
         r.linkText = String(kPeerStatusLinkText);
         r.linkKind = kPeerStatusLinkKind;
         r.linkTarget = String(kPeerStatusLinkTarget);
         r.detailText1 = text("not the link");
         r.setValueA(77);
     }},
    // 29: a notice with the reason text.
    {"notice", [](Message20103& r) { r.setErrorCode(29); }},
    // A code the client has no reaction of its own for.
    {"unknown", [](Message20103& r) { r.setErrorCode(99); }},
};

} // namespace

std::span<const PeerRefusal> peerRefusals() { return kRefusals; }

bool shapePeerRefusal(const std::string& name, Message20103& refused) {
    for (const PeerRefusal& refusal : kRefusals) {
        if (name == refusal.name) {
            refused.setReasonText(text(kPeerRefusalReason));
            refused.sessionValue = kPeerRefusalSessionValue;
            refusal.shape(refused);
            return true;
        }
    }
    return false;
}

} // namespace ql
