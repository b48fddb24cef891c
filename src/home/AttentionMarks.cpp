// The counts behind the home's attention badges: notices the player has not acted on and offers he can
// still take.

#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/RewardLists.h"

namespace ql {

namespace {

constexpr int32_t kOwnedCharactersForThirdNotice = 10012;
constexpr int32_t kOffersMarkedElsewhere = 12;
constexpr int32_t kType3OffersUnmarked = 13;

} // namespace

bool HomeLogic::isOfferAvailable(const RewardBundle& offer) const {
    return isOfferAvailableIn(offer, context_.get());
}

int32_t HomeLogic::countAttentionMarks(int32_t group) const {
    const HomeSettings* progress = getProgress();
    if (progress == nullptr || (group != 0 && group != 1)) {
        return 0;
    }
    int32_t marks = 0;
    if (group == 0) {
        if (progress->secondFlag && progress->getNoticeState(0) < 2) {
            marks = 1;
        }
        if (playerState_ != nullptr &&
            playerState_->countOwnedBaseItems() >= getConfig(kOwnedCharactersForThirdNotice) &&
            progress->getNoticeState(2) < 2) {
            ++marks;
        }
        const RewardBundle* main = progress->firstMainOffer();
        if (main != nullptr && main->state() <= 1 && isOfferAvailable(*main) && isOfferClaimable(*main, *this)) {
            ++marks;
        }
    }
    const HomeModel* model = context_ != nullptr ? context_->getModel() : nullptr;
    const bool markedElsewhere = model != nullptr && model->getIntValue(kOffersMarkedElsewhere, 0) == 1;
    const bool type3Unmarked = model != nullptr && model->getIntValue(kType3OffersUnmarked, 0) == 1;
    for (const auto& offer : progress->bundles) {
        if ((offer->offerType() == 5) != (group == 1) || offer->isHidden() || offer->isMainOffer() ||
            offer->state() > 1 || !isOfferAvailable(*offer) || !isShownOfferType(offer->offerType())) {
            continue;
        }
        // Every visible offer passes the screens' offer test, so value 12 hands all of them to the
        // offer screens' own marks.
        if (markedElsewhere) {
            continue;
        }
        if (offer->offerType() == 3 && type3Unmarked) {
            continue;
        }
        ++marks;
    }
    return marks;
}

} // namespace ql
