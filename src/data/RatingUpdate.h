#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/String.h"

namespace ql {

// The rating of a player after one result against an opponent. The expected result for a rating
// difference d = opponentRating - rating (clamped to [-1000, 1000]) comes from a table of 2001 entries in
// ten-thousandths: 10000 / (1 + 10^(d / 400)), rounded.
constexpr int32_t kRatingDifferenceLimit = 1000;
constexpr int32_t kRatingResultScale = 10000;

using RatingTableValues = std::array<int32_t, 2 * kRatingDifferenceLimit + 1>;

// The expected results, indexed by the clamped difference + 1000: the table read from the data files
// (installRatingTable), else the computed one (built once, on first use). Main thread.
const RatingTableValues& ratingExpectedResults();
// Whether ratingExpectedResults comes from an installed file.
bool ratingTableInstalled();

// The stored table, enciphered: "QLRT", version byte 1, a 32-bit seed, a 16-bit count (2001), then the
// count's big-endian int32 values with every byte scrambled as ByteWriter scrambles (the state starts at
// the seed), then the CRC-32 of the plain value bytes. Numbers are big-endian.
constexpr char kRatingTablePath[] = "data/rating_table.bin";
constexpr size_t kRatingTableBytes = 4 + 1 + 4 + 2 + (2 * kRatingDifferenceLimit + 1) * 4 + 4;

// Reads such bytes into `out`. A wrong length, magic, version, count or CRC, a value outside [0, 10000] or
// a value above the one before it (the expected result falls as the opponent's lead grows) gives false
// with the reason in `failure`, and `out` unchanged.
bool readRatingTable(const uint8_t* bytes, size_t length, RatingTableValues& out, String& failure);
// Reads the file at `path` and makes its table the one the updates use. A missing file leaves the table
// as it was (false, nothing reported); a damaged one is reported and leaves it too.
bool installRatingTable(const std::string& path = kRatingTablePath);
// Back to the computed table.
void resetRatingTable();

// rating + ((won ? 10000 : 0) - expected) x factor / 10000, in integers; the division truncates toward 0.
int32_t updateRating(bool won, int32_t rating, int32_t opponentRating, int32_t factor);

// As updateRating; when percentPerSum, minPercent and sumDivisor are all positive, the difference is first
// scaled by percent = max(minPercent, 100 - percentPerSum x (rating + opponentRating) / sumDivisor), that is
// difference x percent / 100, before it is clamped.
int32_t updateRatingScaled(bool won, int32_t rating, int32_t opponentRating, int32_t factor, int32_t percentPerSum,
                           int32_t minPercent, int32_t sumDivisor);

} // namespace ql
