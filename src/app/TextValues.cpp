#include "app/TextValues.h"

#include <array>

#include "core/LocalizedText.h"
#include "core/Md5.h"
#include "core/StartupGlobals.h"
#include "core/StringBuilder.h"
#include "data/rows/Table29Data.h"

namespace ql {

namespace {

// Made before main, like the other start-up texts: the kind keys and the reward type names (the 22nd
// entry is the empty name).
const std::array<String, text_values::kKindCount> g_kindKeys = [] {
    std::array<String, text_values::kKindCount> keys;
    for (int i = 0; i < text_values::kKindCount; ++i) {
        keys[static_cast<size_t>(i)] = text_values::kKindKeys[i];
    }
    return keys;
}();

const std::array<String, text_values::kRewardTypeNameCount + 1> g_rewardTypeNames = [] {
    std::array<String, text_values::kRewardTypeNameCount + 1> names;
    for (int i = 0; i < text_values::kRewardTypeNameCount; ++i) {
        names[static_cast<size_t>(i)] = text_values::kRewardTypeNames[i];
    }
    return names;
}();

String joinKindNames(int32_t kindMask, const char* separator) {
    StringBuilder out;
    for (int n = 0; n < text_values::kKindCount; ++n) {
        const String& key = nthEnabledKindKey(kindMask, n);
        if (key.isEmpty()) {
            break;
        }
        if (n > 0) {
            out.append(separator);
        }
        out.append(*localize(key));
    }
    return out.toString();
}

} // namespace

String formatCountText(int number) {
    static const String key(text_values::kCountTextKey);
    static const String placeholder(text_values::kCountPlaceholder);
    return localize(key)->replace(placeholder, String::valueOf(number));
}

const String& kindKeyForIndex(int index) {
    if (index < 0 || index >= text_values::kKindCount) {
        return sharedEmptyString();
    }
    return g_kindKeys[static_cast<size_t>(index)];
}

const String& nthEnabledKindKey(int32_t kindMask, int n) {
    if (n < 0 || n >= text_values::kKindCount) {
        return sharedEmptyString();
    }
    int seen = 0;
    for (int bit = 0; bit < text_values::kKindCount; ++bit) {
        if ((kindMask & (1 << bit)) == 0) {
            continue;
        }
        if (seen == n) {
            return kindKeyForIndex(bit);
        }
        ++seen;
    }
    return sharedEmptyString();
}

String joinEnabledKindNames(int32_t kindMask) { return joinKindNames(kindMask, text_values::kKindSeparator); }

String joinEnabledKindNamesByLines(int32_t kindMask) {
    return joinKindNames(kindMask, text_values::kKindLineSeparator);
}

String prefixedKindNames(std::span<const int32_t> kindMasks, int index) {
    static const String prefixKey(text_values::kKindPrefixKey);
    String out(*localize(prefixKey));
    if (index >= 0 && static_cast<size_t>(index) < kindMasks.size()) {
        out += joinEnabledKindNames(kindMasks[static_cast<size_t>(index)]);
    }
    return out;
}

namespace {
int32_t kindMaskOf(const Table29Data& row) { return static_cast<int32_t>(row.getKeywordMask()); }
} // namespace

const String& nthEnabledKindKey(const Table29Data& row, int n) { return nthEnabledKindKey(kindMaskOf(row), n); }

String joinEnabledKindNames(const Table29Data& row) { return joinEnabledKindNames(kindMaskOf(row)); }

String joinEnabledKindNamesByLines(const Table29Data& row) { return joinEnabledKindNamesByLines(kindMaskOf(row)); }

String prefixedKindNames(std::span<const Table29Data* const> rows, int index) {
    const Table29Data* row =
        index >= 0 && static_cast<size_t>(index) < rows.size() ? rows[static_cast<size_t>(index)] : nullptr;
    const int32_t mask = row != nullptr ? kindMaskOf(*row) : 0;
    return prefixedKindNames(std::span<const int32_t>(&mask, 1), 0);
}

uint32_t nameColour(const String& name, int64_t id) {
    const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(id)) & 0x7fffffffu);
    const String text = String::format(text_values::kNameColourFormat, name.trim().c_str(), low);
    Md5 digest;
    digest.update(text.c_str(), static_cast<uint32_t>(text.length()));
    digest.finalize();
    return (uint32_t{digest.digest[13]} << 16) | (uint32_t{digest.digest[14]} << 8) | uint32_t{digest.digest[15]};
}

int rewardTypeIndex(const String& name) {
    for (size_t i = 0; i < g_rewardTypeNames.size(); ++i) {
        if (g_rewardTypeNames[i].equalsIgnoreCase(name)) {
            return static_cast<int>(i) + 1;
        }
    }
    return static_cast<int>(g_rewardTypeNames.size()) + 1;
}

} // namespace ql
