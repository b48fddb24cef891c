#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// What the home's cards and small popups do that only combines model questions: the price and timer an
// offer card shows, which of two labels a card's clip shows, buying with the cached resource row, the
// player's summary record and text source, the order of ranked players, and whether a group card is the
// player's own entry. They read the running home mode (or the one given) and change the model only by
// queuing commands with it. Main thread only.

namespace ql {

class GameData;
class HomeLogic;
class HomeMode;
class MovieClip;
class NamedRowRefs;
class PlayerInfo;
class Popup;
class RewardBundle;

// A card that shows one character row for sale, possibly with an offer's reduced price and its timer.
struct RowOfferCard {
    const GameData* row = nullptr;
    MovieClip* clip = nullptr; // not owned; may be null
    int32_t state = 0;         // the state selectStateLabel compares with
    bool hasTimer = false;
    // What the card shows.
    int32_t price = -1;        // the price to pay
    int32_t regularPrice = -1; // the price before the offer; -1 when the price is not reduced
    int32_t timerSeconds = -1; // the offer's seconds left; -1 when no timer shows
    String timerText;
    int shownLabel = -1; // 0: the first label, 1: the second
    int refreshes = 0;   // how often the card was redrawn for a new price
};

// The labels of a card's two states.
constexpr const char kCardFirstLabel[] = "on";
constexpr const char kCardSecondLabel[] = "off";
// The table-4 row of the sound a cached-row purchase plays.
constexpr const char kCachedRowBuySound[] = "button_click";

// The progress's offer for the row when its price is the one given; null otherwise.
const RewardBundle* findOfferForRowAndPrice(const HomeLogic& logic, const GameData* row, int32_t price);
// Shows the card's price, the one a purchase charges (HomeLogic::getPriceForRow: the ladder price, or the
// progress's offer for the row when that is lower), with the regular price beside it while an offer
// reduces it, and, for a card with a timer, the reduced offer's seconds left; the card is refreshed when
// the shown price changed. Nothing without a home.
void updateOfferPrice(RowOfferCard& card, const HomeMode* home = nullptr);
// The card's clip goes to its first label when value is the card's state, else to its second.
void selectStateLabel(RowOfferCard& card, int32_t value);

// The refusal test of a cached-row purchase: a null row or a negative amount.
bool refusesCachedRowAmount(const HomeLogic& logic, const GameData* row, int32_t amount);
// Buys the card's row with the cached resource row: 3 when amount - 6 reaches the player's cached row
// count; 1 when the row has not been unlocked (it is not in the progress's excluded-row set); 2 when the
// amount is refused for the row; else queues the placing command (row, amount), plays the click sound and
// answers 0. 1 without a home or player.
int buyWithCachedRow(const RowOfferCard& card, int32_t amount, HomeMode* home = nullptr);

// Whether the card's row is the player's own entry (the row the home UI holds for the player; null: none).
bool isGroupCardOwned(const RowOfferCard& card, const GameData* ownEntryRow);

// The text source the player's name fields are filled from: the player's name, the sum of his
// characters' values, and the progress's two head rows (their ids; 0 without). Null without a home or
// player; the caller owns it.
std::unique_ptr<NamedRowRefs> createPlayerTextSource(const HomeMode* home = nullptr);

// The player's summary as the profile and group screens show it.
struct PlayerSummary {
    std::unique_ptr<LongId> playerId; // null: not filled yet
    int32_t score = 0;
    int32_t counterA = 0;
    int32_t counterB = 0;
    int32_t counterBCopy = 0;
    bool uiFlag = false;
    std::unique_ptr<NamedRowRefs> textSource;
    int32_t groupEntries = 0;
    int32_t groupEntriesCopy = 0;
    int32_t filled = 0;
};
// Fills the record from the player unless it holds another player's id (false then, and without a home
// or player): a copy of the id, the sum of the characters' values, the first two ints of the progress's
// counters (0 without them; the second twice), the UI flag, a fresh text source, the player's own group
// entry allowance plus the number of home screens (twice), and filled = 1.
bool fillPlayerSummary(PlayerSummary& record, bool uiFlag, int32_t homeScreens, const HomeMode* home = nullptr);

// Ranked players, higher rank (value1) first; equal ranks by id (high, then low) ascending.
bool compareByRank(const PlayerInfo& a, const PlayerInfo& b);
void sortByRank(std::vector<std::unique_ptr<PlayerInfo>>& players);

} // namespace ql
