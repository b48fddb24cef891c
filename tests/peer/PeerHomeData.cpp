// The home data the local peer sends after log-in.
#include "PeerServer.h"

#include "data/DataTables.h"
#include "data/RewardEntry.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/HomeDataFixture.h"
#include "home/DeliveryCommand.h"
#include "net/CommandMessages.h"
#include "net/CatalogueMessage.h"
#include "net/EventListMessage.h"
#include "net/HomeDataMessage.h"

namespace ql {

MessagePtr makePeerHomeData() {
    auto message = makeMessage<Message24101>();
    HomeDataBody& body = message->body();
    if (DataTables::getTable(23) != nullptr && DataTables::getTable(16) != nullptr) {
        body.setHomeValue(1);
        body.setExtraValue(-2);
        body.setContext(home_fixture::makeContext(1));
        // The skin the player has selected: the ranger, made for no character in particular, so that a battle
        // on the device dresses the character it plays in it.
        if (HomeContext* context = body.getContext(); context != nullptr && context->getLinkedContext() != nullptr) {
            // The context's reward ladder is also its timed reward, running (configuration value 25 at 1, so
            // the client reports nothing): its current step (1) has a day left, and its reward row shows the
            // step's reward, the two character categories of the group main_archer.
            context->getLinkedContext()->removeConfigValue(25);
            context->getLinkedContext()->addConfigValue(25, 1);
            const GameData* rewardRow = DataTables::findInTable(String("timed_reward_group"), 53, nullptr);
            const GameData* group = DataTables::findInTable(String("main_archer"), 53, nullptr);
            if (RewardLadder* ladder = context->ladder.get();
                ladder != nullptr && ladder->steps.size() > 1 && rewardRow != nullptr && group != nullptr) {
                ladder->extraB = 86400;
                ladder->extraC = 86400;
                RewardLadderStep& step = *ladder->steps[1];
                step.value = rewardRow->getGlobalId();
                if (step.tiers.empty()) {
                    step.tiers.push_back(std::make_unique<RewardLadderTier>());
                }
                auto slot = std::make_unique<RewardLadderSlot>();
                slot->reward = std::make_unique<RewardEntry>(20, 1, nullptr, group->getRowIndex());
                step.tiers.front()->slots.push_back(std::move(slot));
                // The current step's record (the head's tier at the current index) holds one reward the
                // home can hand out: its row as a character the player does not own yet (type 3), as a
                // server sends it, so a claim there queues its command.
                if (RewardLadderTier* current = ladder->getAt(ladder->currentStep());
                    current != nullptr && current->slots.size() == 1 && current->slots.front() != nullptr &&
                    current->slots.front()->reward != nullptr) {
                    current->slots.front()->reward->type = 3;
                }
            }
            if (const GameData* skin = DataTables::findInTable(String("archer_ranger"), 29, nullptr)) {
                context->getLinkedContext()->setSlotRow(skin);
            }
        }
        body.setPlayerState(home_fixture::makePlayerState(1));
    } else {
        auto player = std::make_unique<PlayerState>();
        player->playerId = LongId(1111, 2222);
        player->accountId = LongId(3333, 4444);
        player->name = String("Sample Player");
        player->balance = 1500;
        player->countersEtoJ = {1, 2, 0, 0, 0, 0}; // the first battle played, past the first stages
        body.setHomeValue(1);
        body.setContext(std::make_unique<HomeContext>());
        body.setPlayerState(std::move(player));
    }
    return message;
}

MessagePtr makePeerDelivery() {
    auto delivery = std::make_unique<DeliveryCommand>(14);
    delivery->setAmount(kPeerDeliveryAmount);
    return makeMessage<Message24111>(std::move(delivery));
}

std::vector<MessagePtr> makePeerModelDeliveries() {
    struct Delivery {
        int kind;
        int32_t amount;
        int characterIndex; // row of table 16, -1 for none
    };
    const Delivery deliveries[] = {{25, 40, 0}, {147, 9, -1}, {129, 7, 0}, {72, 1, 1}};
    std::vector<MessagePtr> messages;
    for (const Delivery& d : deliveries) {
        auto delivery = std::make_unique<DeliveryCommand>(d.kind);
        delivery->setAmount(d.amount);
        if (d.characterIndex >= 0) {
            delivery->setRowA(DataTables::getRow(16, d.characterIndex));
        }
        messages.push_back(makeMessage<Message24111>(std::move(delivery)));
    }
    return messages;
}

MessagePtr makePeerEventList() {
    auto message = makeMessage<Message49003>();
    const struct {
        int32_t id, order, c;
        const char* title;
    } events[kPeerEventCount] = {{30, 1, 4, "Weekend league"}, {10, 3, 12, "Double rewards"}, {20, 2, 9, nullptr}};
    for (const auto& e : events) {
        auto entry = std::make_unique<EventEntry>();
        entry->id = e.id;
        entry->order = e.order;
        entry->c = e.c;
        entry->d = 60;
        entry->stamp = 1700000000000LL + e.id;
        if (e.title != nullptr) {
            entry->textA = std::make_unique<String>(e.title);
        }
        message->entries.push_back(std::move(entry));
    }
    return message;
}

MessagePtr makePeerMessageList(bool fullList, const char* senders) {
    auto message = makeCatalogueMessage(23458);
    if (message == nullptr) {
        return nullptr;
    }
    FieldRecord& fields = message->fields();
    fields.setNumber("replace", fullList ? 1 : 0);
    fields.at("entries").present = true;
    for (const char* s = senders; *s != '\0'; ++s) {
        FieldRecord& entry = fields.append("entries");
        const auto place = static_cast<int32_t>(s - senders);
        entry.setNumber("valueA", place);
        if (*s == '-') {
            continue; // an entry without a sender
        }
        const bool lower = *s >= 'a' && *s <= 'z';
        const char letter = lower ? static_cast<char>(*s - 'a' + 'A') : *s;
        // The sender: the links key (3, letter), the same for a letter in either case.
        FieldRecord& links = entry.record("links");
        FieldRecord& key = links.record("key");
        key.setNumber("first", 3);
        key.setNumber("second", letter);
        links.setNumber("linkA", place);
        if (lower) {
            // A sender block of its own for every entry: it does not name the sender.
            FieldRecord& from = entry.record("sender");
            from.setId("fromId", LongId(9, 100 + place));
            from.setId("toId", LongId(7, 4241));
            from.setText("fromText", String::format("%c", letter));
        }
    }
    return message;
}

} // namespace ql
