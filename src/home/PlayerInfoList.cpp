// The player lists the screens show: built from a source's ranked players, or placeholders without one.

#include <memory>
#include <vector>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/PayloadRecords.h"
#include "home/PlayerInfo.h"
#include "home/PlayerState.h"

namespace ql {

namespace {

// Places run from 0 to 79, and the current player always takes place 60, so the count has to stay
// above 60 for that entry to appear at all.
constexpr int kPlaceholderCount = 80;
constexpr int kCurrentPlayerPlace = 60;
constexpr int32_t kCurrentPlayerScore = 5040;

// Names change by tens: place 13 gives "Guest 3-3" and place 25 gives "Rookie 5". Places 30 to 39
// share one name, as do 40 to 49, so a name does not identify an entry. From 50 on the full place
// number is shown.
String placeholderName(int c) {
    if (c < 10) {
        return String::format("Player %d-%d", c, c);
    }
    if (c < 20) {
        return String::format("Guest %d-%d", c - 10, c - 10);
    }
    if (c < 30) {
        return String::format("Rookie %d", c - 20);
    }
    if (c < 40) {
        return String("Champion");
    }
    if (c < 50) {
        return String("Challenger");
    }
    return String::format("Brawler %d", c);
}

// The table-43 row at place c, wrapping over the table.
const GameData* placeholderRow(int c) {
    const DataTable* table = DataTables::getTable(43);
    // A missing table counts as zero rows, which takes the null branch below and keeps the modulo
    // from dividing by zero. With 30 rows, place 65 wraps to row 5.
    const int count = table != nullptr ? table->rowCount() : 0;
    return count > 0 ? DataTables::getRow(43, c % count) : nullptr;
}

std::unique_ptr<NamedRowRefs> refsFor(const String& name, const GameData* row) {
    std::unique_ptr<NamedRowRefs> refs = newNamedRowRefs(name);
    refs->setRow(row);
    return refs;
}

} // namespace

std::vector<std::unique_ptr<PlayerInfo>> buildPlayerInfoList(const std::vector<PlayerInfoSource>& source,
                                                             const PlayerState* current) {
    std::vector<std::unique_ptr<PlayerInfo>> list;
    if (!source.empty()) {
        list.reserve(source.size());
        for (const PlayerInfoSource& entry : source) {
            auto info = std::make_unique<PlayerInfo>();
            // The entry's refs are copied, so the returned list owns its own and may outlive the
            // source. An entry without refs still gets an object.
            info->rowRefs = entry.refs != nullptr ? std::make_unique<NamedRowRefs>(*entry.refs) : newNamedRowRefs(String());
            info->values[0] = entry.score;
            info->id = std::make_unique<LongId>(entry.id);
            info->values[1] = entry.secondValue;
            // The group name and id are allocated together and only for a grouped player;
            // otherwise the five group fields keep what the PlayerInfo constructor gave them.
            if (entry.hasGroup) {
                info->groupName = std::make_unique<String>(entry.groupName);
                info->groupId = std::make_unique<LongId>(entry.groupId);
                info->groupValue1 = entry.groupValues[0];
                info->groupValue2 = entry.groupValues[1];
                info->groupValue3 = entry.groupValues[2];
            }
            list.push_back(std::move(info));
        }
        return list;
    }
    list.reserve(kPlaceholderCount);
    for (int c = 0; c < kPlaceholderCount; ++c) {
        auto info = std::make_unique<PlayerInfo>();
        const GameData* row = placeholderRow(c);
        if (c == kCurrentPlayerPlace) {
            // Without a state the place is still filled, with a default id and name, so the list
            // keeps its length.
            info->id = std::make_unique<LongId>(current != nullptr ? current->playerId : LongId());
            info->rowRefs = refsFor(current != nullptr ? current->name : String(), row);
            info->values[0] = kCurrentPlayerScore;
        } else {
            info->id = std::make_unique<LongId>(c, c);
            info->rowRefs = refsFor(placeholderName(c), row);
            info->values[0] = c < 50 ? 5100 - c : 5000 + c;
            info->values[1] = 4;
            // Places divisible by 3 stay without a group, so the placeholders show both cases.
            // Place 61 gets "Club 61" with a third group value of 1.
            if (c % 3 != 0) {
                info->groupName = std::make_unique<String>(String::format("Club %d", c));
                info->groupId = std::make_unique<LongId>(c, c);
                info->groupValue3 = c % 10;
                info->groupValue1 = 25;
            }
        }
        // Set for the current player too: the values cycle through 0 to 19, so place 60 gets 0.
        info->moreValues[1] = c % 20;
        list.push_back(std::move(info));
    }
    return list;
}

} // namespace ql
