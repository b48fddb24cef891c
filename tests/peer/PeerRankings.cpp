// The ranking list the local peer answers a ranking request (14403) with, and the profile list messages
// of the home scenario.
#include "PeerServer.h"

#include <vector>

#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"

namespace ql {

// Fills catalogue messages with fixed sample lists, whose entries get ids counted from 1 in the
// order of the constant arrays. The ranking list is made for the kind asked for, which also
// decides the record that holds each name, and is null if its message cannot be made. The profile
// messages are a list and two messages about players in it.
MessagePtr makePeerRankingList(int32_t kind) {
    auto message = makeCatalogueMessage(kPeerRankingListType);
    if (message == nullptr) {
        return nullptr;
    }
    FieldRecord& fields = message->fields();
    fields.setNumber("listKind", kind);
    fields.at("entries").present = true;
    // The names set the number of entries, so the score and icon arrays need at least as many
    // elements.
    for (size_t i = 0; i < std::size(kPeerRankingNames); ++i) {
        if (PairedIdentityRecord* entry = pairedIdentity(fields.append("entries"))) {
            entry->id = std::make_unique<LongId>(5, static_cast<int32_t>(i + 1));
            entry->first = kPeerRankingScores[i];
            // Kind 2 puts the name in a value row without an icon: the second entry gets id (5, 2)
            // and value 11.
            if (kind == 2) {
                entry->valueRow = std::make_unique<TextValueRow>();
                entry->valueRow->text = std::make_unique<String>(kPeerRankingNames[i]);
                entry->valueRow->value = 10 + static_cast<int32_t>(i);
            } else {
                entry->named = std::make_unique<NamedText>();
                entry->named->text = std::make_unique<String>(kPeerRankingNames[i]);
                entry->named->refs.value = kPeerRankingIcons[i];
            }
        }
    }
    fields.setNumber("count", static_cast<int64_t>(std::size(kPeerRankingNames)));
    fields.setNumber("ownScore", kPeerRankingOwnScore);
    fields.setNumber("ownRank", kPeerRankingOwnRank);
    return MessagePtr(message.release());
}

std::vector<MessagePtr> makePeerProfileMessages() {
    std::vector<MessagePtr> out;
    auto list = makeCatalogueMessage(22102);
    auto values = makeCatalogueMessage(22107);
    auto notice = makeCatalogueMessage(22125);
    // All three messages are made before one is filled, so the result is either the full set or
    // empty.
    if (list == nullptr || values == nullptr || notice == nullptr) {
        return out;
    }
    list->fields().at("profiles").present = true;
    for (size_t i = 0; i < std::size(kPeerProfileNames); ++i) {
        if (ProfileDetails* details = profileDetails(list->fields().append("profiles"))) {
            details->head.id = LongId(6, static_cast<int32_t>(i + 1));
            details->head.name = std::make_unique<String>(kPeerProfileNames[i]);
            details->values[0] = 1;
        }
    }
    // This id and the one in the notice below are those given to the first and second profiles
    // above, so they must change together.
    values->fields().setId("player", LongId(6, 1));
    values->fields().setNumber("state", 5);
    values->fields().setNumber("value2", 12);
    notice->fields().setId("player", LongId(6, 2));
    out.push_back(MessagePtr(list.release()));
    out.push_back(MessagePtr(values.release()));
    out.push_back(MessagePtr(notice.release()));
    return out;
}

} // namespace ql
