/*
 * Computes the numbers and texts shown for a character's cards. findTable23Row picks the card for
 * an owner and index, cardStatBase and cardStatGrowth read its base and per-level step for a stat
 * type, and the other value functions combine the two for a given, player or home level.
 * cardTooltipRow builds on the same pair to fill a display row. Nothing is cached: values are
 * worked out from the data rows on every call.
 */
#include "battle_view/hud/CardStats.h"

#include <algorithm>
#include <limits>

#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/StatTextTexts.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table23DescriptionTexts.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"

namespace ql {

namespace {

// Brings a 64-bit result back into int32 by saturating: 3000000000 becomes 2147483647 instead of
// wrapping to a negative number.
int32_t cardStatsClamp(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

// The cases must stay in step with cardStatGrowth, so that a type's base and growth come from the
// same pair of columns.
int32_t cardStatsBaseOf(const Table23Data& card, int32_t type) {
    switch (type) {
    case 2: return card.amount2;
    case 3: return card.amount3;
    case 4: return card.getAmount4();
    default: return card.amount;
    }
}

// Never below 1, because callers multiply by level - 1 and a level of 0 would subtract a step.
int32_t cardStatsLevelOf(const PlayerState* player, const GameData* character) {
    return player != nullptr && character != nullptr ? std::max(1, player->getLevel(character)) : 1;
}

int32_t cardStatsEntryValue(int32_t stepCount, const Table23Data& entry, int32_t valueType) {
    return cardStatBase(stepCount, entry, valueType);
}

String cardStatsText(const char* key, const char* fallback) {
    return localizedTextOr(key, fallback);
}

} // namespace

// A null owner is fine: the cast yields null and so does the function. Each call collects and
// scans the whole table, so avoid calling it in tight loops; cardStatValue already does it twice.
const Table23Data* findTable23Row(const GameData* owner, int32_t index) {
    const auto* character = dynamic_cast<const CharacterData*>(owner);
    if (character == nullptr || character->getFlag2()) {
        return nullptr;
    }
    Array<GameData*> rows;
    DataTables::addAllRowsOfTable(rows, 23);
    for (int i = 0; i < rows.count(); ++i) {
        const auto* card = dynamic_cast<const Table23Data*>(rows[i]);
        if (card != nullptr && !card->isDisabled() && card->getReferencedRow().get() == character &&
            card->getParam() == index) {
            return card;
        }
    }
    return nullptr;
}

// Here `level` is the card index to look up, while `count` sets the number of steps. A scaled
// value of 40 with count 3 gives 80; count 1 gives 0, and a lower count goes negative, as it is
// not raised to 1.
int32_t upgradeStepValue(const GameData* owner, int32_t level, int32_t valueIndex, int32_t count) {
    const Table23Data* card = findTable23Row(owner, level);
    return card != nullptr ? cardStatsClamp((int64_t{count} - 1) * card->getScaledValue(valueIndex)) : 0;
}

int32_t cardStatGrowth(const Table23Data& card, int32_t type) {
    switch (type) {
    case 2: return card.getStep2();
    case 3: return card.getStep3();
    case 4: return 0;
    default: return card.getStep1();
    }
}

// Kind 1 cards grow from the owner's own base value (its hit points); kind-30 cards that link an attack of
// pattern kind 11 add the attack's percentage of the value, twice when the attack has its second row.
int32_t cardStatBase(int32_t level, const Table23Data& card, int32_t type) {
    // For this kind `type` is ignored and `level` counts growth steps, not the player's level:
    // 3000 hit points and a step of 150 give 3000 at 0 and 3300 at 2.
    if (card.getKind() == 1) {
        const CharacterData* owner = card.getReferencedRow().get();
        const int64_t own = owner != nullptr ? owner->getHitpoints() : 0;
        return cardStatsClamp(int64_t{level} * card.getStep1() + own);
    }
    int64_t v = int64_t{cardStatsBaseOf(card, type)} + int64_t{level} * cardStatGrowth(card, type);
    const Table20Data* attack = card.getTarget20().get();
    if (card.getKind() == Table23Data::kTargetTable20Kind && attack != nullptr && attack->kind == 11) {
        // The share is divided last: int(v x percentage) x (2 or 1) / 100.
        v += v * attack->getInt23() * (attack->getTable20Row1() != nullptr ? 2 : 1) / 100;
    }
    return cardStatsClamp(v);
}

// `levelCharacter` only supplies the level; the card is always looked up for `character`. At level
// 4 with one extra level and a growth of 60 the result is (1 + 4 - 1) x 60 = 240.
int32_t cardStatGrowthValue(const PlayerState* player, const GameData* character, int32_t index, int32_t type,
                            int32_t extraLevels, const GameData* levelCharacter) {
    const Table23Data* card = findTable23Row(character, index);
    if (card == nullptr) {
        return 0;
    }
    const int32_t level = cardStatsLevelOf(player, levelCharacter != nullptr ? levelCharacter : character);
    return cardStatsClamp((int64_t{extraLevels} + level - 1) * cardStatGrowth(*card, type));
}

int32_t cardStatValue(const PlayerState* player, const GameData* character, int32_t index, int32_t type) {
    const Table23Data* card = findTable23Row(character, index);
    if (card == nullptr) {
        return 0;
    }
    // The base is taken at 0 steps and the growth added on top, so an attack's percentage share is
    // worked out on the base alone. Base 1000 and growth 50 at level 5 give 1200. Each part fits
    // int32, but their sum may not, hence the 64-bit addition.
    return cardStatsClamp(int64_t{cardStatBase(0, *card, type)} +
                          cardStatGrowthValue(player, character, index, type, 0, nullptr));
}

int32_t cardStatGrowthAtLevel(int32_t level, const GameData* character, int32_t index, int32_t type) {
    const Table23Data* card = findTable23Row(character, index);
    return card != nullptr ? cardStatsClamp((int64_t{std::max(level, 1)} - 1) * cardStatGrowth(*card, type)) : 0;
}

int32_t cardStatAtHomeLevel(const GameData* character, int32_t index, int32_t type) {
    const HomeMode* home = runningHomeMode();
    return cardStatGrowthAtLevel(home != nullptr ? home->logic().getLevelFromPoints() : 1, character, index, type);
}

void installCardStatValues() {
    setEntryValueFunction(&cardStatsEntryValue);
}

// The number replaces a token in the localized template, so a translation decides where the
// percent sign stands.
String formatPercentValue(int32_t value) {
    return cardStatsText("TID_STAT_PERCENT", "<VALUE>%").replace(String(stat_text_texts::kValueToken),
                                                                  String::valueOf(value));
}

// An empty key stays empty; otherwise the bare suffix would be looked up as a key.
String rowDescriptionKey(const String& textKey) {
    return textKey.isEmpty() ? String() : textKey + table23_description_texts::kDescriptionKeySuffix;
}

CardStatRow cardTooltipRow(const Table23Data* card, int32_t stat, int32_t level, bool upgradePreview,
                           const int32_t* levelGrowth) {
    CardStatRow row;
    if (card == nullptr) {
        return row;
    }
    const int64_t c = cardStatBase(0, *card, stat);
    // A hidden row keeps its defaults: empty texts and both show flags false.
    if (c == 0) {
        return row;
    }
    const int32_t growth = cardStatGrowth(*card, stat);
    // A given `levelGrowth` is used as it is, even when 0, and `level` is then ignored.
    const int64_t d = levelGrowth != nullptr ? int64_t{*levelGrowth} : int64_t{std::max(1, level) - 1} * growth;
    const int32_t e = upgradePreview ? growth : 0;
    const bool flagged = card->getFlag2ForType(stat);
    String templ;
    // The card's flag outranks the preview, so a flagged stat never shows its growth.
    if (flagged) {
        templ = cardStatsText("TID_STAT_ROW_FLAGGED", "<VALUE>");
    } else if (upgradePreview) {
        templ = cardStatsText("TID_STAT_ROW_GROWTH", "<VALUE> +<GROWTH>");
    } else {
        templ = cardStatsText("TID_STAT_ROW_PLAIN", "<VALUE>");
    }
    row.visible = true;
    // Base 1000, growth 50 and level 5 in preview give "1200 +50" with the fallback template. A
    // template without the growth token is left unchanged by the second replace.
    row.value = templ.replace(String("<VALUE>"), String::valueOf(static_cast<long long>(cardStatsClamp(c + d))))
                    .replace(String("<GROWTH>"), String::valueOf(e));
    row.label = stat > 0 ? card->getText2() : card->getText1();
    // Exactly one of the two flags is true for a visible row, so the sub-elements never overlap;
    // in preview the growth element's text carries the value as well.
    row.showValue = flagged || !upgradePreview;
    row.showGrowth = upgradePreview && !flagged;
    return row;
}

} // namespace ql
