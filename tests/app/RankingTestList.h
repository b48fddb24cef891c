#pragma once

// A ranking list message (24403) as the client receives it, for the ranking panel's tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"

namespace ql::test {

struct RankingTestEntry {
    int32_t low;
    int32_t score;
    const char* name;     // null: no name (or, in group lists, no details)
    int32_t rank = 0;     // the name's rank value (a table-58 ordinal; the sample has no rank 0)
    int32_t badgeRow = 0; // the global id of the row the name refers to (0 none)
};

// Entries with the ids (5, low); group lists (kind 2) carry each name as details with 12 members. The
// message goes through the wire and is decoded again.
inline std::unique_ptr<CatalogueMessage, MessageDeleter> rankingTestList(int32_t kind,
                                                                         const std::vector<RankingTestEntry>& entries,
                                                                         int32_t ownScore, int32_t ownRank,
                                                                         const char* title = nullptr) {
    auto message = makeCatalogueMessage(24403);
    FieldRecord& fields = message->fields();
    fields.setNumber("listKind", kind);
    fields.setNumber("ownScore", ownScore);
    fields.setNumber("ownRank", ownRank);
    if (title != nullptr) {
        fields.setText("title", String(title));
    }
    fields.at("entries").present = true;
    for (const RankingTestEntry& e : entries) {
        PairedIdentityRecord* record = pairedIdentity(fields.append("entries"));
        record->id = std::make_unique<LongId>(5, e.low);
        record->first = e.score;
        if (e.name != nullptr && kind == 2) {
            record->valueRow = std::make_unique<TextValueRow>();
            record->valueRow->text = std::make_unique<String>(e.name);
            record->valueRow->value = 12;
        } else if (e.name != nullptr) {
            record->named = std::make_unique<NamedText>();
            record->named->text = std::make_unique<String>(e.name);
            record->named->refs.value = e.rank;
            record->named->refs.rowA = e.badgeRow;
        }
    }
    message->encode();
    auto received = makeCatalogueMessage(24403);
    received->setBody(message->stream().getData(), message->stream().getLength());
    EXPECT_TRUE(received->decode());
    return received;
}

} // namespace ql::test
