/*
 * Runs a popup that flips through shuffled location rows like a reel and lands on one of them. The
 * constructor fills the reel with cards and shows the first row; update() then advances request_,
 * and calls step() whenever the shown card's state clip has stopped. Once request_ has armed its
 * second delay, the next step() lands: showRow() switches the window to its landed look and
 * applyStatus() receives the row's capacity. After that no more steps follow, the reel cards fade
 * and the count rises with the fade. open() hides the home screen, and the close button brings it
 * back.
 */
#include "screens/home/RandomPickPopup.h"

#include <algorithm>
#include <cstdlib>

#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/SoundManager.h"
#include "core/BattleRandom.h"
#include "core/LocalizedText.h"
#include "core/MtRandom.h"
#include "data/rows/Table15Data.h"
#include "home/HomeScreenModel.h"
#include "screens/SampleScreenClips.h"
#include "ui/Button.h"
#include "ui/ClipInit.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

using T = ScreenChildType;

// The fourth value names the role a child sits in: window and places are inside the reel, and the
// highlight is inside the window. That is why they are looked up on reel_ and window_, not on the
// popup's clip.
constexpr ScreenChildName kPickChildren[] = {
    {kPickContent, "content", 0, -1, true, T::kPlace},
    {kPickClose, "close_btn", 0, -1, true, T::kButton},
    {kPickTitle, "title", 0, -1, true, T::kText},
    {kPickSpinButton, "spin_btn", 0, -1, false, T::kButton},
    {kPickCountText, "count_text", 0, -1, true, T::kText},
    {kPickReel, "reel", 0, -1, true, T::kPlace},
    {kPickReelHidden, "reel_mask", 0, kPickReel, false, T::kClip},
    {kPickWindow, "window", 0, kPickReel, true, T::kPlace},
    {kPickWindowPlaceholder, "window_card", 0, kPickWindow, false, T::kClip},
    {kPickHighlight, "highlight", 0, kPickWindow, false, T::kClip},
    {kPickPlace1, "place_1", 0, kPickReel, false, T::kPlace},
    {kPickPlace1Placeholder, random_pick::kPlaceholderName, 0, kPickPlace1, false, T::kClip},
    {kPickPlace2, "place_2", 0, kPickReel, false, T::kPlace},
    {kPickPlace2Placeholder, random_pick::kPlaceholderName, 0, kPickPlace2, false, T::kClip},
    {kPickPlace3, "place_3", 0, kPickReel, false, T::kPlace},
    {kPickPlace3Placeholder, random_pick::kPlaceholderName, 0, kPickPlace3, false, T::kClip},
};

// Adds 0 to 0.999 seconds to the base: a draw of 250 on a base of 2 gives 2.25. The remainder
// keeps a passed-in source that returns 1000 or more below one extra second. A null source falls
// back to randomBelow.
float randomSeconds(float base, int32_t (*randomMs)(int32_t)) {
    const int32_t r = (randomMs != nullptr ? randomMs : randomBelow)(1000);
    return base + static_cast<float>(r % 1000) / 1000.0f;
}

String pickClipFile() {
    registerSampleScreenClips();
    return String(random_pick::kClipFile);
}

// The card factory used when the constructor gets an empty one. A null result is a normal answer:
// the reel skips that row and the window shows an empty sprite for it.
std::unique_ptr<MovieClip> rowClip(const Table15Data& row) {
    if (row.getClipFile().isEmpty() || row.getClipExport().isEmpty()) {
        return nullptr;
    }
    return loadClipInitNamed(row.getClipFile(), row.getClipExport());
}

// Accepts a null card, so callers can pass shownCard_ without testing it.
MovieClip* cardState(MovieClip* card) {
    return card != nullptr ? card->findMovieClip(random_pick::kCardStateName) : nullptr;
}

void playSoundNamed(const char* name) { SoundManager::instance().playNamedSound(String(name)); }

} // namespace

const ScreenLayoutNames& randomPickNames() {
    static const ScreenLayoutNames names{"random_pick", random_pick::kClipFile, random_pick::kExport, nullptr,
                                         kPickChildren};
    return names;
}

const char* randomPickName(int role) { return randomPickNames().nameOf(role); }

// Swaps from the end towards the front, each time with a position drawn for the i rows still open,
// so a row already placed is not moved again. Lists of 0 or 1 rows are left alone and draw
// nothing. The caller's state is passed on by reference and advances with each draw.
void shufflePickRows(std::vector<const Table15Data*>& rows, int32_t& randomState) {
    for (size_t i = rows.size(); i >= 2; --i) {
        const auto j = static_cast<size_t>(BattleRandom::next(randomState, static_cast<int32_t>(i)));
        std::swap(rows[i - 1], rows[j]);
    }
}

