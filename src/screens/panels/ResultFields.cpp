/*
 * Flattens a battle result message, whose values are looked up by field name, into plain structs,
 * then answers questions about its event part. ResultFields::read makes one pass over the message:
 * plain numbers, players, offer, event progress, then reward lists. An optional part raises its
 * has-flag only when its field is present and holds a record, so test the flag before using the
 * values. ResultEventInfo is built from finished fields and derives its answers from the event
 * numbers and the category.
 */
#include "screens/panels/ResultFields.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "battle_view/hud/BattleResultPopup.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "net/BattleResultMessage.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/FieldTable.h"

namespace ql {

namespace {

// A wire number as an int (a value out of range is held at the nearest end).
int32_t toInt(int64_t value) {
    // Both ends are tested before narrowing, because a bare cast would turn 3000000000 into
    // -1294967296.
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

// Keeps list order and duplicates; an empty list gives an empty vector.
std::vector<LongId> idsOf(const FieldValue& list) {
    std::vector<LongId> ids;
    ids.reserve(list.records.size());
    for (const FieldRecord& item : list.records) {
        ids.push_back(item.at("id").id);
    }
    return ids;
}

} // namespace

ResultOffer readResultOffer(const FieldRecord& o) {
    ResultOffer offer;
    offer.state = toInt(o.number("first"));
    offer.accepted = idsOf(o.at("listA"));
    offer.declined = idsOf(o.at("listB"));
    offer.remainingMs = toInt(o.number("second"));
    return offer;
}

// The first player flagged as own wins, and null means that none is. The pointer goes into
// `players`, so adding to or replacing that vector invalidates it.
const ResultPlayer* ResultFields::ownPlayer() const {
    for (const ResultPlayer& player : players) {
        if (player.isOwn) {
            return &player;
        }
    }
    return nullptr;
}

ResultFields ResultFields::read(const Message& message) {
    ResultFields out;
    const auto* catalogue = dynamic_cast<const CatalogueMessage*>(&message);
    // Both the class and the message type must match. Anything else returns the default fields
    // with isResult not raised here, so callers can pass in any message.
    if (catalogue == nullptr || catalogue->messageType() != BattleResultMessage::kMessageType) {
        return out;
    }
    const FieldRecord& f = catalogue->fields();
    out.isResult = true;
    out.battleKind = toInt(f.number("value1"));
    out.result = toInt(f.number("value2"));
    out.valueChange = toInt(f.number("value4"));
    out.extraValue = toInt(f.number("value5"));
    out.stageNumber = toInt(f.number("value9"));
    // The order of names fixes the index: value14 lands in j[0] and value18 in j[4].
    static constexpr const char* kJ[5] = {"value14", "value15", "value16", "value17", "value18"};
    for (int i = 0; i < 5; ++i) {
        out.j[i] = toInt(f.number(kJ[i]));
    }
    static constexpr const char* kB[7] = {"flag3", "flag4", "flag5", "flag6", "flag7", "flag8", "flag9"};
    for (int i = 0; i < 7; ++i) {
        out.b[i] = f.number(kB[i]) != 0;
    }
    out.eventRowId = toInt(f.number("value19"));
    out.singleLinePages = f.number("flag10") != 0;
    // Null when the message is a plain catalogue message of the same type. The players are then
    // still read, but gameObject is left at its default.
    const auto* built = dynamic_cast<const BattleResultMessage*>(&message);
    for (const FieldRecord& p : f.at("players").records) {
        ResultPlayer player;
        // The number of players stored so far equals the position of this record, because each
        // record adds exactly one player. Skipping a record in this loop would pair later players
        // with the wrong objects.
        if (const size_t index = out.players.size(); built != nullptr && index < built->playerObjects.size()) {
            player.gameObject = built->playerObjects[index];
        }
        player.isOwn = p.number("isOwnPlayer") != 0;
        player.isOpponent = p.number("isOpponent") != 0;
        player.marked = p.number("flag3") != 0;
        if (const FieldValue& identity = p.at("identity"); !identity.records.empty()) {
            if (const NamedRowRefs* names = namedRowRefs(identity.records.front())) {
                player.name = names->name;
            }
        }
        const FieldValue& id = p.at("optionalId");
        // Presence is kept apart from the value, so an absent id can be told from one that was
        // sent.
        player.hasPlayerId = id.present;
        player.playerId = id.id;
        if (const FieldValue& group = p.at("group"); group.present && !group.records.empty()) {
            player.hasGroup = true;
            player.groupId = group.records.front().at("groupId").id;
        }
        const auto& characters = p.at("rowsA").ints;
        // Capped at three before narrowing: five rows give a count of 3, and the ids and
        // per-character lists below are cut to the same count.
        player.characterCount = static_cast<int32_t>(std::min<size_t>(characters.size(), 3));
        if (!characters.empty()) {
            player.firstCharacterId = static_cast<int32_t>(characters.front());
        }
        const size_t count = static_cast<size_t>(player.characterCount);
        for (size_t i = 0; i < count; ++i) {
            player.characterIds.push_back(static_cast<int32_t>(characters[i]));
        }
        // The per-character lists: as many elements as there are characters, no more.
        const auto perCharacter = [&p, count](const char* name) {
            // A shorter list stays short and is not padded: three characters with two levels give
            // two levels. Check each list's own size before indexing it by character.
            const std::vector<int32_t>& list = p.at(name).ints;
            return std::vector<int32_t>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), count)));
        };
        player.skinIds = perCharacter("rowsB");
        player.levels = perCharacter("valuesA");
        player.values = perCharacter("valuesB");
        player.gains = perCharacter("valuesC");
        player.cardThresholds = perCharacter("valuesD");
        player.cardValues = perCharacter("valuesE");
        player.extraNumber = toInt(p.number("value1"));
        player.tierIconId = toInt(p.number("value2"));
        out.players.push_back(player);
    }
    if (const FieldValue& offer = f.at("idLists"); offer.present && !offer.records.empty()) {
        out.hasOffer = true;
        out.offer = readResultOffer(offer.records.front());
    }
    out.unlockFlag = f.number("flag11") != 0;
    out.battleIdA = f.number("idA");
    out.battleIdB = f.number("idB");
    out.category = toInt(f.number("value20"));
    out.shownCount = toInt(f.number("value21"));
    if (const FieldValue& event = f.at("progress"); event.present && !event.records.empty()) {
        out.hasEvent = true;
        // Position in this table is the index in `event`, and ResultEventInfo copies the same
        // order: c1 is 0, c11 is 10, d1 is 11 and d2 is 12. Reordering the names shifts what is
        // read there.
        static constexpr const char* kC[kEventInts] = {"c1", "c2", "c3", "c4",  "c5",  "c6", "c7",
                                                       "c8", "c9", "c10", "c11", "d1", "d2"};
        const FieldRecord& record = event.records.front();
        for (int i = 0; i < kEventInts; ++i) {
            out.event[i] = toInt(record.number(kC[i]));
        }
        if (const FieldValue& reward = record.at("kindValue"); reward.present && !reward.records.empty()) {
            if (const KindValue* pair = kindValue(const_cast<FieldRecord&>(reward.records.front()))) {
                out.hasLevelReward = true;
                out.levelRewardAmount = pair->value;
            }
        }
        // The items (the second list), each with the first item of the first list with an equal slot.
        for (const FieldRecord& holder : record.at("itemsA").records) {
            // An item that can't be decoded still adds an entry, with value 0. Dropping it would
            // shift the later entries, and the positions stored in ResultEventItem::entry would
            // point at the wrong ones.
            const CounterItem* first = counterItem(holder);
            out.eventEntries.push_back(ResultEventEntry{first != nullptr ? first->value : 0});
        }
        const std::vector<int32_t> matches = BattleResultPopup::matchProgressRewards(record);
        const std::vector<FieldRecord>& items = record.at("itemsB").records;
        for (size_t i = 0; i < items.size(); ++i) {
            const CounterItem* item = counterItem(items[i]);
            // Skipped items make eventItems shorter than itemsB, which is why the match below is
            // looked up by `i`. If item 0 is skipped, item 1 becomes eventItems[0] but still takes
            // matches[1].
            if (item == nullptr) {
                continue;
            }
            ResultEventItem line;
            line.value = item->value;
            line.complete = item->flag;
            if (item->slot != nullptr) {
                line.kind = item->slot->kindAmount != nullptr ? item->slot->kindAmount->kind : 0;
                line.threshold = item->slot->kindAmount != nullptr ? item->slot->kindAmount->amount : 0;
                if (item->slot->reward != nullptr) {
                    line.rewardValue = item->slot->reward->value;
                    line.reward = *item->slot->reward;
                }
            }
            // -1 marks an item without a source entry; findRewardLineSource turns it into null.
            line.entry = i < matches.size() ? matches[i] : -1;
            out.eventItems.push_back(line);
        }
    }
    if (const FieldValue& track = f.at("track"); track.present && !track.records.empty()) {
        if (const SettingsSlotBlock* lists = settingsSlotBlock(const_cast<FieldRecord&>(track.records.front()))) {
            out.hasRewardLists = true;
            // Shared by both reward lists; the new mark and the reward details are added for the
            // first list only.
            const auto item = [](const SettingsSlot& slot) {
                ResultProgressItem i;
                i.progress = slot.d;
                i.goal = slot.e;
                i.gain = slot.g;
                i.levelCount = slot.a;
                i.level = slot.b;
                i.row = slot.row;
                return i;
            };
            for (const auto& slot : lists->rewardSlots) {
                if (slot != nullptr) {
                    ResultProgressItem i = item(*slot);
                    i.isNew = slot->t1;
                    if (slot->reward != nullptr) {
                        i.rewardType = slot->reward->type;
                        // The reward's own row takes precedence; without one, the slot's row set
                        // by the helper stays.
                        if (slot->reward->row != nullptr) {
                            i.row = slot->reward->row;
                        }
                    }
                    out.rewardItemsA.push_back(i);
                }
            }
            for (const auto& slot : lists->playerSlots) {
                if (slot != nullptr) {
                    out.rewardItemsB.push_back(item(*slot));
                }
            }
        }
    }
    out.barLimit = toInt(f.number("value23"));
    out.c1 = f.number("flag12") != 0;
    out.detailsAllowed = f.number("flag13") != 0;
    return out;
}

