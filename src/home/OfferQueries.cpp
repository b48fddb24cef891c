/*
 * Answers questions about an offer from its fields, its reward entries and the data rows they
 * point to, keeping no state of its own. Two paths decide whether an offer can be had.
 * isOfferOnSale combines the offer's flags, state and requirements, and findItemForRow and
 * countOffersForRow build on it. isOfferAvailableNow runs its own series of gates for store,
 * restricted and slotted offers and serves the list search. Both paths end in the same claim test
 * of the entries, isOfferAvailableIn.
 */
#include "home/OfferQueries.h"

#include <algorithm>

#include "data/RewardEntry.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table02Data.h"
#include "data/rows/Table29Data.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/RewardLists.h"

namespace ql {

namespace oq = offer_queries;

namespace {

bool isCharacterOrItemType(int32_t type) {
    return type == 3 || type == 4 || type == 30;
}

// The entry count is tested before the first entry is read, and an offer without a kind row fails
// at once.
bool isSingleOfTypeAndKind(const RewardBundle* offer, int32_t type, const char* kindName) {
    if (offer == nullptr || offer->rowB == nullptr || offer->rowB->getName() != String(kindName) ||
        offer->rewards.count() != 1) {
        return false;
    }
    const RewardEntry* entry = offer->rewards.at(0);
    return entry != nullptr && entry->type == type;
}

} // namespace

int32_t offerRegularPrice(const RewardBundle& offer) { return offer.e; }
bool offerIsBlocked(const RewardBundle& offer) { return offer.f6; }

int32_t getProductAmount(const RewardBundle* offer) {
    if (offer == nullptr) {
        return 0;
    }
    if (offer->offerType() == 4) {
        const GameData* row = offer->getSourceRow();
        // static_cast checks nothing at run time, so the table id has to confirm that the row is a
        // Table02Data first. The kind test then limits the amount to products of category 6.
        const auto* product = row != nullptr && row->getTableId() == 2 ? static_cast<const Table02Data*>(row) : nullptr;
        return product != nullptr && product->category == oq::kAmountProductKind ? product->getAmount() : 0;
    }
    return offer->offerType() == 0 ? offer->price() : 0;
}

bool isSingleType25OfKindA(const RewardBundle* offer) { return isSingleOfTypeAndKind(offer, 25, oq::kType25KindA); }
bool isSingleType25OfKindB(const RewardBundle* offer) { return isSingleOfTypeAndKind(offer, 25, oq::kType25KindB); }
bool isSingleType19OfKindA(const RewardBundle* offer) { return isSingleOfTypeAndKind(offer, 19, oq::kType19KindA); }
bool isSingleType19OfKindB(const RewardBundle* offer) { return isSingleOfTypeAndKind(offer, 19, oq::kType19KindB); }

bool isEntryClaimable(const RewardEntry& entry, const HomeContext* context, bool allowOwned) {
    return rewardCheckItemReward(entry, context, allowOwned);
}

bool meetsRequirements(const RewardBundle& offer, const HomeContext* context) {
    return isOfferAvailableIn(offer, context); // each entry's claim test with the requirement flag, in order
}

bool failsRequirements(const RewardBundle* offer, const HomeContext* context) {
    return offer != nullptr && !meetsRequirements(*offer, context);
}

bool isOfferVisible(const RewardBundle& offer) {
    return offer.state() <= 1;
}

// The null test must stay first because the tests after it dereference the offer. The
// entry-by-entry requirement test comes last among these.
bool isOfferOnSale(const RewardBundle* offer, const HomeContext* context) {
    if (offer == nullptr || offer->isClaimed() || offer->isHidden() || offer->isMainOffer() || !isOfferVisible(*offer) ||
        !meetsRequirements(*offer, context)) {
        return false;
    }
    const int32_t kind = offer->offerType();
    // A single item with price kind 0 passes and the same item with kind 5 does not. Kind 3 passes
    // through the second half whatever its entries are.
    return (offer->isSingleType4() && kind != 3 && kind != 4 && kind != 5) || kind == 3;
}

const GameData* findItemForRow(const RewardBundle* offer, const GameData* target, const HomeContext* context) {
    // isOfferOnSale is false for a null offer, so the loop below can use the pointer without a
    // test of its own.
    if (target == nullptr || !isOfferOnSale(offer, context)) {
        return nullptr;
    }
    for (int i = 0; i < offer->rewards.count(); ++i) {
        const RewardEntry* entry = offer->rewards.at(i);
        if (entry == nullptr || entry->type != 4) {
            continue;
        }
        const GameData* item = rewardItemRow(*entry);
        // The owner is compared by address, so target has to be the very row object that
        // progressOwnerOf returns, not a copy.
        if (item != nullptr && progressOwnerOf(item) == target) {
            return item;
        }
    }
    return nullptr;
}

// Counts offers, not items: an offer with two items of the target adds 1, since findItemForRow
// stops at the first match. A null target gives 0.
int countOffersForRow(const GameData* target, const HomeContext* context) {
    const HomeSettings* progress = context != nullptr ? context->getLinkedContext() : nullptr;
    if (progress == nullptr) {
        return 0;
    }
    int count = 0;
    for (const auto& offer : progress->bundles) {
        if (findItemForRow(offer.get(), target, context) != nullptr) {
            ++count;
        }
    }
    return count;
}

// Unlike isOfferOnSale, the body doesn't itself test the claimed flag or the state.
bool isOfferAvailableNow(const RewardBundle& offer, const HomeContext* context) {
    if (offer.offerType() == 4) {
        const GameData* row = offer.getSourceRow();
        const auto* product = row != nullptr && row->getTableId() == 2 ? static_cast<const Table02Data*>(row) : nullptr;
        if (product == nullptr || product->category != oq::kAmountProductKind) {
            return false;
        }
    }
    if (offer.isHidden()) {
        const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
        // Without a model the setting's default value decides, so a missing model alone doesn't
        // close a restricted offer.
        const int32_t off = model != nullptr ? model->getValueOrDefault(oq::kRestrictedOffersOffValue)
                                             : HomeModel::defaultValue(oq::kRestrictedOffersOffValue);
        const RewardEntry* only = offer.rewards.count() == 1 ? offer.rewards.at(0) : nullptr;
        // A hidden offer of kind 5 with one entry of type 12 gets through while the setting is 0;
        // a second entry or a setting of 1 stops it. A hidden store offer of kind 4 also ends
        // here.
        if (off == 1 || offer.offerType() != oq::kRestrictedOfferKind || only == nullptr ||
            (only->type != 1 && only->type != 12 && only->type != 41)) {
            return false;
        }
    }
    if (const Table69Data* slots = offer.slotDefinition(); slots != nullptr && !reward_slots::matchesBundle(slots, offer)) {
        return false;
    }
    return isOfferAvailableIn(offer, context);
}

bool hasSingleItemOfferAvailable(const std::vector<std::unique_ptr<RewardBundle>>& offers,
                                 const HomeContext* context) {
    for (const auto& offer : offers) {
        if (offer != nullptr && isOfferAvailableNow(*offer, context) && offer->isSingleType4()) {
            return true;
        }
    }
    return false;
}

bool isPairOffer(const RewardBundle* offer) {
    // One entry of type 3 and one of type 4 add up to 2 and pass. One of type 3 and one of type 1
    // add up to 1 and fail.
    return offer != nullptr && offer->rewards.count() == 2 &&
           offer->countOfType(3) + offer->countOfType(30) + offer->countOfType(4) == 2;
}

int countCharacterItemEntriesBefore(const RewardBundle* offer, int index) {
    if (offer == nullptr) {
        return 0;
    }
    // The last entry is left out however large index is. With three entries of type 4, index 5
    // gives n = 2 and a count of 2, and index 1 gives 1. An empty offer makes n at most -1, so the
    // loop doesn't run.
    const int n = std::min(index, offer->rewards.count() - 1);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const RewardEntry* entry = offer->rewards.at(i);
        if (entry != nullptr && isCharacterOrItemType(entry->type)) {
            ++count;
        }
    }
    return count;
}

bool hasOtherEntries(const RewardBundle* offer) {
    if (offer == nullptr) {
        return false;
    }
    for (int i = 0; i < offer->rewards.count(); ++i) {
        const RewardEntry* entry = offer->rewards.at(i);
        // A null entry counts as another kind, while an offer with no entries gives false.
        if (entry == nullptr || !isCharacterOrItemType(entry->type)) {
            return true;
        }
    }
    return false;
}

} // namespace ql
