/*
 * Lets a frame stand in for the card it owns by passing questions on to it, with fixed answers
 * when the frame is empty.
 */
#include "screens/cards/CardFrame.h"

#include "app/HomeShortcuts.h"
#include "home/HomeLogic.h"

namespace ql {

CardFrame::CardFrame(std::unique_ptr<ActionCardButton> card, int frameKind)
    : ActionCardButton(false), card_(std::move(card)), frameKind_(frameKind) {}

CardFrame::~CardFrame() = default;

int32_t CardFrame::getSectionKind() const {
    return card_ != nullptr ? card_->getSectionKind() : 0;
}

int32_t CardFrame::getId() const {
    return card_ != nullptr ? card_->getId() : -1;
}

bool CardFrame::isSeen(const HomeLogic* logic) const {
    if (logic == nullptr) {
        logic = runningHomeLogic();
    }
    // Tested after the fallback, because the running home's logic can be null too.
    if (card_ == nullptr || logic == nullptr) {
        return false;
    }
    return logic->getStateByType(card_->getSectionKind(), card_->getId(), -1) != 0;
}

} // namespace ql