ResultEventInfo::ResultEventInfo(const ResultFields& fields)
    : kind_(fields.category), hasEvent_(fields.hasEvent), hasLevelReward_(fields.hasLevelReward),
      levelRewardAmount_(fields.levelRewardAmount), items_(fields.eventItems), entries_(fields.eventEntries) {
    for (int i = 0; i < ResultFields::kEventInts; ++i) {
        record_[i] = fields.event[i];
    }
}

ResultEventInfo::~ResultEventInfo() = default;

// Kinds 16 and 17 belong to isCategoryEvent instead, so for a present event exactly one of the two
// is true.
bool ResultEventInfo::isEventShown() const { return hasEvent_ && kind_ != 16 && kind_ != 17; }

// These kinds pass isEventShown as well, so a caller that treats them differently has to test this
// first.
bool ResultEventInfo::isTimedEvent() const { return hasEvent_ && (kind_ == 30 || kind_ == 31 || kind_ == 32); }

bool ResultEventInfo::hasEventGoal() const { return hasEvent_ && goalCount() > 0; }

// Either level below the target is enough. With target 5, going from 4 to 5 still counts as
// incomplete; starting and ending at 5 does not. A positive goal count rules it out.
bool ResultEventInfo::eventIncomplete() const {
    return isEventShown() && goalCount() <= 0 && (levelReached() < targetLevel() || levelBefore() < targetLevel());
}

