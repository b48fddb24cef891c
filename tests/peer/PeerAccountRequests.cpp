// The account and group requests the peer answers or records: the recommended groups (14303 -> 24304),
// the tally pages (12160 -> 22160 with the request's kind and number), the share code (16939 -> 24758),
// the social and group texts (15793 -> 22089, 10309 -> 23302, code 1);
// the outcome report (10160), the store status (14166), the player list (14114), the request page
// (16000), the stage and status requests (12173, 12196, 12234), the group's text lines (14315) and rank
// changes (14306), the player-tag contact requests (14358), the code requests (14371), the account bind (10636) and the account token
// (11736, both by the sizes of their tokens), the account friends' qlids (10517) and the Kakao and LINE
// friends' ids (10514, 10516; the qlids are answered by their players, 20105 kind 6), the player actions (10501, 10502, 10506, 14352), the texts to players (13922),
// the social setting (10576), the profile requests (14113), the party's leave (14880), the group join (17190),
// the player menu's requests (12101, 12102, 12104, 12105, 12125, and 12111 from its request confirmation), the LINE log-out notice (14214), the room's fourth-flag toggle (14374), the group's quick messages (14469), the card popups' row message (12998), the switch to an offered account (10118) and the developer account request (14266)
// are recorded only.

#include <string>
#include <vector>

#include "PeerServer.h"
#include "net/CatalogueMessage.h"