RandomPickPopup::RandomPickPopup(const GameData* rowA, const GameData* rowB, const CardFactory& makeCard,
                                 int32_t (*randomMs)(int32_t))
    : Popup(kKind, pickClipFile(), String(random_pick::kExport), PanelLook()),
      makeCard_(makeCard ? makeCard : CardFactory(rowClip)),
      request_(randomSeconds(2.0f, randomMs), rowA, rowB) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->removeFlyingItems(-1);
    }
    setPosition(getX(), usableScreenHeight() * 0.5f);
    MovieClip* clip = getClip();
    spinButton_ = clip != nullptr ? adoptGameButton(*clip, randomPickName(kPickSpinButton)) : nullptr;
    if (spinButton_ != nullptr) {
        spinButton_->setLabel(localizedTextOr(random_pick::kSpinKey, "Searching"));
        // Adds half of the usable height beyond 576 to the button's y: a usable height of 676 adds
        // 50.
        spinButton_->setPosition(spinButton_->getX(), spinButton_->getY() + (usableScreenHeight() - 576.0f) * 0.5f);
    }
    refreshSpinButton();
    reel_ = clip != nullptr ? clip->findMovieClip(randomPickName(kPickReel)) : nullptr;
    window_ = reel_ != nullptr ? reel_->findMovieClip(randomPickName(kPickWindow)) : nullptr;
    if (reel_ != nullptr) {
        if (DisplayObject* hidden = reel_->getChildByName(randomPickName(kPickReelHidden))) {
            hidden->setVisible(false);
        }
    }
    candidates_ = collectHomeLocationRows();
    // The shuffle must come before the cards are made, as a row's position in the shuffled list
    // decides its place in the reel.
    int32_t seed = std::rand();
    shufflePickRows(candidates_, seed);
    for (size_t i = 0; i < candidates_.size(); ++i) {
        std::unique_ptr<MovieClip> card = makeCard_(*candidates_[i]);
        // The place number follows the candidate, not the cards made, so a row without a card
        // leaves its place with the placeholder: if the second row has none, the third still goes
        // to place 3.
        if (card == nullptr) {
            continue;
        }
        if (MovieClip* state = cardState(card.get())) {
            state->setVisible(false);
        }
        // The plain pointer is taken before the card is moved away. cards_ owns nothing; it lists
        // the cards for the fade in update(), while the reel or unplacedCards_ owns them.
        MovieClip* kept = card.get();
        const String placeName = String::format(random_pick::kPlaceFormat, static_cast<int>(i + 1));
        MovieClip* place = reel_ != nullptr ? reel_->findMovieClip(placeName.c_str()) : nullptr;
        DisplayObject* placeholder = place != nullptr ? place->getChildByName(random_pick::kPlaceholderName) : nullptr;
        cards_.push_back(kept);
        if (placeholder == nullptr || !place->isInstance(placeholder)) {
            unplacedCards_.push_back(std::move(card)); // no place for it in the reel: kept, not shown there
            continue;
        }
        place->replaceChild(placeholder, std::move(card));
    }
    if (!candidates_.empty()) {
        showRow(candidates_[0], false);
    }
    setTitle(String(random_pick::kTitleKey));
    if (clip != nullptr) {
        if (TextField* title = clip->findTextField(randomPickName(kPickTitle))) {
            title->setText(localizedTextOr(random_pick::kTitleKey, "Random battle"));
        }
    }
    // Keeps the device from going idle while the popup exists; the destructor turns the timer on
    // again, so the two calls must stay paired.
    setIdleTimerDisabled(true);
}

RandomPickPopup::~RandomPickPopup() { setIdleTimerDisabled(false); }

// The pointer is taken before ownership moves to the manager and is returned only if the popup was
// shown. The home screen is hidden after that test, so a refused popup leaves it visible, though
// the other popups have been closed by then.
RandomPickPopup* RandomPickPopup::open(const GameData* rowA, const GameData* rowB) {
    PopupManager* popups = PopupManager::findInstance();
    if (popups == nullptr) {
        return nullptr;
    }
    popups->closeAll();
    auto popup = std::make_unique<RandomPickPopup>(rowA, rowB);
    RandomPickPopup* shown = popup.get();
    if (!popups->showPopup(std::move(popup), true)) {
        return nullptr;
    }
    if (HomeMode* home = runningHomeMode(); home != nullptr && home->controller() != nullptr) {
        HomeScreenHolder& holder = *home->controller();
        holder.screenFlags[1] = 0;
        if (holder.homeScreen != nullptr) {
            holder.homeScreen->setVisible(false);
        }
    }
    return shown;
}