bool ResultEventInfo::isCategoryEvent() const { return hasEvent_ && (kind_ == 16 || kind_ == 17); }

// True only for the result that crosses the target: with target 5, going from 4 to 5 gives true,
// while starting at 5 gives false.
bool ResultEventInfo::targetReached() const {
    return hasEvent_ && levelBefore() < targetLevel() && levelReached() >= targetLevel();
}

// Compares levelCounter, not the levelReached used by targetReached, so the two answers need not
// be opposites.
bool ResultEventInfo::belowTarget() const { return hasEvent_ && levelCounter() < targetLevel(); }

// Without an event this is false, so false alone doesn't mean there is a badge count.
bool ResultEventInfo::badgeOff() const { return hasEvent_ && badgeCount() == 0; }

ResultEventInfo::LevelRange ResultEventInfo::levelRange() const {
    const auto perMille = [](int32_t v) { return std::clamp(v, 0, 1000); };
    LevelRange r;
    // The start has its own fraction only when the level before equals the target. Past the target
    // the bar starts full at 1000, below it at 0.
    r.start = levelBefore() == targetLevel() ? perMille(startPerMille()) : levelBefore() > targetLevel() ? 1000 : 0;
    r.current = perMille(currentPerMille());
    // The record's percentage is the server's: summed wide, the split held to the int range.
    const int64_t gap = std::abs(static_cast<int64_t>(r.current) - r.start);
    // The split lies back from the current end by a percentage of the gap. Start 200, current 700
    // and 40 percent: gap 500, 500 * 40 / 100 = 200, split 500. Percentages over 100 can push the
    // result below zero, hence the floor.
    const int64_t split = std::max<int64_t>(0, r.current - gap * percentage() / 100);
    // A negative percentage moves the split above the current value, and a large one could exceed
    // the int range, so the upper end is held before narrowing.
    r.split = static_cast<int32_t>(std::min<int64_t>(split, std::numeric_limits<int32_t>::max()));
    return r;
}

const ResultEventEntry* ResultEventInfo::findRewardLineSource(const ResultEventItem& item) const {
    // The sign is tested before the cast, since -1 as size_t would be a huge index. The result
    // points into entries_ and is valid only as long as that storage is.
    return item.entry >= 0 && static_cast<size_t>(item.entry) < entries_.size() ? &entries_[static_cast<size_t>(item.entry)]
                                                                                 : nullptr;
}

} // namespace ql