namespace ql {

namespace {

std::string text(const FieldRecord& fields, const char* name) { return fields.at(name).text.c_str(); }

std::string number(const FieldRecord& fields, const char* name) { return std::to_string(fields.number(name)); }

} // namespace

bool handlePeerAccountRequest(Message& message, bool decoded, PeerStats& stats, std::vector<MessagePtr>& outbox) {
    const int32_t type = message.messageType();
    switch (type) {
    case 10160: case 14166: case 14114: case 16000: case 16939: case 14303: case 12160:
    case 12173: case 12196: case 12234: case 14315: case 14306: case 14358: case 10636: case 11736: case 10517:
    case 10514: case 10516: case 10501: case 10502: case 10506:
    case 13922: case 10576: case 14352: case 14113: case 14880: case 17190: case 15793: case 10309:
    case 14353: case 14357: case 14359: case 14362: case 14363: case 14367: case 14369: case 14373: case 14882:
    case 14374: case 14469: case 14371:
    case 10118: case 14321: case 14324: case 16001: case 16003: case 10121:
    case 12101: case 12102: case 12104: case 12105: case 12125: case 12998: case 12111: case 14214: case 14266:
        break;
    default:
        return false;
    }
    auto* catalogue = dynamic_cast<CatalogueMessage*>(&message);
    if (!decoded || catalogue == nullptr) {
        stats.otherMessages++;
        return true;
    }
    const FieldRecord& fields = catalogue->fields();
    std::string line = std::to_string(type);
    switch (type) {
    case 10160: {
        // The texts joined by '|' (an empty text stays an empty place between two of them).
        std::string joined;
        bool first = true;
        for (const FieldRecord& item : fields.at("texts").records) {
            joined += (first ? "" : "|") + text(item, "text");
            first = false;
        }
        line += " [" + joined + "]";
        const size_t count = fields.at("texts").records.size();
        stats.textReports.push_back(count == 0 || count > kPeerMaxReportTexts ? "malformed" : joined);
        break;
    }
    case 14166:
        line += " value " + number(fields, "value");
        break;
    case 14303:
        if (auto answer = makeCatalogueMessage(kPeerRecommendedGroupsType)) {
            for (int i = 0; i < kPeerRecommendedGroups; ++i) {
                FieldRecord& entry = answer->fields().append("entries");
                entry.setId("id", LongId(9, 100 + i));
                entry.setText("name", String::format("Peer Group %d", i + 1));
            }
            outbox.push_back(MessagePtr(answer.release()));
        }
        break;
    case 12160:
        line += " kind " + number(fields, "kind") + " request " + number(fields, "requestId") + " values " +
                number(fields, "value1") + "/" + number(fields, "value2");
        if (auto page = makeCatalogueMessage(kPeerTallyPageType)) {
            page->fields().setNumber("kind", fields.number("kind"));
            page->fields().setNumber("requestId", fields.number("requestId"));
            page->fields().setId("playerId", fields.at("playerId").id);
            page->fields().at("entries").present = true;
            for (int i = 0; i < kPeerTallyPageEntries; ++i) {
                page->fields().append("entries");
            }
            outbox.push_back(MessagePtr(page.release()));
        }
        break;
    case 16939:
        if (auto answer = makeCatalogueMessage(kPeerShareCodeAnswerType)) {
            answer->fields().setText("text", String(kPeerShareCode));
            outbox.push_back(MessagePtr(answer.release()));
        }
        break;
    case 15793: // the cached texts: the social list's and the group's, answered with code 1
    case 10309:
        if (auto answer = makeCatalogueMessage(type == 15793 ? 22089 : 23302)) {
            answer->fields().setNumber("code", 1);
            answer->fields().setText("text", String(type == 15793 ? kPeerSocialText : kPeerGroupText));
            outbox.push_back(MessagePtr(answer.release()));
        }
        break;
    case 12173:
    case 12196:
    case 12234:
        line += " record " + number(fields, "recordId");
        break;
    case 14315:
        line += " \"" + text(fields, "text") + "\"";
        break;
    case 14321: {
        const LongId& player = fields.at("playerId").id;
        line += " " + std::to_string(player.high) + "-" + std::to_string(player.low) + " accept " +
                number(fields, "accept");
        // The answered player's presence follows: online (state 1), available.
        if (auto presence = makeCatalogueMessage(24555)) {
            presence->fields().setId("playerId", player);
            presence->fields().at("event").present = true;
            FieldRecord& record = presence->fields().record("event");
            record.setId("playerId", player);
            record.setNumber("value1", 1);
            outbox.push_back(MessagePtr(presence.release()));
        }
        break;
    }
    case 14324:
        line += " \"" + text(fields, "text") + "\" values " + number(fields, "value1") + "/" +
                number(fields, "value2") + "/" + number(fields, "value3") + "/" + number(fields, "value4") + "/" +
                number(fields, "value6") + "/" + number(fields, "value5") + " flag " + number(fields, "flag");
        break;
    case 14306: {
        const LongId& member = fields.at("memberId").id;
        line += " " + std::to_string(member.high) + "-" + std::to_string(member.low) + " rank " + number(fields, "rank");
        break;
    }
    case 10636: // the account bind: only the tokens' sizes are recorded, never their texts
        line += " tokens " + std::to_string(fields.at("data1").bytes.size()) + "+" +
                std::to_string(fields.at("data2").bytes.size()) + " bytes";
        break;
    case 10501: // the player actions and the request about a player
    case 10506:
    case 14352:
    case 12101: // the player menu's requests on a player
    case 12104:
    case 12105: {
        const LongId& player = fields.at("playerId").id;
        line += " " + std::to_string(player.high) + "-" + std::to_string(player.low);
        break;
    }
    case 10118: { // the switch to an offered account
        const LongId& account = fields.at("id").id;
        line += " " + std::to_string(account.high) + "-" + std::to_string(account.low) + " flags " +
                number(fields, "flag1") + "/" + number(fields, "flag2");
        break;
    }
    case 10502: {
        const LongId& player = fields.at("playerId").id;
        line += " " + std::to_string(player.high) + "-" + std::to_string(player.low) + " source " +
                number(fields, "source") + " value " + number(fields, "value");
        break;
    }
    case 13922: {
        const LongId& player = fields.at("playerId").id;
        line += " " + std::to_string(player.high) + "-" + std::to_string(player.low) + " \"" + text(fields, "text") + "\"";
        break;
    }
    case 10576:
        line += " enabled " + number(fields, "enabled");
        break;
    case 17190: { // the group join: the group's id and name
        const LongId& group = fields.at("groupId").id;
        line += " " + std::to_string(group.high) + "-" + std::to_string(group.low) + " \"" + text(fields, "groupName") + "\"";
        break;
    }
    case 14113: { // the profile request: the player, whether a profile record came along, the value
        const LongId& player = fields.at("playerId").id;
        line += " " + std::to_string(player.high) + "-" + std::to_string(player.low) + " profile " +
                (fields.at("profileRecord").present ? "given" : "none") + " value " + number(fields, "value");
        break;
    }
    case 10514: // the Kakao and LINE friends' ids
    case 10516:
    case 10517: { // the account service's friends, by their qlids
        line += " ids";
        std::vector<std::string> ids;
        for (const FieldRecord& item : fields.at("ids").records) {
            line += " " + text(item, "text");
            ids.push_back(text(item, "text"));
        }
        // The players behind the account service's friends come back as list kind 6.
        if (type == 10517) {
            if (MessagePtr answer = makePeerFriendList(6, ids)) {
                outbox.push_back(std::move(answer));
            }
        }
        break;
    }
    case 10121: { // a typed account code: the stored account, whether a token and a service token came along
        const LongId& account = fields.at("accountId").id;
        line += " " + std::to_string(account.high) + "-" + std::to_string(account.low) + " code \"" +
                text(fields, "enteredText") + "\" token " + (fields.at("passToken").text.isEmpty() ? "none" : "given") +
                " service " + (fields.at("serviceText").text.isEmpty() ? "none" : "given");
        break;
    }
    case 16003: { // the account page's confirmation: the code, the account's text, a host name, the account
        const LongId& account = fields.at("id").id;
        line += " \"" + text(fields, "text1") + "\" \"" + text(fields, "text2") + "\" host " +
                (fields.at("hostName").text.isEmpty() ? "none" : "given") + " " + std::to_string(account.high) + "-" +
                std::to_string(account.low);
        break;
    }
    case 11736:
        line += " token " + std::to_string(fields.at("data").bytes.size()) + " bytes";
        break;
    case 14357: // the social screens' requests
        line += " players " + std::to_string(fields.at("players").records.size()) + " value " + number(fields, "value");
        break;
    case 14359:
        line += " \"" + text(fields, "text") + "\"";
        break;
    case 14362:
        line += " " + number(fields, "value1") + "/" + number(fields, "value2") + "/" + number(fields, "value3");
        break;
    case 14363:
        line += " row " + number(fields, "row") + (fields.at("values").present ? " values" : " no values");
        break;
    case 14367:
    case 14882: {
        const LongId& player = fields.at("playerId").id;
        line += " " + std::to_string(player.high) + "-" + std::to_string(player.low);
        if (type == 14882) {
            line += " flags " + number(fields, "flag1") + number(fields, "flag2");
        }
        break;
    }
    case 14369: {
        const FieldValue& player = fields.at("playerId");
        line += " row " + number(fields, "row") + " player " +
                (player.present ? std::to_string(player.id.high) + "-" + std::to_string(player.id.low) : "none") +
                " values " + number(fields, "value1") + "/" + number(fields, "value2") + "/" + number(fields, "value3");
        break;
    }
    case 12111: { // a confirmed request on a list entry: its id and its second id
        const LongId& player = fields.at("playerId").id;
        const LongId& other = fields.at("otherId").id;
        line += " " + std::to_string(player.high) + "-" + std::to_string(player.low) + " other " +
                std::to_string(other.high) + "-" + std::to_string(other.low);
        break;
    }
    case 12998: // a card popup's button: the card's row
        line += " row " + number(fields, "row");
        break;
    case 12125: {
        const LongId& player = fields.at("playerId").id;
        line += " " + std::to_string(player.high) + "-" + std::to_string(player.low) + " values " +
                number(fields, "firstValue") + "/" + number(fields, "secondValue");
        break;
    }
    case 14373:
        line += " value " + number(fields, "value") + " flag " + number(fields, "flag");
        break;
    case 14469: // a quick message to the group
        line += " row " + number(fields, "row") + " value " + number(fields, "value");
        break;
    case 14374: // the room's fourth-flag toggle
        line += " flag " + number(fields, "flag");
        break;
    case 14266: // the developer account request: its two texts and its value
        line += " \"" + text(fields, "text1") + "\" \"" + text(fields, "text2") + "\" value " + number(fields, "value");
        break;
    case 14371: // the code, its flag, value and row
        line += " \"" + text(fields, "code") + "\" extra " + number(fields, "hasExtra") + " value " +
                number(fields, "extraValue") + " row " + number(fields, "extraRow");
        break;
    case 14358:
        line += " " + number(fields, "idHigh") + "-" + number(fields, "idLow") + " source " + number(fields, "source");
        break;
    default:
        break;
    }
    stats.accountRequests.push_back(line);
    return true;
}

} // namespace ql
