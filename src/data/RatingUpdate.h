#pragma once

#include <array>
#include <cstdint>

namespace ql {

// The rating of a player after one result against an opponent. The expected result for a rating
// difference d = opponentRating - rating (clamped to [-1000, 1000]) comes from a table of 2001 entries in
// ten-thousandths: 10000 / (1 + 10^(d / 400)), rounded.
constexpr int32_t kRatingDifferenceLimit = 1000;
constexpr int32_t kRatingResultScale = 10000;

// The expected results, indexed by the clamped difference + 1000 (built once, on first use).
const std::array<int32_t, 2 * kRatingDifferenceLimit + 1>& ratingExpectedResults();

// rating + ((won ? 10000 : 0) - expected) x factor / 10000, in integers; the division truncates toward 0.
int32_t updateRating(bool won, int32_t rating, int32_t opponentRating, int32_t factor);

// As updateRating; when percentPerSum, minPercent and sumDivisor are all positive, the difference is first
// scaled by percent = max(minPercent, 100 - percentPerSum x (rating + opponentRating) / sumDivisor), that is
// difference x percent / 100, before it is clamped.
int32_t updateRatingScaled(bool won, int32_t rating, int32_t opponentRating, int32_t factor, int32_t percentPerSum,
                           int32_t minPercent, int32_t sumDivisor);

} // namespace ql