// Without a shown card, or with one that has no state clip, the answer is true, so the reel moves
// on instead of waiting for an animation that will not come.
bool RandomPickPopup::cardStopped() const {
    const MovieClip* state = cardState(shownCard_);
    return state == nullptr || state->getPlayState() == 2;
}

void RandomPickPopup::update(float dt) {
    Popup::update(dt);
    elapsed_ += dt;
    // The landing is armed when the first delay runs out; the claim goes out after the second one, on the
    // row then shown (re-armed while none is).
    request_.update(dt, shownCard_ != nullptr ? shownRow_ : nullptr);
    // Advanced before step(), which sets it back to 0; on the frame of the landing the fade below
    // therefore starts at exactly 1.
    sinceStep_ += dt;
    if (!landed_ && cardStopped()) {
        step();
    }
    float fade = 1.0f;
    if (landed_) {
        // Falls slowly at first and then faster: 1 at the landing, 0.6 after 0.4 seconds and 0
        // from about 0.63 seconds. Only the reel's cards fade; the window's card is a separate one
        // made by showRow() and is not in cards_.
        fade = std::max(0.4f - sinceStep_ * sinceStep_, 0.0f) / 0.4f;
        for (MovieClip* card : cards_) {
            card->setAlpha(fade);
        }
        if (spinButton_ != nullptr) {
            spinButton_->setEnabled(false);
            spinButton_->setAlpha(0.5f);
        }
    }
    // playersNeeded_ comes from applyStatus(). Until it is positive there is nothing to count, and
    // the count text is left as it is.
    if (playersNeeded_ <= 0) {
        if (spinButton_ != nullptr) {
            spinButton_->setVisible(true);
        }
        return;
    }
    const int32_t n = playersNeeded_;
    // After the landing the number comes from the fade, not from playersFound_: with 10 needed, a
    // fade of 0.5 shows 5 and a fade of 0 shows 10. The cast drops the fraction.
    const int32_t shown = landed_ ? static_cast<int32_t>(static_cast<float>(n) - fade * static_cast<float>(n)) : n;
    countText_ = localizedTextOr(random_pick::kCountKey, "<FOUND> / <NEEDED>")
                     .replace(String(random_pick::kFoundToken), String::format("%d", shown))
                     .replace(String(random_pick::kNeededToken), String::format("%d", n));
    if (MovieClip* clip = getClip()) {
        if (TextField* field = clip->findTextField(randomPickName(kPickCountText))) {
            field->setText(countText_);
        }
    }
}

void RandomPickPopup::step() {
    if (candidates_.empty()) {
        return;
    }
    ++steps_;
    ++index_;
    // After the last row the list is shuffled again and starts from the front. This reorders only
    // candidates_; the reel's cards stay in their places.
    if (index_ >= static_cast<int32_t>(candidates_.size())) {
        index_ = 0;
        int32_t state = 0;
        shufflePickRows(candidates_, state);
    }
    // Read once before the row changes, so showRow() and the status below agree on whether this
    // step is the landing.
    const bool landing = request_.secondDelayArmed();
    showRow(candidates_[static_cast<size_t>(index_)], landing);
    playSoundNamed(random_pick::kStepSound);
    sinceStep_ = 0.0f;
    if (landing) {
        const int32_t c = modeCapacity(shownRow_->getReferencedGameMode());
        // State 5 with all four counts equal to the capacity of the landed row's mode; this makes
        // playersNeeded_ positive, which starts the count in update() if the capacity is above 0.
        applyStatus(PickStatus{5, c, c, c, c, false});
    }
}

