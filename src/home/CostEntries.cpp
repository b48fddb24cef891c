// The selections record of the home context as the list of characters the player works towards: prices
// in progress units, progress collected, reward tiers on the way, discounts by item class, and the choice
// of the current target.

#include <algorithm>
#include <climits>

#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "data/RewardEntry.h"
#include "home/WellKnownRows.h"
#include "home/PlayerState.h"
#include "home/ProgressRecord.h"
#include "home/HomeLogic.h"
#include "home/HomeWire.h"
#include "home/PayloadRecords.h"
#include "home/RewardLists.h"

namespace ql {

namespace {

// Products and differences are formed in 64 bits and brought back here, so an extreme result stops
// at the int32 limit instead of wrapping.
int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// (p x amount + 99) / 100 for a discount percent 0 < p < 100.
int32_t discounted(int32_t percent, int32_t amount) {
    // The percent is the share still to be paid, rounded up: 25 percent of 10 gives (250 + 99) /
    // 100 = 3.
    return clampToInt((int64_t{percent} * amount + 99) / 100);
}

// (a + r x u - 1) / a, at least 0; 0 for a of 0.
int32_t priceFormula(int32_t a, int32_t r, int32_t u) {
    if (a == 0) {
        return 0;
    }
    // For positive a this is r x u / a rounded up: a = 100, r = 30, u = 7 gives (100 + 210 - 1) /
    // 100 = 3. With r = 0 it is (a - 1) / a = 0.
    return clampToInt(std::max<int64_t>(0, (int64_t{a} + int64_t{r} * u - 1) / a));
}

// Rows are compared by address and the first match wins. A null row matches an entry that has no
// row, which is why selectEntry tests for null before searching.
SelectionChoice* firstWithRow(const HomeSelections::Entries* entries, const GameData* row) {
    if (entries != nullptr) {
        for (const auto& entry : *entries) {
            if (entry != nullptr && entry->row == row) {
                return entry.get();
            }
        }
    }
    return nullptr;
}

// Where the entry sits in the list; -1 when it does not.
int indexOf(const HomeSelections::Entries* entries, const SelectionChoice* entry) {
    if (entries != nullptr) {
        for (size_t i = 0; i < entries->size(); ++i) {
            if ((*entries)[i].get() == entry) {
                return static_cast<int>(i);
            }
        }
    }
    return -1;
}

} // namespace

// ---- SelectionChoice as a cost entry ----

int32_t SelectionChoice::getClass() const {
    return row != nullptr ? getItemClass(row) : value1;
}

int32_t SelectionChoice::getAdjustedPrice(const HomeSelections& list) const {
    if (row != nullptr) {
        const int32_t p = list.discountFor(getClass());
        // A class without a discount yields 100 from discountFor and so falls through to the full
        // price, as does a percent of 0.
        if (p > 0 && p < 100 && list.discountApplies(this)) {
            return discounted(p, value2);
        }
    }
    return value2;
}

int32_t SelectionChoice::getRemaining(const HomeSelections& list) const {
    const int32_t adjusted = getAdjustedPrice(list);
    // A discount can complete an entry without new progress: a price of 1000 at 80 percent becomes
    // 800, so 820 collected leaves 0 remaining.
    return value5 < adjusted ? clampToInt(int64_t{adjusted} - value5) : 0;
}

int32_t SelectionChoice::getUnitAmount(const HomeSelections& list, const HomeContext* context) const {
    if (row == nullptr) {
        return value3;
    }
    const int32_t p = list.discountFor(getClass());
    // A discount takes precedence: when it applies, the offer lookup below is not reached and the
    // two never combine.
    if (p > 0 && p < 100 && list.discountApplies(this)) {
        return discounted(p, value3);
    }
    const HomeSettings* progress = context != nullptr ? context->getLinkedContext() : nullptr;
    const HomeModel* model = context != nullptr ? context->getModel() : nullptr;
    if (progress != nullptr && model != nullptr) {
        if (const RewardBundle* offer = progress->findOfferForRow(row); offer != nullptr) {
            // The minimum means an offer can lower the unit amount but never raise it.
            return std::min(value3, offerAmountForModel(*offer, model));
        }
    }
    return value3;
}

int32_t SelectionChoice::getPremiumPrice(const HomeSelections& list, const HomeContext* context) const {
    // With value2 = 1000, value3 = 50, 200 collected and 80 percent, the price is 800, the
    // remainder 600 and the unit amount 40, giving (800 + 24000 - 1) / 800 = 30.
    return priceFormula(getAdjustedPrice(list), getRemaining(list), getUnitAmount(list, context));
}

int32_t SelectionChoice::getUnitsToBuy(const HomeSelections& list) const {
    // value3 goes in without discount or offer: the numbers used for getPremiumPrice give (800 +
    // 30000 - 1) / 800 = 38 here.
    return priceFormula(getAdjustedPrice(list), getRemaining(list), value3);
}

// Returns the entry's own options when no discount changes them, otherwise cached copies with
// lowered values. The result belongs to this entry, and a call under another percent replaces the
// copies, so callers should not keep the pointer.
const std::vector<std::unique_ptr<ChoiceOption>>* SelectionChoice::getDiscountedTiers(const HomeSelections& list) {
    if (options == nullptr || options->empty() || row == nullptr) {
        return nullptr;
    }
    if (!list.discountApplies(this)) {
        return options.get();
    }
    const int32_t p = list.discountFor(characterTrackValue(row, 0));
    if (p < 1 || p > 99) {
        return options.get();
    }
    // Only the percent is compared, so the copies assume that options has stayed as it was when
    // they were made.
    if (discountedTiers != nullptr && p == cachedPercent) {
        return discountedTiers.get();
    }
    discountedTiers = std::make_unique<std::vector<std::unique_ptr<ChoiceOption>>>();
    discountedTiers->reserve(options->size());
    for (const auto& tier : *options) {
        // Tiers without a positive value or a reward are left out, so an index into the copies
        // need not match the same index in options.
        if (tier != nullptr && tier->value > 0 && tier->reward != nullptr) {
            auto copy = std::make_unique<ChoiceOption>();
            copy->value = discounted(p, tier->value);
            copy->reward = copyRewardEntry(*tier->reward);
            discountedTiers->push_back(std::move(copy));
        }
    }
    cachedPercent = p;
    return discountedTiers.get();
}

// Adds progress and returns the amount held before. The new total is stored even when out is null;
// tiers passed by such a call are not reported by later ones.
int32_t SelectionChoice::addProgress(int32_t amount, const HomeSelections& list, RewardEntryList* out) {
    const int32_t old = value5;
    value5 = home_wire::addSaturating(value5, amount);
    if (out != nullptr) {
        if (const auto* tiers = getDiscountedTiers(list); tiers != nullptr) {
            for (const auto& tier : *tiers) {
                // The lower bound is exclusive and the upper inclusive, so positive steps report a
                // tier once. Going from 90 to 120 with tiers at 100, 120 and 150 yields the first
                // two, and the next step starts above 120.
                if (tier != nullptr && tier->reward != nullptr && old < tier->value && tier->value <= value5) {
                    out->add(copyRewardEntry(*tier->reward).release());
                }
            }
        }
    }
    return old;
}

int SelectionChoice::appendLinkedRows(std::vector<const GameData*>& out) const {
    // Rows are appended to what out already holds; the returned count covers only those added
    // here.
    out.insert(out.end(), extraRows.begin(), extraRows.end());
    return static_cast<int>(extraRows.size());
}

// ---- HomeSelections as the cost entry list ----

SelectionChoice* HomeSelections::findEntry(const GameData* row) const {
    SelectionChoice* found = firstWithRow(choicesA.get(), row);
    return found != nullptr ? found : firstWithRow(choicesB.get(), row);
}

SelectionChoice* HomeSelections::findSelectedEntry(const GameData* row) const {
    return firstWithRow(choicesA.get(), row);
}

SelectionChoice* HomeSelections::target() const {
    return choicesA != nullptr && !choicesA->empty() ? choicesA->front().get() : nullptr;
}

bool HomeSelections::isInRowListB(const GameData* row) const {
    return rowsB != nullptr && std::find(rowsB->begin(), rowsB->end(), row) != rowsB->end();
}

// Each pair in ids holds a class in high and its percent in low. The first pair for the key
// decides, and 100 stands for no discount.
int32_t HomeSelections::discountFor(int32_t key) const {
    if (ids != nullptr) {
        for (const LongId& pair : *ids) {
            if (pair.high == key) {
                return pair.low;
            }
        }
    }
    return 100;
}

// Decides which entry of a class gets the discount. rowsA is asked first, then choicesA, then
// choicesB, and the first match settles the answer without falling through: if rowsA names X for a
// class, a selected Y of that class gets nothing.
bool HomeSelections::discountApplies(const SelectionChoice* entry) const {
    if (entry == nullptr || entry->row == nullptr) {
        return false;
    }
    const int32_t c = entry->getClass();
    if (rowsA != nullptr) {
        for (const GameData* row : *rowsA) {
            if (getItemClass(row) == c) {
                return row == entry->row;
            }
        }
    }
    if (choicesA != nullptr) {
        for (const auto& selected : *choicesA) {
            if (selected != nullptr && (selected->row == entry->row || selected->getClass() == c)) {
                return selected->row == entry->row;
            }
        }
    }
    if (choicesB != nullptr) {
        for (const auto& other : *choicesB) {
            if (other != nullptr && other->getClass() == c) {
                // Here the group number is compared, not the row, so entries of that class sharing
                // the group of its first entry all qualify.
                return other->value6 == entry->value6;
            }
        }
    }
    return false;
}

// Collects only the first unbroken run of the group: with group numbers 1, 2, 2, 1, asking for 1
// yields just the first entry. out is appended to, and the count covers this call.
int HomeSelections::collectGroup(int32_t group, std::vector<SelectionChoice*>& out) const {
    int n = 0;
    bool inRun = false;
    for (size_t i = 0; choicesB != nullptr && i < choicesB->size(); ++i) {
        SelectionChoice* entry = (*choicesB)[i].get();
        if (entry == nullptr) {
            continue; // a null entry does not end the run
        }
        if (entry->value6 == group) {
            out.push_back(entry);
            ++n;
            inRun = true;
        } else if (inRun) {
            break;
        }
    }
    return n;
}

void HomeSelections::collectSelectedInRowListB(std::vector<SelectionChoice*>& out) const {
    for (size_t i = 0; choicesA != nullptr && i < choicesA->size(); ++i) {
        SelectionChoice* entry = (*choicesA)[i].get();
        if (entry != nullptr && isInRowListB(entry->row)) {
            out.push_back(entry);
        }
    }
}

bool HomeSelections::isInFirstGroup(const GameData* row) const {
    if (choicesB == nullptr || choicesB->empty() || choicesB->front() == nullptr) {
        return false;
    }
    const int32_t group = choicesB->front()->value6;
    for (const auto& entry : *choicesB) {
        // A null entry ends the leading run here, whereas collectGroup steps over one.
        if (entry == nullptr || entry->value6 != group) {
            break;
        }
        if (entry->row == row) {
            return true;
        }
    }
    return false;
}

bool HomeSelections::canRemoveFromTarget(const GameData* row) const {
    const SelectionChoice* first = target();
    // Removal needs something left to choose, either a second selected entry or one in choicesB.
    // The test of first also guarantees that choicesA exists before it is dereferenced.
    return first != nullptr && first->row == row && isInRowListB(row) &&
           (choicesA->size() > 1 || (choicesB != nullptr && !choicesB->empty()));
}

// Uses the pool in one of three ways: it pays into the target, waits while there are entries to
// choose from, or is converted once both lists are empty.
void HomeSelections::spendPool(HomeLogic& logic) {
    PlayerState* state = logic.getPlayerState();
    if (value <= 0 || state == nullptr) {
        return;
    }
    if (SelectionChoice* first = target(); first != nullptr) {
        const int32_t remaining = first->getRemaining(*this);
        if (remaining < 1) {
            return;
        }
        // A pool of 500 against a remainder of 300 pays 300 and keeps 200; a target already
        // complete leaves the pool untouched.
        const int32_t amount = std::min(remaining, value);
        value -= amount;
        RewardEntryList rewards;
        first->addProgress(amount, *this, &rewards);
        state->getListener().onCostPoolSpent(first->row, first->value5, rewards, value);
        return;
    }
    if (choicesB != nullptr && !choicesB->empty()) {
        return;
    }
    const int64_t percent = logic.getConfig(10054);
    if (percent <= 0) {
        return;
    }
    // Rounded up as in discounted, so a pool of 10 at 25 percent gives 3; percent is 64-bit, which
    // keeps the product from overflowing early.
    const int32_t gained = clampToInt((percent * value + 99) / 100);
    if (gained > 0) {
        logic.getProgressRecord().notify(ProgressChange::kConversion, gained, 1);
    }
    if (const GameData* resource = trackedResourceRow(); resource != nullptr) {
        state->addToList(0, resource, gained, 50, false, value);
    }
    // The pool is cleared only after addToList, which is passed its former amount, and before the
    // listener hears of the conversion.
    value = 0;
    state->getListener().onCostPoolConverted(0, gained);
}

// With both lists empty this still holds while the pool has something in it, the state in which
// spendPool turns to conversion.
bool HomeSelections::isActive() const {
    return value > 0 && !isTargetComplete() && !needsSelection();
}

bool HomeSelections::needsSelection() const {
    if (choicesA != nullptr && !choicesA->empty()) {
        return false;
    }
    if (choicesB != nullptr) {
        for (const auto& entry : *choicesB) {
            if (entry != nullptr && entry->row != nullptr) {
                return true;
            }
        }
    }
    return false;
}

bool HomeSelections::isTargetComplete() const {
    const SelectionChoice* first = target();
    // Without a target the answer is false, so an empty selection does not count as completed.
    return first != nullptr && first->getRemaining(*this) == 0;
}

int32_t HomeSelections::getPremiumPriceForRow(const GameData* row, const HomeContext* context) const {
    const SelectionChoice* entry = findEntry(row);
    // -1 marks a row without an entry and stays distinct from 0, which means nothing remains to be
    // paid.
    return entry != nullptr ? entry->getPremiumPrice(*this, context) : -1;
}

int32_t HomeSelections::getUnitsForRow(const GameData* row) const {
    const SelectionChoice* entry = findEntry(row);
    return entry != nullptr ? entry->getUnitsToBuy(*this) : -1;
}

// Makes another entry of the same item class the target. It takes over the old target's progress
// in place of its own, and the old target restarts at 0.
bool HomeSelections::selectEntry(const GameData* row) {
    SelectionChoice* r = target();
    SelectionChoice* s = row != nullptr ? findEntry(row) : nullptr; // an entry without a row is no target
    if (r == nullptr || s == nullptr || r == s || getItemClass(r->row) != getItemClass(row)) {
        return false;
    }
    s->value5 = r->value5;
    r->value5 = 0;
    // The old target may move into the place s had in choicesB; swapping the group numbers keeps
    // that group's run unbroken for collectGroup.
    std::swap(r->value6, s->value6);
    // s inherits the old target's linked rows, minus its own row and plus the old target's. If r
    // has row A with {B, C} and s has row B, s ends with {C, A}, and r gets the list s had.
    std::vector<const GameData*> taken = r->extraRows;
    if (const auto own = std::find(taken.begin(), taken.end(), s->row); own != taken.end()) {
        taken.erase(own);
    }
    taken.push_back(r->row);
    r->extraRows = std::move(s->extraRows);
    s->extraRows = std::move(taken);

    // Holding the pointer here keeps r alive past the erase. The erase shifts choicesA, so the
    // index of s must be looked up afterwards.
    std::unique_ptr<SelectionChoice> oldTarget = std::move(choicesA->front());
    choicesA->erase(choicesA->begin());
    focus = oldTarget->row;
    std::unique_ptr<SelectionChoice> newTarget;
    const int inOthers = indexOf(choicesB.get(), s);
    if (inOthers >= 0) {
        newTarget = std::move((*choicesB)[static_cast<size_t>(inOthers)]);
        (*choicesB)[static_cast<size_t>(inOthers)] = std::move(oldTarget); // r takes the place s had
    } else {
        // findEntry found s in one of the two lists and it is not the erased front, so this lookup
        // succeeds.
        const int inSelected = indexOf(choicesA.get(), s);
        newTarget = std::move((*choicesA)[static_cast<size_t>(inSelected)]);
        choicesA->erase(choicesA->begin() + inSelected);
        // s was not among the others: r is not put back (the list drops it).
    }
    // target reads the front of choicesA, so the position is what makes this entry the target.
    choicesA->insert(choicesA->begin(), std::move(newTarget));
    return true;
}

bool HomeSelections::removeSelected(const GameData* row) {
    const int i = indexOf(choicesA.get(), findSelectedEntry(row));
    if (i < 0) {
        return false;
    }
    // Progress goes back into the pool before the erase destroys the entry holding it: a pool of
    // 200 and 300 collected make 500.
    value = home_wire::addSaturating(value, (*choicesA)[static_cast<size_t>(i)]->value5);
    choicesA->erase(choicesA->begin() + i);
    focus = row;
    return true;
}

// The pool is dropped, neither spent nor converted; a caller that wants it used has to run
// spendPool first.
void HomeSelections::clear() {
    rowsA.reset();
    rowsB.reset();
    focus = nullptr;
    choicesA.reset();
    choicesB.reset();
    ids.reset();
    value = 0;
}

} // namespace ql
