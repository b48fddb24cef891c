/*
 * Reads values and changes nothing: first the rating results for the character in row 0 of table
 * 16, then the player's profile entries 16, 17 and 20. The rating comes from the home passed in,
 * while the entries come from free functions that take no home, so the second line also tells
 * whether a current home model exists.
 */
#include "main/HomeTourLookups.h"

#include "app/HomeMode.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RatingUpdate.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "main/HomeTourLine.h"

namespace {

// The factor a battle's rating change is scaled by (the most a single game moves the rating).
constexpr int32_t kLookupTourRatingFactor = 32;
// Added for the stronger opponent and taken off for the weaker: a rating of 1000 is tried against
// 1200 and 800.
constexpr int32_t kLookupTourOpponentLead = 200;

} // namespace

void runHomeTourLookups(const ql::HomeMode& home, double seconds) {
    const ql::GameData* row = ql::DataTables::getRow(16, 0);
    const ql::PlayerState* player = home.player();
    // A missing row or player counts as rating 0, which puts the opponents at 200 and -200, and
    // the line is still printed.
    const int32_t rating = row != nullptr && player != nullptr ? player->getCharacterScore(row) : 0;
    const int32_t stronger = rating + kLookupTourOpponentLead;
    const int32_t weaker = rating - kLookupTourOpponentLead;
    // Each opponent is asked about twice with the same ratings and factor; only the first
    // argument, won or lost, differs.
    printHomeTourLine(seconds,
                      "rating of %s at %d (%s table): against %d a win gives %d, a loss %d; against %d a win gives "
                      "%d, a loss %d",
                      row != nullptr ? row->getNameString().c_str() : "none", rating,
                      ql::ratingTableInstalled() ? "the stored" : "the computed", stronger,
                      ql::updateRating(true, rating, stronger, kLookupTourRatingFactor),
                      ql::updateRating(false, rating, stronger, kLookupTourRatingFactor), weaker,
                      ql::updateRating(true, rating, weaker, kLookupTourRatingFactor),
                      ql::updateRating(false, rating, weaker, kLookupTourRatingFactor));

    // The player's profile entries as the home's screens ask them (the model holds what the server sent).
    const ql::ProfileEntry* sixteen = ql::homeItem16();
    // The expected value is taken from the entry itself, so the lookup is asked for what the model
    // holds. With no entry, or one without values, it is 0.
    const ql::HomeItemExpectation expected{16, sixteen != nullptr && !sixteen->values.empty() ? sixteen->values[0] : 0, 0};
    printHomeTourLine(seconds,
                      "player entries (%s): entry 20 counters %d and %d (second %s), flag %s; entries 16 %s, 17 %s; "
                      "entry 16 as expected: %s",
                      ql::currentHomeModel() != nullptr ? "the home's model" : "no model", ql::homeItem20FirstCounter(),
                      ql::homeItem20SecondCounter(), ql::homeItem20HasSecondCounter() ? "shown" : "not shown",
                      ql::homeItem20Flag() ? "set" : "clear", sixteen != nullptr ? "held" : "none",
                      ql::homeItem17() != nullptr ? "held" : "none", ql::matchingHomeItem(expected) != nullptr ? "yes" : "no");
}
