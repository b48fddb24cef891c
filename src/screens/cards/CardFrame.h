#pragma once

#include <cstdint>
#include <memory>

#include "ui/ActionCardButton.h"

// A card of a shop section wrapped in a frame: the frame owns the card and answers for it (its section
// kind and id). Main thread only.

namespace ql {

class HomeLogic;

class CardFrame : public ActionCardButton {
public:
    // The frame kinds: 1 and any other.
    static constexpr int kPlainFrame = 1;

    CardFrame(std::unique_ptr<ActionCardButton> card, int frameKind);
    ~CardFrame() override;

    ActionCardButton* card() const { return card_.get(); }
    int frameKind() const { return frameKind_; }

    // The framed card's (0 and -1 without one).
    int32_t getSectionKind() const override;
    int32_t getId() const override;

    // Whether the player has seen what the card offers: the home's seen state of the card's section kind
    // and id (HomeLogic::getStateByType, by id only) is not 0 (new). False without a card or a home logic;
    // `logic` null: the running home's.
    bool isSeen(const HomeLogic* logic = nullptr) const;

private:
    std::unique_ptr<ActionCardButton> card_;
    int frameKind_ = kPlainFrame;
};

} // namespace ql
