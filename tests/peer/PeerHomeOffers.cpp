// The home data of the home-offers scenario: a cost entry list whose target is halfway to its price with
// a pool waiting, an offer that reduces a character's price for an hour, and an unlocked row the cached
// resource can place; the player's first character holds a choice in one of its slots; the home model
// carries the player's profile entries 16, 17 and 20.
#include "PeerServer.h"

#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"

namespace ql {

namespace {

std::unique_ptr<SelectionChoice> costEntry(const GameData* row, int32_t price, int32_t progress, int32_t group) {
    auto entry = std::make_unique<SelectionChoice>();
    entry->row = row;
    entry->value1 = 2;
    entry->value2 = price;
    entry->value5 = progress;
    entry->value6 = group;
    return entry;
}

std::unique_ptr<ProfileEntry> peerProfileEntry(int32_t id, int32_t level, std::vector<int32_t> values) {
    auto entry = std::make_unique<ProfileEntry>(id);
    entry->setLevel(level);
    entry->values = std::move(values);
    return entry;
}

} // namespace

void shapePeerHomeOffers(Message24101& home) {
    HomeContext* context = home.body().getContext();
    HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    const GameData* first = DataTables::getRow(16, 0);
    const GameData* second = DataTables::getRow(16, 1);
    const GameData* third = DataTables::getRow(16, 2);
    if (settings == nullptr || first == nullptr || second == nullptr || third == nullptr) {
        return;
    }
    auto list = std::make_unique<HomeSelections>();
    list->choicesA = std::make_unique<HomeSelections::Entries>();
    list->choicesA->push_back(costEntry(first, kPeerTargetPrice, kPeerTargetProgress, 1));
    list->choicesA->front()->extraRows = {second};
    list->choicesB = std::make_unique<HomeSelections::Entries>();
    list->choicesB->push_back(costEntry(second, 300, 0, 1));
    list->choicesB->push_back(costEntry(third, 150, 0, 1));
    list->choicesB->push_back(costEntry(nullptr, 0, 0, 2));
    list->value = kPeerTargetPool;
    // The target is a marked row: the player may take it off the target list.
    list->rowsB = std::make_unique<std::vector<const GameData*>>(std::vector<const GameData*>{first});
    context->setSelections(std::move(list));

    // The ladder prices by character value, and an hour-long offer for the first character below its
    // ladder price.
    if (HomeModel* model = context->getModel()) {
        model->levelLadder = {kPeerLadderPrice, kPeerLadderPrice, kPeerLadderPrice, kPeerLadderPrice,
                              kPeerLadderPrice, kPeerLadderPrice, kPeerLadderPrice};
        // The player's profile entries: 16 and 17 with a level and a value, 20 with its two counters
        // (what is done of its goal, the goal) and the player's mark.
        model->addProfileEntry(peerProfileEntry(16, 2, {5}));
        model->addProfileEntry(peerProfileEntry(17, 1, {}));
        auto counts = peerProfileEntry(kPlayerCountEntryId, 0, {});
        counts->countA = 3;
        counts->countB = 7;
        counts->flag = 1;
        model->addProfileEntry(std::move(counts));
    }
    auto offer = std::make_unique<RewardBundle>();
    offer->id = 77;
    offer->kind = 4;
    offer->count = kPeerOfferPrice;
    offer->c = 3600;
    offer->f7 = true;
    offer->rewards.add(new RewardEntry(3, 1, const_cast<GameData*>(first), -1));
    settings->bundles.push_back(std::move(offer));

    // The first character is unlocked (in the excluded-row set).
    if (settings->rowPairLists == nullptr) {
        settings->rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
    }
    auto unlocked = std::make_unique<RowPairList>();
    unlocked->row = first;
    settings->rowPairLists->push_back(std::move(unlocked));

    // The player owns a character (the first one the entries show), which holds a choice (the second
    // character's row) in slot 1.
    PlayerState* player = home.body().getPlayerState();
    const DataTable* entries = DataTables::getTable(23);
    for (int i = 0; player != nullptr && entries != nullptr && i < entries->rowCount(); ++i) {
        const Table23Data* entry = DataTables::getRowAs<Table23Data>(23, i);
        const GameData* character = entry != nullptr ? visibleBaseCharacter(*entry) : nullptr;
        if (character != nullptr) {
            if (player->getCount(entry) < 1) {
                player->setListValue(0, entry, 1, 0);
            }
            context->rowLinks.push_back({character, second, 1});
            break;
        }
    }
}

} // namespace ql