// Builds a new card each time rather than reusing one from the reel. landed_ is set from the
// argument, so a call with false would let update() step again.
void RandomPickPopup::showRow(const Table15Data* row, bool landing) {
    landed_ = landing;
    sinceStep_ = 0.0f;
    shownRow_ = row;
    // The window shows the row's card, or nothing for a row without one; whatever it showed before is
    // deleted. A card the window has no place for is kept but counts as not shown.
    std::unique_ptr<MovieClip> card = row != nullptr ? makeCard_(*row) : nullptr;
    MovieClip* made = card.get();
    // A row without a card gets an empty sprite, so there is always something to replace the
    // previous card with.
    std::unique_ptr<DisplayObject> slot = card != nullptr ? std::unique_ptr<DisplayObject>(std::move(card))
                                                          : std::make_unique<Sprite>();
    DisplayObject* inWindow = slot.get();
    shownCard_ = nullptr;
    looseCard_.reset();
    // Looked up by name only the first time, when it is the layout's placeholder; afterwards
    // windowSlot_ follows whatever was last put in the window.
    if (window_ != nullptr && windowSlot_ == nullptr) {
        windowSlot_ = window_->getChildByName(randomPickName(kPickWindowPlaceholder));
    }
    if (window_ != nullptr && windowSlot_ != nullptr && window_->isInstance(windowSlot_)) {
        window_->replaceChild(windowSlot_, std::move(slot)); // the old card or placeholder deleted
        windowSlot_ = inWindow;
        shownCard_ = made;
    } else if (made != nullptr) {
        // slot and made point to the same object, so slot must let go before looseCard_ takes it;
        // otherwise both would delete it. shownCard_ stays null here, and update() then passes no
        // row to request_.
        slot.release();
        looseCard_.reset(made);
    }
    if (MovieClip* state = cardState(shownCard_)) {
        // The state clip and the highlight are opposites: the first shows while the reel runs, the
        // second on the landing. Playing the state clip is also what times the reel, since
        // cardStopped() waits for it.
        state->setVisible(!landing);
        state->play();
    }
    if (window_ != nullptr) {
        if (MovieClip* highlight = window_->findMovieClip(randomPickName(kPickHighlight))) {
            highlight->setVisible(landing);
            if (landing) {
                highlight->play();
            }
        }
    }
    if (landing) {
        playSoundNamed(random_pick::kLandSound);
        revealTime_ = (window_ != nullptr ? window_->getDuration() : 0.0f) + 0.5f;
        if (window_ != nullptr) {
            window_->play();
        }
    }
}

// The state only rises: at 2, a call with 1 or 2 returns false and changes nothing.
bool RandomPickPopup::setStatusState(int32_t state) {
    if (state <= statusState_) {
        return false;
    }
    statusState_ = state;
    refreshSpinButton();
    return true;
}

// The first status lifts the state from 0 to 1 and later ones leave it alone. The timer is the
// status state plus one, so 5 gives 6 and -1 gives 0. A negative state also clears waiting_,
// whatever the flag says.
void RandomPickPopup::applyStatus(const PickStatus& status) {
    if (statusState_ <= 0) {
        statusState_ = 1;
        refreshSpinButton();
    }
    waiting_ = status.state >= 0 ? status.flag : false;
    statusTimer_ = static_cast<float>(status.state + 1);
    playersFound_ = status.found;
    playersNeeded_ = status.needed;
}

// The values are passed on by position, so their order must match the fields of PickStatus, and
// the array must hold five.
void RandomPickPopup::onMatchProgress(const int32_t values[5], bool flag) {
    applyStatus(PickStatus{values[0], values[1], values[2], values[3], values[4], flag});
}

// The player counts matter only in state 1: 3 found of 6 keeps the button enabled, 6 of 6 disables
// and dims it. In other states it is enabled at full alpha. After the landing update() overrides
// this on every frame.
void RandomPickPopup::refreshSpinButton() {
    if (spinButton_ == nullptr) {
        return;
    }
    bool enabled = true;
    bool dimmed = false;
    if (statusState_ == 1) {
        enabled = playersFound_ < playersNeeded_;
        dimmed = !enabled;
    }
    spinButton_->setEnabled(enabled);
    spinButton_->setAlpha(dimmed ? 0.5f : 1.0f);
}

// Reverses what open() did to the home: the flag goes back to 1 and the screen is shown and
// refreshed. The isClosing() test keeps a second press during the closing from doing this again.
// Presses of other buttons are ignored.
void RandomPickPopup::onButtonPressed(Button& button) {
    if (&button != closeButton()) {
        return;
    }
    if (!isClosing()) {
        if (HomeMode* home = runningHomeMode()) {
            home->setWaiting(false);
            if (HomeScreenHolder* holder = home->controller()) {
                holder->screenFlags[1] = 1;
                if (holder->homeScreen != nullptr) {
                    holder->homeScreen->setVisible(true);
                    holder->homeScreen->refreshAll();
                }
            }
        }
    }
    close();
}

void registerRandomPickPopupKind() {
    PopupKindRegistry::instance().registerOpenedKind<RandomPickPopup>(RandomPickPopup::kKind, String("random_pick"));
}

} // namespace ql
