#include "home/DeliveryCommand.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/PlayerState.h"

#include <algorithm>
#include <cstdint>
#include "home/CommandTexts.h"
#include "json/JsonNode.h"

namespace ql {

namespace texts = command_texts;

DeliveryCommand::DeliveryCommand(int deliveryKind) : deliveryKind_(deliveryKind) {}

// The rows are not ours; the text is released with its member.
DeliveryCommand::~DeliveryCommand() = default;

void DeliveryCommand::reset() {
    Command::reset();
    deliveryKind_ = -1;
    amount_ = 0;
    text_.clearToEmpty();
    rowA_ = nullptr;
    rowB_ = nullptr;
}

namespace {

int32_t add(int32_t a, int32_t b) {
    return home_wire::addSaturating(a, b);
}

int32_t subtract(int32_t a, int32_t b) {
    const int64_t r = static_cast<int64_t>(a) - b;
    return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

// The progress item with the largest number below number; null when none.
ProgressItem* itemBefore(const HomeSettings& settings, int32_t number) {
    ProgressItem* best = nullptr;
    for (const auto& item : settings.entries) {
        if (item->number < number && (best == nullptr || item->number > best->number)) {
            best = item.get();
        }
    }
    return best;
}

std::unique_ptr<ProgressItem> newProgressItem(int32_t number) {
    auto item = std::make_unique<ProgressItem>();
    item->number = number;
    item->firstClaimed = std::make_unique<BitSet>();
    item->secondClaimed = std::make_unique<BitSet>();
    return item;
}

void replaceKeyed(HomeSettings& settings, int32_t key, int32_t value) {
    settings.removeConfigValue(key);
    settings.addConfigValue(key, value);
}

} // namespace

int DeliveryCommand::execute(HomeLogic& logic, int mode, int /*reserved*/) {
    if (deliveryKind_ < 0) {
        return 1;
    }
    if ((mode & kExecuteDeliveries) == 0) {
        return 0;
    }
    PlayerState* state = logic.getPlayerState();
    HomeContext* context = logic.getHomeContext();
    HomeSettings* settings = context != nullptr ? context->getLinkedContext() : nullptr;
    ProgressItem* newest = settings != nullptr ? settings->findEntry(settings->getMaxEntryNumber()) : nullptr;
    // Kinds that need something the home lacks change nothing.
    switch (deliveryKind_) {
    case 14: // premium bought
        if (state != nullptr) {
            state->balance = add(state->balance, amount_);
            state->paidBalance = add(state->paidBalance, amount_);
        }
        break;
    case 18: // balance brought to 0
        if (state != nullptr && state->balance < 0) {
            const int32_t raise = subtract(0, state->balance);
            state->balance = add(state->balance, raise);
            state->paidBalance = add(state->paidBalance, raise);
        } else if (state != nullptr && state->balance > 0) {
            const int32_t cost = state->balance;
            state->balance = 0;
            state->paidBalance = std::max(0, subtract(state->paidBalance, cost));
        }
        break;
    case 81: // newest progress item raised
        if (newest != nullptr) {
            newest->value = add(newest->value, amount_);
        }
        break;
    case 90: // the item before the newest raised
        if (newest != nullptr) {
            if (ProgressItem* before = itemBefore(*settings, newest->number); before != nullptr) {
                before->value = add(before->value, amount_);
            }
        }
        break;
    case 94: // an item below the newest marked
        if (newest != nullptr) {
            if (ProgressItem* item = settings->findEntry(subtract(newest->number, amount_)); item != nullptr) {
                item->done = true;
                if (amount_ >= 2) {
                    item->value = add(item->value, 34500);
                }
            }
        }
        break;
    case 102:
    case 103:
        if (settings != nullptr) {
            replaceKeyed(*settings, 18, deliveryKind_ == 102 ? 1 : 0);
        }
        break;
    case 111: // balance taken below zero
        if (state != nullptr) {
            const int32_t n = std::max(state->balance, 0);
            const int32_t taken = add(n, 1);
            state->balance = subtract(state->balance, taken);
            state->paidBalance = std::min(state->paidBalance, state->balance);
            state->grantedTotal = subtract(state->grantedTotal, taken);
        }
        break;
    case 133:
        if (state != nullptr) {
            state->clearList(PlayerState::kQueueList, 3);
        }
        break;
    case 134:
        if (state != nullptr && state->getQueueLength(PlayerState::kQueueList) > 0) {
            state->popQueue(PlayerState::kQueueList, 3);
        }
        break;
    case 137:
        if (settings != nullptr) {
            replaceKeyed(*settings, 25, 0);
        }
        break;
    case 140: // progress started again
        if (settings != nullptr) {
            settings->entries.clear();
            settings->entries.push_back(newProgressItem(0));
        }
        break;
    case 159: // the newest item's mark switched
        if (newest != nullptr) {
            newest->done = !newest->done;
        }
        break;
    case 171: // the newest item reset
        if (newest != nullptr) {
            newest->value = 0;
            newest->firstClaimed = std::make_unique<BitSet>();
            newest->secondClaimed = std::make_unique<BitSet>();
            newest->level = 0;
        }
        break;
    case 175:
        if (settings != nullptr) {
            replaceKeyed(*settings, 28, amount_);
        }
        break;
    default:
        // Notification-only kinds, kinds without an effect, and kinds whose routines live with the
        // screens of the home: nothing changes here.
        debugLog(String::format(texts::kDeliveryWithoutHandler, deliveryKind_));
        break;
    }
    return 0;
}

void DeliveryCommand::encode(ChecksumSink& stream) const {
    Command::encode(stream);
    stream.writeVarInt(deliveryKind_);
    stream.writeVarInt(amount_);
    stream.writeString(text_);
    stream.writeDataReference(rowA_);
    stream.writeDataReference(rowB_);
}

void DeliveryCommand::decode(ByteStream& stream) {
    Command::decode(stream);
    deliveryKind_ = stream.readVarInt();
    amount_ = stream.readVarInt();
    text_ = stream.readString(kMaxStringLength);
    rowA_ = stream.readDataReference();
    rowB_ = stream.readDataReference();
}

std::unique_ptr<JsonObject> DeliveryCommand::toJson() const {
    std::unique_ptr<JsonObject> object = Command::toJson();
    object->add(texts::kDeliveryKindKey, new JsonNumber(deliveryKind_));
    return object;
}

void DeliveryCommand::fromJson(const JsonObject& payload) {
    Command::fromJson(payload);
    if (const JsonNumber* kind = payload.getNumber(texts::kDeliveryKindKey, true); kind != nullptr) {
        deliveryKind_ = kind->getInt();
    } else {
        reportError(texts::kMissingDeliveryKind, true);
    }
}

} // namespace ql
