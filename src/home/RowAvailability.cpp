/*
 * Answers whether a row can be picked now, as a code: the first test that decides gives the
 * result, so the order of the tests ranks the reasons. Tables 28 and 52 are the ones with tests of
 * their own; a row of another table has no character, limits or conditions here. The model and
 * player state are read afresh on each call.
 */
#include "data/rows/Table28Data.h"
#include "data/rows/Table52Data.h"
#include "home/CharacterChoices.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"

namespace ql {

namespace {

// The character a row of table 28 or 52 belongs to; null for other rows and rows without one.
const GameData* rowAvailabilityCharacter(const GameData* row) {
    if (row == nullptr) {
        return nullptr;
    }
    if (row->getTableId() == 28) {
        return static_cast<const Table28Data*>(row)->getCharacter().row();
    }
    if (row->getTableId() == 52) {
        return static_cast<const Table52Data*>(row)->character.row();
    }
    return nullptr;
}

const Table28Data* rowAvailabilityOrderRow(const GameData* row) {
    return row != nullptr && row->getTableId() == 28 ? static_cast<const Table28Data*>(row) : nullptr;
}

} // namespace

// An unavailable event with the id does not end the search, so a later one with the same id, in
// either list, can still count.
bool HomeLogic::isEventIdOffered(int32_t eventId) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (model == nullptr) {
        return false;
    }
    for (const auto* list : {&model->events, &model->moreEvents}) {
        for (const auto& event : *list) {
            if (event != nullptr && event->getEventId() == eventId && isEventAvailable(*event)) {
                return true;
            }
        }
    }
    return false;
}

// A kind of 0 sets no condition. Without a model, a nonzero event kind counts as unmet.
bool HomeLogic::rowConditionsMet(const GameData* row) const {
    const Table28Data* order = rowAvailabilityOrderRow(row);
    if (order == nullptr) {
        return true;
    }
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    if (order->getEventKind() != 0 && (model == nullptr || !model->hasEventKind(order->getEventKind()))) {
        return false;
    }
    return order->getFeatureKind() == 0 || !isFeatureLocked(order->getFeatureKind());
}

int HomeLogic::getRowAvailability(const GameData* row, bool emptyChoice, int32_t mode) const {
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    // Comes before the mode check, so even an out-of-range mode gives 0 here.
    if (model != nullptr && model->getIntValue(6, 0) == 1) {
        return 0;
    }
    if (mode < 0 || mode > 10 || (mode >= 6 && mode <= 9)) {
        return 1;
    }
    // Must precede the mode 10 exit: a row with emptyChoice in mode 10 gives 9, not 0.
    if (row != nullptr && emptyChoice) {
        return 9;
    }
    if (row == nullptr || mode == 10) {
        return 0;
    }
    const GameData* character = rowAvailabilityCharacter(row);
    // Without a player state, every row that has a character counts as lacking it.
    const bool lacksCharacter = character != nullptr && (playerState_ == nullptr || !holdsBaseOf(*playerState_, character));
    // Mode 5 returns inside this block, so track, level and row conditions are not tested for it.
    if (mode == 5) {
        if (lacksCharacter) {
            return 7;
        }
        const auto* choice = row->getTableId() == 52 ? static_cast<const Table52Data*>(row) : nullptr;
        return choice != nullptr && choice->getEventId() != -1 && !isEventIdOffered(choice->getEventId()) ? 8 : 0;
    }
    if (lacksCharacter) {
        return 4;
    }
    if (const Table28Data* order = rowAvailabilityOrderRow(row)) {
        // A minimum of 0 is no limit. With a minimum track of 12, a newest track of 11 gives 3 and
        // 12 passes; without a context, -1 fails any positive minimum.
        const int32_t newestTrack = context_ != nullptr ? context_->getMaxEntryNumber() : -1;
        if ((order->getMinTrack() != 0 && newestTrack < order->getMinTrack()) ||
            (order->getMinLevel() != 0 && getLevelFromPoints() < order->getMinLevel())) {
            return 3;
        }
    }
    return rowConditionsMet(row) ? 0 : 5;
}

} // namespace ql
