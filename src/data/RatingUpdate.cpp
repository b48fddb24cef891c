/*
 * Updates a player's rating from a game result, using a table of expected results indexed by the
 * rating difference. The table is computed on first use unless one has been installed from a
 * resource file; ratingExpectedResults makes that choice on each call. A file is checked
 * completely before it replaces anything, and both update functions end in
 * ratingUpdateFromDifference, so they share its limits and rounding.
 */
#include "data/RatingUpdate.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/Hash.h"
#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "core/SmallMath.h"
#include "data/ByteUtils.h"
#include "data/ResourceFactory.h"

namespace ql {

namespace {

constexpr uint8_t kRatingTableMagic[4] = {'Q', 'L', 'R', 'T'};
constexpr uint8_t kRatingTableVersion = 1;

std::optional<RatingTableValues>& installedRatingTable() {
    static std::optional<RatingTableValues> table;
    return table;
}

const RatingTableValues& computedRatingTable() {
    static const RatingTableValues table = [] {
        RatingTableValues values{};
        for (int32_t d = -kRatingDifferenceLimit; d <= kRatingDifferenceLimit; ++d) {
            // d is the opponent's rating minus the player's, so entries fall as d grows: half the
            // scale at 0 and a tenth of the remaining share at 400, that is 1/11 of the scale. The
            // index is shifted by the limit because d starts negative.
            const double expected = kRatingResultScale / (1.0 + std::pow(10.0, d / 400.0));
            values[static_cast<std::size_t>(d + kRatingDifferenceLimit)] = static_cast<int32_t>(std::lround(expected));
        }
        return values;
    }();
    return table;
}

uint32_t ratingTableBigEndian(const uint8_t* at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | at[i];
    }
    return value;
}

int32_t ratingUpdateFromDifference(bool won, int32_t rating, int64_t difference, int32_t factor) {
    // The clamp keeps the index inside the table; larger differences count as the limit. With
    // equal ratings and a factor of 32, a win adds 16 and a loss takes 16. The change is truncated
    // toward zero.
    const int64_t clamped = clamp64(difference, -kRatingDifferenceLimit, kRatingDifferenceLimit);
    const int64_t expected = ratingExpectedResults()[static_cast<std::size_t>(clamped + kRatingDifferenceLimit)];
    const int64_t change = ((won ? kRatingResultScale : 0) - expected) * factor / kRatingResultScale;
    return static_cast<int32_t>(clamp64(rating + change, INT32_MIN, INT32_MAX));
}

} // namespace

// The reference points into the table in use. Fetch it anew for each use, since resetRatingTable
// destroys an installed table.
const RatingTableValues& ratingExpectedResults() {
    const std::optional<RatingTableValues>& installed = installedRatingTable();
    return installed.has_value() ? *installed : computedRatingTable();
}

bool ratingTableInstalled() { return installedRatingTable().has_value(); }

bool readRatingTable(const uint8_t* bytes, size_t length, RatingTableValues& out, String& failure) {
    // Four magic bytes, a version byte, the four-byte start state and a two-byte count. The
    // ciphered values follow, then a four-byte checksum. The exact length is tested first because
    // the later reads have no bounds checks of their own.
    constexpr size_t kHeader = 4 + 1 + 4 + 2;
    if (bytes == nullptr || length != kRatingTableBytes) {
        failure = String::format("the rating table has %zu bytes, not %zu", bytes != nullptr ? length : 0,
                                 kRatingTableBytes);
        return false;
    }
    if (!std::equal(kRatingTableMagic, kRatingTableMagic + 4, bytes) || bytes[4] != kRatingTableVersion) {
        failure = String("the rating table has no QLRT version 1 header");
        return false;
    }
    const uint32_t count = ratingTableBigEndian(bytes + 9, 2);
    if (count != out.size()) {
        failure = String::format("the rating table holds %u values, not %zu", count, out.size());
        return false;
    }
    // Deciphered with the byte writer's generator: the state advances, then the byte is XORed back.
    uint32_t state = ratingTableBigEndian(bytes + 5, 4);
    std::array<uint8_t, (2 * kRatingDifferenceLimit + 1) * 4> plain{};
    for (size_t i = 0; i < plain.size(); ++i) {
        state = state * ByteWriter::kScrambleMultiplier + ByteWriter::kScrambleIncrement;
        plain[i] = static_cast<uint8_t>((bytes[kHeader + i] ^ (state >> 16) ^ ByteWriter::kScrambleMask) & 0xFFu);
    }
    uint32_t crc = 0;
    // The checksum covers the deciphered values and is itself stored in the clear, so it also
    // catches a wrong start state.
    crc32Update(plain.data(), static_cast<uint32_t>(plain.size()), &crc);
    if (crc != ratingTableBigEndian(bytes + kHeader + plain.size(), 4)) {
        failure = String("the rating table's checksum does not match its values");
        return false;
    }
    RatingTableValues values{};
    for (size_t i = 0; i < values.size(); ++i) {
        const auto value = static_cast<int32_t>(ratingTableBigEndian(plain.data() + i * 4, 4));
        // A stronger opponent can never mean a higher expected result, so the values may repeat
        // but not rise. Words with the top bit set become negative and fail here as well.
        if (value < 0 || value > kRatingResultScale || (i > 0 && value > values[i - 1])) {
            failure = String::format("the rating table's value %d for the difference %d is out of order",
                                     value, static_cast<int>(i) - kRatingDifferenceLimit);
            return false;
        }
        values[i] = value;
    }
    // Assigned only after every value has passed, so a failure leaves out untouched.
    out = values;
    return true;
}

bool installRatingTable(const std::string& path) {
    MappedBuffer bytes;
    String failure;
    // An unreadable file returns false with no report from here, while a malformed one is reported
    // below. Either way the table in use stays.
    if (!readResourceFile(path, bytes, failure)) {
        return false;
    }
    RatingTableValues values{};
    if (!readRatingTable(bytes.data(), bytes.length(), values, failure)) {
        reportError(String::format("%s: %s; the computed ratings stay", path.c_str(), failure.c_str()));
        return false;
    }
    installedRatingTable() = values;
    return true;
}

void resetRatingTable() { installedRatingTable().reset(); }

int32_t updateRating(bool won, int32_t rating, int32_t opponentRating, int32_t factor) {
    return ratingUpdateFromDifference(won, rating, int64_t{opponentRating} - rating, factor);
}

int32_t updateRatingScaled(bool won, int32_t rating, int32_t opponentRating, int32_t factor, int32_t percentPerSum,
                           int32_t minPercent, int32_t sumDivisor) {
    int64_t difference = int64_t{opponentRating} - rating;
    if (percentPerSum > 0 && minPercent > 0 && sumDivisor > 0) {
        const int64_t sum = int64_t{rating} + opponentRating;
        // The higher the two ratings together, the less their difference counts, down to
        // minPercent. With percentPerSum 10, sumDivisor 1,000 and minPercent 30, ratings of 2,000
        // and 2,400 give 100 - 44 = 56 percent, so the difference of 400 counts as 224. If one of
        // the three settings is not positive, the difference stays unscaled.
        const int64_t percent = std::max<int64_t>(minPercent, 100 - int64_t{percentPerSum} * sum / sumDivisor);
        difference = percent * difference / 100;
    }
    return ratingUpdateFromDifference(won, rating, difference, factor);
}

} // namespace ql
