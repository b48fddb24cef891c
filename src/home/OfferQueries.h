#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Questions the screens that sell something ask of an offer (a RewardBundle of the progress's offer
// list): what it costs, whether it holds exactly one thing of a kind, whether its entries can still be
// claimed, and which offer sells an item of a row. Every function takes a null offer (and answers as for
// an offer that is not there).
//
// The offer fields by their selling names: price kind = offerType (kind: 0 the main currency; 1, 3, 5 the
// further currencies; 2 no price; 4 a store product; -1 none), price = count, regular price = e, sold out
// = flag, product index = sourceRowIndex (table 2), kind row = rowB, requirement flag = f4, blocked =
// f6, hidden = f2, section = m.

namespace ql {

class GameData;
class HomeContext;
class RewardBundle;
class RewardEntry;

namespace offer_queries {
// The kind-row names of the single-entry offers of reward types 25 and 19 (rows of table 70).
inline constexpr char kType25KindA[] = "offer_kind_pick";
inline constexpr char kType25KindB[] = "offer_kind_pick_plus";
inline constexpr char kType19KindA[] = "offer_kind_token";
inline constexpr char kType19KindB[] = "offer_kind_token_plus";
// The store-product kind of table 2 (its category column) whose amount an offer pays out.
inline constexpr int32_t kAmountProductKind = 6;
// A restricted offer (its hidden flag) is sold only as price kind 5 with one entry of these reward types,
// and not while this configuration value is 1.
inline constexpr int32_t kRestrictedOfferKind = 5;
inline constexpr int32_t kRestrictedOffersOffValue = 86;
} // namespace offer_queries

int32_t offerRegularPrice(const RewardBundle& offer);
bool offerIsBlocked(const RewardBundle& offer);

// Price kind 4: the product row's amount when the row's product kind is 6 (0 otherwise, and without a
// row); price kind 0: the price; other kinds 0.
int32_t getProductAmount(const RewardBundle* offer);
// Exactly one entry, of reward type 25 / 19, and a kind row named as the first / second kind name.
bool isSingleType25OfKindA(const RewardBundle* offer);
bool isSingleType25OfKindB(const RewardBundle* offer);
bool isSingleType19OfKindA(const RewardBundle* offer);
bool isSingleType19OfKindB(const RewardBundle* offer);
// An entry can still be claimed: entries of reward types other than 4 always; an item entry whose item is
// unique only while it is not owned, unless allowOwned.
bool isEntryClaimable(const RewardEntry& entry, const HomeContext* context, bool allowOwned);
// Every entry can be claimed (with the offer's requirement flag as allowOwned); true for an empty offer.
bool meetsRequirements(const RewardBundle& offer, const HomeContext* context);
// False for no offer, else the negation of meetsRequirements.
bool failsRequirements(const RewardBundle* offer, const HomeContext* context);
// The model lists the offer as visible: it is still open (its state at most 1).
bool isOfferVisible(const RewardBundle& offer);
// The offer is on sale as an ordinary offer: not sold out, not hidden, in no section of its own (1, 2),
// visible, meeting its requirements, and either a single item not paid in price kinds 3 to 5, or of price
// kind 3.
bool isOfferOnSale(const RewardBundle* offer, const HomeContext* context);
// The item row of the offer's first item entry whose item belongs to the target row (its character),
// when the offer is on sale; else null.
const GameData* findItemForRow(const RewardBundle* offer, const GameData* target, const HomeContext* context);
// The offers of the context's offer list that sell an item of the target row.
int countOffersForRow(const GameData* target, const HomeContext* context);
// Whether the offer can be had now, the test of the price tags and the selling screens, gate by gate: a
// store offer (price kind 4) needs a product row of product kind 6; a restricted offer (the hidden flag)
// needs price kind 5, exactly one entry, of reward type 1, 12 or 41, and configuration value 86 (of the
// context's model) other than 1; an offer with a slot definition (rowA) must fill every slot with an entry
// of its kind (reward_slots::matchesBundle); then every entry passes its claim test with the requirement
// flag (isOfferAvailableIn). The home logic's own offer checks (open offers, attention marks, the open-offer
// command) ask only the last gate, isOfferAvailableIn.
bool isOfferAvailableNow(const RewardBundle& offer, const HomeContext* context);
// Some offer of the list passes isOfferAvailableNow and holds exactly one item.
bool hasSingleItemOfferAvailable(const std::vector<std::unique_ptr<RewardBundle>>& offers,
                                 const HomeContext* context);
// Exactly two entries, both of reward types 3, 30 or 4.
bool isPairOffer(const RewardBundle* offer);
// The entries of reward types 3, 4 and 30 among the first n entries, n = min(index, entry count - 1);
// 0 when n is below 1.
int countCharacterItemEntriesBefore(const RewardBundle* offer, int index);
// Some entry is missing or of a reward type other than 3, 4 and 30.
bool hasOtherEntries(const RewardBundle* offer);

} // namespace ql
