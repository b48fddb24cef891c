#include "data/RatingUpdate.h"

#include <algorithm>
#include <cmath>

namespace ql {

namespace {

int32_t ratingUpdateFromDifference(bool won, int32_t rating, int64_t difference, int32_t factor) {
    const int64_t clamped = std::clamp<int64_t>(difference, -kRatingDifferenceLimit, kRatingDifferenceLimit);
    const int64_t expected = ratingExpectedResults()[static_cast<std::size_t>(clamped + kRatingDifferenceLimit)];
    const int64_t change = ((won ? kRatingResultScale : 0) - expected) * factor / kRatingResultScale;
    return static_cast<int32_t>(std::clamp<int64_t>(rating + change, INT32_MIN, INT32_MAX));
}

} // namespace

const std::array<int32_t, 2 * kRatingDifferenceLimit + 1>& ratingExpectedResults() {
    static const std::array<int32_t, 2 * kRatingDifferenceLimit + 1> table = [] {
        std::array<int32_t, 2 * kRatingDifferenceLimit + 1> values{};
        for (int32_t d = -kRatingDifferenceLimit; d <= kRatingDifferenceLimit; ++d) {
            const double expected = kRatingResultScale / (1.0 + std::pow(10.0, d / 400.0));
            values[static_cast<std::size_t>(d + kRatingDifferenceLimit)] = static_cast<int32_t>(std::lround(expected));
        }
        return values;
    }();
    return table;
}

int32_t updateRating(bool won, int32_t rating, int32_t opponentRating, int32_t factor) {
    return ratingUpdateFromDifference(won, rating, int64_t{opponentRating} - rating, factor);
}

int32_t updateRatingScaled(bool won, int32_t rating, int32_t opponentRating, int32_t factor, int32_t percentPerSum,
                           int32_t minPercent, int32_t sumDivisor) {
    int64_t difference = int64_t{opponentRating} - rating;
    if (percentPerSum > 0 && minPercent > 0 && sumDivisor > 0) {
        const int64_t sum = int64_t{rating} + opponentRating;
        const int64_t percent = std::max<int64_t>(minPercent, 100 - int64_t{percentPerSum} * sum / sumDivisor);
        difference = percent * difference / 100;
    }
    return ratingUpdateFromDifference(won, rating, difference, factor);
}

} // namespace ql
