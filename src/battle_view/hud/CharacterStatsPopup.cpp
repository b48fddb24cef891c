/*
 * Fills two popups about one game character from its data rows and the player's state: a
 * statistics popup with rows of labels and values, and a card popup with buttons, tooltips and a
 * button that opens the statistics. Both draw from one clip file that is built in memory and has
 * to be registered before either popup is constructed, which their create functions see to. Values
 * flow from a card's base and growth through the level formula into text, which is then written
 * into named fields of the clip. Clip children are looked up by name, and a missing child is
 * skipped. In the statistics popup refresh rewrites the rows and may queue count-ups, which update
 * then advances frame by frame.
 */
#include "battle_view/hud/CharacterStatsPopup.h"

#include <algorithm>
#include <limits>

#include "app/HomeModelViews.h"
#include "battle_view/hud/CardStats.h"
#include "battle_view/hud/HudRowRefs.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/StatText.h"
#include "data/rows/CharacterData.h"
#include "data/rows/ProjectileData.h"
#include "data/rows/Table20Data.h"
#include "data/rows/Table23Data.h"
#include "home/PlayerState.h"
#include "render/BatchRenderer.h"
#include "text/FontManager.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql {

namespace cs = character_stats;

namespace {

// Brings a 64-bit intermediate result into the 32-bit range by stopping at the nearest limit, so
// an oversized sum shows as the largest number instead of wrapping to a negative one.
int32_t statsClamp(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

String statsText(const char* key, const char* fallback) { return localizedTextOr(key, fallback); }

// The popup's own label keys with the texts shown when the language table has none.
constexpr const char* kOwnLabels[][2] = {
    {"TID_STAT_HITPOINTS", "Health"},       {"TID_STAT_COUNT", "Shots"},
    {"TID_STAT_RELOAD", "Reload"},          {"TID_STAT_RANGE", "Range"},
    {"TID_STAT_PERCENT_ROW", "Effect"},     {"TID_STAT_PERCENT_ROW_B", "Effect"},
    {"TID_STAT_PIECES", "Pieces"},          {"TID_STAT_DURATION", "Duration"},
    {"TID_STAT_SUPER", "Super"},            {"TID_STAT_SUPER_B", "Super"},
    {"TID_STAT_SUPER_VALUE", "Super value"}, {"TID_STAT_PROJECTILE", "Projectile"},
    {"TID_STAT_EXTRA", "Extra"},            {"TID_STAT_SUPER_TIME", "Super duration"},
    {"TID_STAT_SUPER_TIME_B", "Form duration"}, {"TID_BADGE_FIRST", "Badge"},
    {"TID_BADGE_SECOND", "Badge"},          {"TID_BADGE_CLASS", "Class"},
    {"TID_BADGE_FLAG", "Badge"},            {"TID_BADGE_FIFTH", "Badge"},
    {"TID_BADGE_CLASS_B", "Class"},         {"TID_BADGE_FORMS", "Forms"},
    {"TID_STAT_FOLLOW_UP", "Follow-up"},    {"TID_STAT_SUPER_POWER", "Power"},
    {"TID_STAT_UPGRADES", "From upgrades"},
};

// A localized key's text; for the popup's own keys without a text their built-in text, for other keys
// the key itself; empty for an empty key.
String statsLabel(const String& key) {
    if (key.isEmpty()) {
        return String();
    }
    // The popup's own keys are tried first because they carry a fallback text. A key found here
    // does not reach the general lookup below, which would show the bare key when the language
    // table lacks it.
    for (const auto& own : kOwnLabels) {
        if (key == own[0]) {
            return localizedTextOr(own[0], own[1]);
        }
    }
    const String* text = localize(key);
    return text != nullptr ? *text : key;
}

// Composes the clip file from numbered parts: a timeline lists the ids of its children with the
// names the popups search for. One row part serves many rows, told apart by instance name, so a
// name used in refresh must also be placed here for its row to appear.
std::shared_ptr<ClipFile> makeCharacterStatsFile() {
    ClipFileWriter w;
    w.addShape(1, {{-240, -220, 240, 220, 30, 36, 60, 255}});
    w.addTextField(2, String(), {-110, -10, 0, 10});
    w.addTextField(3, String(), {0, -10, 110, 10});
    // A row: its label and its value.
    w.addTimeline(10, {{2, cs::kLabelField}, {3, cs::kValueField}});
    // A text line and a four-frame state clip.
    w.addTextField(11, String(), {-110, -10, 110, 10});
    w.addShape(12, {{-8, -8, 8, 8, 200, 180, 60, 255}});
    // Four frames cover the frame numbers 0 to 3 that this code passes to setState; a further
    // state needs a further frame here.
    w.addTimeline(13, {{12, String()}}, 4);
    // The badge holder: a frame name clip and its label.
    w.addTimeline(14, {{13, cs::kBadgeFrame}, {11, cs::kLabelField}});

    std::vector<ClipFileChild> stats = {{1, "bg"},
                                        {10, cs::kTitleRow},
                                        {10, cs::kPrimaryRow},
                                        {11, cs::kAttackHeading},
                                        {11, cs::kAttackTitle},
                                        {11, cs::kAttackText},
                                        {10, cs::kAttackRows[0]},
                                        {10, cs::kAttackRows[1]},
                                        {10, cs::kAttackValueRows[0]},
                                        {10, cs::kAttackValueRows[1]},
                                        {10, cs::kAttackExtraRow},
                                        {10, cs::kDurationRow},
                                        {10, cs::kAttackUpgradeRow},
                                        {10, cs::kSuperUpgradeRow},
                                        {11, cs::kSuperHeading},
                                        {11, cs::kSuperTitle},
                                        {11, cs::kSuperText},
                                        {13, cs::kSuperState},
                                        {14, cs::kBadgeHolder}};
    // The rows come from the same array that refresh walks, so a name added to it is both placed
    // in the clip and hidden before filling.
    for (const char* row : cs::kSuperRows) {
        stats.push_back({10, row});
    }
    w.addTimeline(20, stats);
    w.addExport(cs::kStatsExport, 20);

    // A tooltip row: label, value, and its plain and growth parts.
    w.addShape(15, {{-4, -4, 4, 4, 255, 255, 255, 255}});
    w.addTimeline(16, {{2, cs::kLabelField}, {3, cs::kValueField}, {15, cs::kPlainPart}, {15, cs::kGrowthPart}},
                  cs::kOpeningFrames);
    // A tooltip: title, text, a state child, two state children of the super tooltip, two stat rows and the
    // label of the entry's kind.
    w.addTimeline(30, {{11, cs::kTooltipTitle},
                       {11, cs::kTooltipText},
                       {13, cs::kTooltipState},
                       {13, cs::kTooltipStates[0]},
                       {13, cs::kTooltipStates[1]},
                       {16, cs::kTooltipRows[0]},
                       {16, cs::kTooltipRows[1]},
                       {11, cs::kTooltipModeLabel}},
                  cs::kOpeningFrames);
    w.addShape(31, {{-40, -20, 40, 20, 60, 90, 160, 255}});
    w.addTimeline(32, {{31, "bg"}});
    std::vector<ClipFileChild> character = {{1, "bg"},
                                            {11, cs::kNameField},
                                            {11, cs::kAttackNameField},
                                            {11, cs::kSuperNameField},
                                            {13, cs::kSuperNameState},
                                            {11, cs::kThirdChild},
                                            {32, cs::kStatsButton},
                                            {30, cs::kSuperTooltip},
                                            {12, cs::kHighlightMark}};
    // Button and tooltip of a card share the array position i, while the card index used elsewhere
    // is i + 1: position 2 belongs to card 3.
    for (int i = 0; i < 3; ++i) {
        character.push_back({32, cs::kCardButtons[i]});
        character.push_back({30, cs::kCardTooltips[i]});
    }
    // The close button in the background's top right corner, in front of the rest.
    w.addShape(41, {{196, -216, 232, -180, 200, 60, 60, 255}});
    w.addTimeline(42, {{41, "face"}});
    character.push_back({42, Panel::kCloseNames[0]});
    w.addTimeline(40, character);
    w.addExport(cs::kCharacterExport, 40);
    // The parts are written out as bytes and read back, so the built-in clip passes through
    // ClipFile::fromBytes. The shared pointer takes ownership of the result.
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(cs::kClipFile)));
}

// The file is built on the first call and kept for the life of the program, while the registration
// is repeated on each call. Both create functions call this before the constructor, since the
// Popup base gets nothing but the file's name and an export name.
void registerCharacterStatsParts() {
    static const std::shared_ptr<ClipFile> file = makeCharacterStatsFile();
    registerBuiltInClipFile(String(cs::kClipFile), file);
}

// Every text field below `clip` takes the first font and white text.
void setUpFields(DisplayObject* object) {
    // Ends the recursion for an empty child slot, and also lets the constructors pass a clip that
    // failed to load.
    if (object == nullptr) {
        return;
    }
    if (auto* field = dynamic_cast<TextField*>(object)) {
        FontManager* fonts = FontManager::get();
        // Without a font manager or a first font the field keeps the font it has, but still gets
        // its colour.
        if (fonts != nullptr && fonts->getFontCount() > 0) {
            field->setFont(fonts->getFont(0));
        }
        field->setTextColour({1.0f, 1.0f, 1.0f, 1.0f});
    }
    // Descends through nested sprites, which is how the fields inside rows and tooltips are
    // reached from the popup's root clip.
    if (auto* sprite = dynamic_cast<Sprite*>(object)) {
        for (int i = 0; i < sprite->getChildCountShort(); ++i) {
            setUpFields(sprite->getChildAt(i));
        }
    }
}

// Looks up in two steps, the row and then the field inside it, because the same field names recur
// in each row. Gives null as soon as the root, the row or the field is missing.
TextField* rowField(const MovieClip* root, const char* rowName, const char* field) {
    const MovieClip* row = root != nullptr ? root->findMovieClip(rowName) : nullptr;
    return row != nullptr ? row->findTextField(field) : nullptr;
}

// A missing clip or field is passed over silently, so callers need not test whether a layout
// contains the field.
void setField(const MovieClip* clip, const char* name, const String& text) {
    if (TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr) {
        field->setText(text);
    }
}

// Stops the state clip on the given frame, so it holds that picture until the next call. A missing
// clip is ignored.
void setState(const MovieClip* clip, const char* name, int frame) {
    if (MovieClip* state = clip != nullptr ? clip->findMovieClip(name) : nullptr) {
        state->gotoAndStop(frame);
    }
}

// In a character's data the first linked row is the main attack and the second, below, is the
// super. Both helpers give null for a null character.
const Table20Data* mainAttackOf(const CharacterData* c) { return c != nullptr ? c->getTable20Row1().get() : nullptr; }
const Table20Data* superOf(const CharacterData* c) { return c != nullptr ? c->getTable20Row2().get() : nullptr; }

// The description of a card for an attack: the card's description key, with the attack's timing (its
// time / 1000 and, for attack kind 7, its second timing / 1000) appended when it has one.
String attackDescription(const Table23Data* card, const Table20Data* attack) {
    String text = statsLabel(card != nullptr ? rowDescriptionKey(card->getTextKey()) : String());
    // A timing of 1500 is formatted as 1.5. Zero or less appends nothing, and then the second
    // timing of kind 7 is left out as well, since it follows the first in the text.
    if (attack != nullptr && attack->getInt3() > 0) {
        text = text + " " + formatStatValue(1, static_cast<float>(attack->getInt3()) / 1000.0f);
        if (attack->kind == 7) {
            text = text + " " + formatStatValue(1, static_cast<float>(attack->getInt4()) / 1000.0f);
        }
    }
    return text;
}

} // namespace

// Computes a stat at a level as the level 1 value plus one growth step for each level above it.
// Base 1000 with growth 50 at level 5 gives 1000 + 50 * 4 = 1200. A positive extra replaces both
// base and growth. The growth used is also written to growthShown unless that is null.
int32_t statLevelValue(int32_t base, int32_t growth, int32_t extra, int32_t level, int32_t* growthShown) {
    // Levels below 1 count as level 1, so the number of steps cannot be negative.
    const int64_t steps = std::max(1, level) - 1;
    if (extra > 0) {
        if (growthShown != nullptr) {
            *growthShown = extra / 20;
        }
        // The extra value grows by a twentieth of itself per level, in whole numbers: 130 at level
        // 3 gives 130 + 6 * 2 = 142. An extra below 20 has a step of 0 and stays the same at each
        // level.
        return statsClamp(int64_t{extra} + int64_t{extra / 20} * steps);
    }
    if (growthShown != nullptr) {
        *growthShown = growth;
    }
    // The product is formed in 64 bits, where two 32-bit factors cannot overflow, and the sum is
    // clamped afterwards.
    return statsClamp(int64_t{base} + int64_t{growth} * steps);
}

// Builds the shown text from the inside out: the number, then the growth in preview mode, then the
// count around both. With the fallback patterns, value 1200, growth 50 and count 3 in preview give
// "3x 1200 +50"; without preview they give "3x 1200".
String statValueText(int32_t value, int32_t growth, bool upgradePreview, int32_t count) {
    String text = String::valueOf(value);
    if (upgradePreview) {
        text = statsText("TID_STAT_VALUE_GROWTH", "<VALUE> +<GROWTH>")
                   .replace(String("<VALUE>"), text)
                   .replace(String("<GROWTH>"), String::valueOf(growth));
    }
    // Counts of 0 and 1 both mean no prefix, so callers without a count pass 0.
    if (count > 1) {
        text = statsText("TID_STAT_VALUE_COUNT", "<COUNT>x <VALUE>")
                   .replace(String("<COUNT>"), String::valueOf(count))
                   .replace(String("<VALUE>"), text);
    }
    return text;
}

// ---- the stats popup ----

CharacterStatsPopup::CharacterStatsPopup(int mode_, const CharacterData* character_, const PlayerState* player)
    : Popup(kKind, String(cs::kClipFile), String(cs::kStatsExport), PanelLook()), mode(mode_),
      character(character_), player_(player) {
    setKindValue(kCharacterKind);
    setUpFields(getClip());
}

CharacterStatsPopup::~CharacterStatsPopup() = default;

std::unique_ptr<CharacterStatsPopup> CharacterStatsPopup::create(int mode, const CharacterData* character,
                                                                 const PlayerState* player) {
    // A null character yields no popup, and callers have to test the result.
    if (character == nullptr) {
        return nullptr;
    }
    registerCharacterStatsParts();
    std::unique_ptr<CharacterStatsPopup> popup(new CharacterStatsPopup(mode, character, player));
    // The first fill happens here. Since formVariant, superVariant and animateValues are read
    // while refresh runs, changing them on a finished popup shows after another refresh.
    popup->refresh();
    return popup;
}

// The level is at least 1, also when the player state reports less, and exactly 1 without a player
// or a character. The growth formula and the count-up both rely on this lower bound.
int32_t CharacterStatsPopup::level() const {
    return player_ != nullptr && character != nullptr ? std::max(1, player_->getLevel(character)) : 1;
}

// Makes the row visible and sets both texts, which undoes an earlier hideRow. The label is a text
// key that statsLabel resolves, whereas the value is taken as finished text.
void CharacterStatsPopup::setRow(const char* rowName, const String& labelKey, const String& valueText) {
    MovieClip* row = getClip() != nullptr ? getClip()->findMovieClip(rowName) : nullptr;
    if (row == nullptr) {
        return;
    }
    row->setVisible(true);
    setField(row, cs::kLabelField, statsLabel(labelKey));
    setField(row, cs::kValueField, valueText);
}

// Clears the texts as well as hiding the row, so rowLabel and rowValue give empty strings for it
// and no text of an earlier fill remains.
void CharacterStatsPopup::hideRow(const char* rowName) {
    MovieClip* row = getClip() != nullptr ? getClip()->findMovieClip(rowName) : nullptr;
    if (row != nullptr) {
        row->setVisible(false);
        setField(row, cs::kLabelField, String());
        setField(row, cs::kValueField, String());
    }
}

void CharacterStatsPopup::setText(const char* childName, const String& text) { setField(getClip(), childName, text); }

// Turns one stat of a card into text at the player's level. With animation on it has a side
// effect: it queues a count-up for the named row and returns the text of the level before, so the
// caller must put the result into that same row.
String CharacterStatsPopup::cardValueText(const Table23Data* card, int32_t stat, int32_t count, int32_t extra,
                                          const char* rowName) {
    // A positive extra can stand alone, since statLevelValue then ignores base and growth. With
    // neither a card nor an extra there is no value to show.
    if (card == nullptr && extra <= 0) {
        return String();
    }
    const int32_t base = card != nullptr ? cardStatBase(0, *card, stat) : 0;
    const int32_t growth = card != nullptr ? cardStatGrowth(*card, stat) : 0;
    int32_t shownGrowth = 0;
    const int32_t value = statLevelValue(base, growth, extra, level(), &shownGrowth);
    const bool preview = mode == kUpgradePreview;
    // Level 1 has no earlier level to count from and shows its value at once. With base 1000 and
    // growth 50 at level 5, the row starts at 1150 and update carries it to 1200.
    if (animateValues && rowName != nullptr && level() > 1) {
        const int32_t from = statLevelValue(base, growth, extra, level() - 1);
        countUps_.push_back({String(rowName), from, value, shownGrowth, count, 0.0f});
        return statValueText(from, shownGrowth, preview, count);
    }
    return statValueText(value, shownGrowth, preview, count);
}

// Writes an attack's shots or waves into the free rows from used onwards and moves used past them,
// so the caller can go on filling the same array. An attack without waves takes one row; one with
// waves takes two, its wave text and then the card's value.
void CharacterStatsPopup::fillAttackRows(const Table23Data* card, const Table20Data* attack,
                                         const char* const* rowNames, int rowCount, int& used) {
    const int32_t count = attack != nullptr ? attack->getInt1() : 0;
    const int32_t secondCount = attack != nullptr ? attack->getWaves() : 0;
    const String firstName = card != nullptr ? card->getText1() : String();
    if (used >= rowCount) {
        return;
    }
    if (secondCount < 1) {
        // A single shot is labelled with the card's own text; from two shots on, the label is the
        // shots key and the count goes in front of the value.
        if (count < 2) {
            setRow(rowNames[used], firstName, cardValueText(card, 1, 0, 0, rowNames[used]));
        } else {
            setRow(rowNames[used], String("TID_STAT_COUNT"), cardValueText(card, 1, count, 0, rowNames[used]));
        }
        // The index is raised after setRow because the call needs the same name twice, once for
        // the row and once for its count-up.
        ++used;
        return;
    }
    // The range in the wave text depends on nothing but the level: 475 + 25 * 1 = 500 at level 1
    // and 600 at level 5.
    const String wave = statsText("TID_STAT_WAVES", "<COUNT> waves, <RANGE> range")
                            .replace(String("<COUNT>"), String::valueOf(secondCount))
                            .replace(String("<RANGE>"), String::valueOf(statsClamp(475 + int64_t{25} * level())));
    setRow(rowNames[used++], firstName, wave);
    // The wave text may have taken the last free row; the value is then left out.
    if (used < rowCount) {
        setRow(rowNames[used], firstName, cardValueText(card, 1, 0, 0, rowNames[used]));
        ++used;
    }
}

// Appends the super's remaining values, each taking the next free row if it applies. The order of
// the blocks is therefore a priority: once the rows run out, the later values are the ones
// dropped.
void CharacterStatsPopup::fillFurtherSuperRows(const Table20Data* super, int& used) {
    if (super == nullptr) {
        return;
    }
    // Checks for room in one place, so the blocks below need no limit of their own. It shares used
    // with the caller by reference.
    auto next = [this, &used](const char* label, const String& value) {
        if (used < cs::kSuperRowCount) {
            setRow(cs::kSuperRows[used++], String(label), value);
        }
    };
    if (super->getInt15() >= 1) {
        next("TID_STAT_SUPER_VALUE", String::valueOf(super->getInt15()));
    }
    // The super's value with the bonus of its bonus row.
    if (const int32_t power = abilityValueWithBonus(super); power > 0) {
        next("TID_STAT_SUPER_POWER", String::valueOf(power));
    }
    const ProjectileData* projectile = super->getProjectile();
    if (projectile != nullptr && projectile->getKindCode() == 7) {
        next("TID_STAT_PROJECTILE", String::valueOf(projectile->getInt5()));
    }
    // The super's first two linked rows that are follow-ups (kind 13), each with its damage.
    for (const Table20Data* linked : {super->getTable20Row1(), super->refTable20Row2.get()}) {
        // Either link may be null, and a row may link to itself; the comparison with super keeps
        // such a row from being listed as its own follow-up.
        if (linked != nullptr && linked != super && linked->kind == 13) {
            next("TID_STAT_FOLLOW_UP", String::valueOf(linked->getInt8()));
        }
    }
    // This tests the popup's own character and not the parent form, even when formVariant has made
    // refresh take the super from the linked character.
    if (character != nullptr && character->getKind() == 4 && character->getInt45() > 0) {
        next("TID_STAT_EXTRA", String::valueOf(character->getInt45()));
    }
    // Durations under 1000 get no row. The value is turned into ticks before formatting, so 2500
    // becomes two and a half times kTicksPerSecond, cut to a whole number. The product is formed
    // in 64 bits to keep large values from overflowing.
    if (super->getInt3() > 999) {
        next(super->kind == 11 ? "TID_STAT_SUPER_TIME_B" : "TID_STAT_SUPER_TIME",
             formatTicks(statsClamp(int64_t{super->getInt3()} * kTicksPerSecond / 1000), true, true));
    }
    if (projectile != nullptr && projectile->getPercent1() > 0) {
        next("TID_STAT_PERCENT_ROW", formatPercentValue(projectile->getPercent1()));
    }
}

void CharacterStatsPopup::fillUpgradeRow(const char* rowName, const CharacterData* form, int32_t cardIndex) {
    // Hidden first, so the early return below leaves no row from an earlier refresh.
    hideRow(rowName);
    const bool preview = mode == kUpgradePreview;
    const int32_t added = upgradeStepValue(form, cardIndex, 0, level());
    // An addition of zero or less hides the row in the normal mode. The preview keeps it, because
    // the growth is worth showing even while nothing has been added yet.
    if (added <= 0 && !preview) {
        return;
    }
    // The step value at level 2 is passed as the growth, being the first level above the starting
    // one. statValueText uses it in preview mode and ignores it otherwise.
    setRow(rowName, String("TID_STAT_UPGRADES"), statValueText(added, upgradeStepValue(form, cardIndex, 0, 2), preview, 0));
}

// Rewrites the rows from the data and can be called repeatedly: each optional row is hidden before
// the code decides whether to fill it.
void CharacterStatsPopup::refresh() {
    spare_.reset();
    // Running count-ups belong to the previous fill and would write old numbers over the new ones,
    // so they go first; cardValueText queues new ones during this pass.
    countUps_.clear();
    if (getClip() == nullptr) {
        return;
    }
    // 1. The source rows: the parent form's rows for the attack sections with formVariant 1.
    const CharacterData* form = character;
    // A character without a linked one stays its own source, so formVariant 1 has no effect on the
    // form in that case.
    if (formVariant == 1 && character != nullptr && character->getLinkedCharacter() != nullptr) {
        form = character->getLinkedCharacter();
    }
    const Table23Data* card1 = findTable23Row(form, 1);
    // A character of kind 13 keeps its own first card if it has one, while its other cards and its
    // attacks still come from the form chosen above.
    if (formVariant == 1 && character != nullptr && character->getKind() == 13 && findTable23Row(character, 1) != nullptr) {
        card1 = findTable23Row(character, 1);
    }
    const Table23Data* card2 = findTable23Row(form, 2);
    const Table23Data* card3 = findTable23Row(form, 3);
    const Table20Data* attack = mainAttackOf(form);
    // 2. The super row, or for kind 11 the sub-row that superVariant 2..5 selects.
    const Table20Data* super = superOf(form);
    if (character != nullptr && character->getKind() == 11 && superVariant >= 2 && superVariant <= 5) {
        const Table20Data* sub = super;
        // Variant n follows the first link n - 1 times: variant 2 takes one step and variant 5
        // takes four.
        for (int i = 1; i < superVariant && sub != nullptr; ++i) {
            sub = sub->getTable20Row1();
        }
        // If the chain ends early, sub is null and the character's normal super stays in use.
        if (sub != nullptr) {
            super = sub;
        }
    }
    // 3. Header.
    setRow(cs::kTitleRow, card1 != nullptr ? card1->getTextKey() : String(), cardValueText(card1, 1, 0, 0, cs::kTitleRow));
    // Held in 64 bits so that the bonus added below cannot overflow before the clamp.
    int64_t primary = form != nullptr ? form->getHitpoints() : 0;
    if (formVariant == 1 && character != nullptr && character->getKind() == 13) {
        // The linked form's hitpoints are raised by stat 2 of its card 3 at the player's state,
        // for kind 13 only.
        primary += cardStatValue(player_, form, 3, 2);
    }
    setRow(cs::kPrimaryRow, String("TID_STAT_HITPOINTS"), String::valueOf(statsClamp(primary)));
    // 4. Main attack section.
    setText(cs::kAttackHeading, statsText("TID_STAT_ATTACK_HEADING", "Attack"));
    setText(cs::kAttackTitle, statsLabel(card2 != nullptr ? card2->getTextKey() : String()));
    setText(cs::kAttackText, attackDescription(card2, attack));
    // 5. Its stat rows.
    hideRow(cs::kAttackRows[0]);
    hideRow(cs::kAttackRows[1]);
    int usedAttack = 0;
    fillAttackRows(card2, attack, cs::kAttackRows, 2, usedAttack);
    // 6. Two further values of the attack.
    hideRow(cs::kAttackValueRows[0]);
    hideRow(cs::kAttackValueRows[1]);
    if (attack != nullptr) {
        // Thousandths become whole units with a fraction: 1600 is shown from 1.6. The cast to
        // float comes before the division so that the fraction is kept.
        setRow(cs::kAttackValueRows[0], String("TID_STAT_RELOAD"),
               formatStatValue(1, static_cast<float>(attack->getInt15()) / 1000.0f));
        // The stored range is divided by 3, so 27 is formatted as 9.
        setRow(cs::kAttackValueRows[1], String("TID_STAT_RANGE"),
               formatStatValue(2, static_cast<float>(attack->getInt16()) / 3.0f));
    }
    // 7. The optional projectile row.
    hideRow(cs::kAttackExtraRow);
    const ProjectileData* projectile = attack != nullptr ? attack->getProjectile() : nullptr;
    // There is one row for four possible contents, so the first match wins: the first percentage,
    // the second percentage, the pieces of kind code 3, and last the card's second stat for a form
    // of kind 10. The last one also serves attacks without a projectile.
    if (projectile != nullptr && projectile->getPercent1() > 0) {
        setRow(cs::kAttackExtraRow, String("TID_STAT_PERCENT_ROW"), formatPercentValue(projectile->getPercent1()));
    } else if (projectile != nullptr && projectile->getPercent2() >= 1) {
        setRow(cs::kAttackExtraRow, String("TID_STAT_PERCENT_ROW_B"), formatPercentValue(projectile->getPercent2()));
    } else if (projectile != nullptr && projectile->getKindCode() == 3) {
        setRow(cs::kAttackExtraRow, String("TID_STAT_PIECES"),
               statsText("TID_STAT_PIECES_VALUE", "<COUNT> pieces")
                   .replace(String("<COUNT>"), String::valueOf(projectile->getInt5())));
    } else if (form != nullptr && form->getKind() == 10) {
        setRow(cs::kAttackExtraRow, card2 != nullptr ? card2->getText2() : String(),
               cardValueText(card2, 2, 0, 0, cs::kAttackExtraRow));
    }
    // What the upgrades add to the main attack.
    fillUpgradeRow(cs::kAttackUpgradeRow, form, 2);
    // 8. The duration row of kind 3.
    hideRow(cs::kDurationRow);
    if (form != nullptr && form->getKind() == 3) {
        setRow(cs::kDurationRow, String("TID_STAT_DURATION"), formatTicks(form->getInt5Ticks(), false, true));
    }
    // 9. Super section.
    setText(cs::kSuperHeading, statsText("TID_STAT_SUPER_HEADING", "Super"));
    // For kind 11 the title comes from the super row picked by superVariant, so it changes with
    // the variant; other kinds take it from card 3.
    const bool kind11 = form != nullptr && form->getKind() == 11;
    setText(cs::kSuperTitle, statsLabel(kind11 && super != nullptr ? super->getTextKey()
                                        : card3 != nullptr         ? card3->getTextKey()
                                                                   : String()));
    setText(cs::kSuperText, attackDescription(card3, super));
    // Frame 3 is chosen for a super of kind 15 or for a card with its flag set, and frame 2 for
    // the rest, including a character without a super or a card.
    setState(getClip(), cs::kSuperState,
             super != nullptr && super->kind == 15 ? 3 : card3 != nullptr && card3->getFlag1() ? 3 : 2);
    fillUpgradeRow(cs::kSuperUpgradeRow, form, 3);
    // 10. The six super rows.
    for (const char* row : cs::kSuperRows) {
        hideRow(row);
    }
    // Counts the super rows filled so far. The helpers below receive it by reference and continue
    // where the previous one stopped.
    int used = 0;
    const String secondName = card3 != nullptr ? card3->getText2() : String();
    // The card's second text selects the layout. Without it the super is listed like an attack;
    // with it the rows describe the card's second stat and the character linked to the super.
    if (secondName.isEmpty()) {
        if (kind11) {
            // The super's own number goes in as the extra value: if positive it replaces the
            // card's base and growth and rises by a twentieth per level, otherwise the card's stat
            // is used.
            setRow(cs::kSuperRows[used], String(super != nullptr && super->kind == 15 ? "TID_STAT_SUPER_B" : "TID_STAT_SUPER"),
                   cardValueText(card3, 1, super != nullptr ? super->getInt1() : 0,
                                 super != nullptr ? super->getInt16() : 0, cs::kSuperRows[used]));
            ++used;
        } else if (super != nullptr && super->getFlag12()) {
            // a super without a stat row of its own
        } else {
            fillAttackRows(card3, super, cs::kSuperRows, cs::kSuperRowCount, used);
        }
        fillFurtherSuperRows(super, used);
    } else {
        setRow(cs::kSuperRows[used], secondName, cardValueText(card3, 2, 0, 0, cs::kSuperRows[used]));
        ++used;
        // Not each super links to a character. Without one the hitpoints row is skipped and the
        // further rows follow directly.
        const CharacterData* linked = super != nullptr ? super->getCharacter() : nullptr;
        if (linked != nullptr && linked->getHitpoints() >= 1 && used < cs::kSuperRowCount) {
            setRow(cs::kSuperRows[used++], String("TID_STAT_HITPOINTS"), String::valueOf(linked->getHitpoints()));
        }
        if (linked != nullptr && linked->getKind() == 10) {
            if (used < cs::kSuperRowCount) {
                // card3 needs no null test here, because this branch is reached with a non-empty
                // second text, which can come from no other source than the card.
                setRow(cs::kSuperRows[used], card3->getText1(), cardValueText(card3, 1, 0, 0, cs::kSuperRows[used]));
                ++used;
            }
        } else {
            fillFurtherSuperRows(super, used);
        }
    }
    updateBadge();
}

// Shows at most one badge: the first entry in the table that applies wins, so the order of the
// entries is their priority. A character with a positive getInt45 that is also of kind 11 gets the
// first badge on frame 1 and not the last one.
void CharacterStatsPopup::updateBadge() {
    MovieClip* holder = getClip() != nullptr ? getClip()->findMovieClip(cs::kBadgeHolder) : nullptr;
    if (holder == nullptr) {
        return;
    }
    const CharacterData* c = character;
    // Two of the tests look at the linked character's kind instead of the character's own; without
    // a link they do not apply.
    const CharacterData* cls = c != nullptr ? c->getLinkedCharacter() : nullptr;
    struct Badge {
        bool applies;
        int frame;
        const char* label;
    };
    const Badge badges[] = {
        {c != nullptr && c->getInt45() > 0, 1, "TID_BADGE_FIRST"},
        {c != nullptr && c->getInt49() > 0, 2, "TID_BADGE_SECOND"},
        {cls != nullptr && cls->getKind() == 28, 3, "TID_BADGE_CLASS"},
        {c != nullptr && c->getFlag5(), 0, "TID_BADGE_FLAG"},
        {c != nullptr && c->getInt50() > 0, 1, "TID_BADGE_FIFTH"},
        {cls != nullptr && cls->getKind() == 32, 3, "TID_BADGE_CLASS_B"},
        {c != nullptr && c->getKind() == 11, 2, "TID_BADGE_FORMS"},
    };
    for (const Badge& badge : badges) {
        if (badge.applies) {
            // Keeps the text key and not the localized text, because badgeFrameName hands the key
            // out.
            badgeLabel = String(badge.label);
            setState(holder, cs::kBadgeFrame, badge.frame);
            setField(holder, cs::kLabelField, statsLabel(badgeLabel));
            holder->setVisible(true);
            return;
        }
    }
    // With no match the key is cleared and the holder hidden, which removes a badge left by an
    // earlier refresh.
    badgeLabel = String();
    holder->setVisible(false);
}

void CharacterStatsPopup::update(float dt) {
    Popup::update(dt);
    const bool preview = mode == kUpgradePreview;
    // Runs from the back so that erasing a finished entry does not shift one that is still to be
    // visited.
    for (size_t i = countUps_.size(); i-- > 0;) {
        CountUp& up = countUps_[i];
        // A negative dt counts as zero and the time stops at the full duration, which keeps t
        // between 0 and 1. kCountUpSeconds has to be above zero because the next line divides by
        // it.
        up.time = std::min(cs::kCountUpSeconds, up.time + std::max(0.0f, dt));
        const float t = up.time / cs::kCountUpSeconds;
        // Interpolates linearly: from 1150 to 1200 at half time gives 1150 + 25 = 1175. The
        // difference is taken in 64 bits because two 32-bit values can lie further apart than 32
        // bits hold.
        const auto shown =
            statsClamp(int64_t{up.from} + static_cast<int64_t>(static_cast<double>(int64_t{up.to} - up.from) * t));
        if (TextField* field = rowField(getClip(), up.rowName.c_str(), cs::kValueField)) {
            // The last step writes the target itself, so rounding in the interpolation cannot
            // leave the final number off by one.
            field->setText(statValueText(up.time >= cs::kCountUpSeconds ? up.to : shown, up.growth, preview, up.count));
        }
        if (up.time >= cs::kCountUpSeconds) {
            // The reference up points into the vector and must not be used after this erase.
            countUps_.erase(countUps_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

String CharacterStatsPopup::rowLabel(const char* rowName) const {
    TextField* field = rowField(getClip(), rowName, cs::kLabelField);
    return field != nullptr ? field->getText() : String();
}

// Reads back the text on screen, so during a count-up this is the number currently shown and not
// yet the final one. A missing row gives an empty string.
String CharacterStatsPopup::rowValue(const char* rowName) const {
    TextField* field = rowField(getClip(), rowName, cs::kValueField);
    return field != nullptr ? field->getText() : String();
}

bool CharacterStatsPopup::isRowShown(const char* rowName) const {
    const MovieClip* row = getClip() != nullptr ? getClip()->findMovieClip(rowName) : nullptr;
    return row != nullptr && row->isVisible();
}

// Returns the text key of the visible badge, not a frame number or a localized text, and an empty
// string while the holder is hidden.
String CharacterStatsPopup::badgeFrameName() const {
    const MovieClip* holder = getClip() != nullptr ? getClip()->findMovieClip(cs::kBadgeHolder) : nullptr;
    return holder != nullptr && holder->isVisible() ? badgeLabel : String();
}

// ---- the character popup ----

CharacterPopup::CharacterPopup(const CharacterData* character, const PlayerState* player, bool upgradePreview)
    : Popup(kKind, String(cs::kClipFile), String(cs::kCharacterExport), PanelLook()), character_(character),
      player_(player), upgradePreview_(upgradePreview) {
    setKindValue(kCharacterKind);
    // Its openers show it where it stands: it centres itself across the usable width, and stands at
    // mid-height, around which its clip is drawn.
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    setPositionRounded(width * 0.5f, height * 0.5f);
    setUpFields(getClip());
    MovieClip* clip = getClip();
    if (clip == nullptr) {
        return;
    }
    // The tooltips start hidden because toggleTooltip decides by their visibility; one left
    // visible would be closed by the first tap instead of opened.
    for (const char* name : cs::kCardTooltips) {
        if (MovieClip* tooltip = clip->findMovieClip(name)) {
            tooltip->setVisible(false);
        }
    }
    if (MovieClip* tooltip = clip->findMovieClip(cs::kSuperTooltip)) {
        tooltip->setVisible(false);
    }
    if (DisplayObject* mark = clip->getChildByName(cs::kHighlightMark)) {
        mark->setVisible(character != nullptr && character->isHighlighted());
    }
    const Table23Data* super = card(3);
    // Decided once, when the popup is built, and captured by the button callbacks: a third card
    // with a second text opens the super tooltip, otherwise the ordinary card tooltip.
    const bool superTooltip = super != nullptr && !super->getText2().isEmpty();
    for (int i = 0; i < 3; ++i) {
        const int index = i + 1;
        // The callback reads cardButtons_ at the time of the tap, since the button pointer does
        // not exist until this call has returned. It captures this, so the buttons must not call
        // it after the popup is gone.
        cardButtons_[i] = addButtonWithCallback(cs::kCardButtons[i], [this, index, superTooltip] {
            if (index == 3 && superTooltip) {
                toggleSuperTooltip(cardButtons_[2]);
            } else {
                toggleCardTooltip(cardButtons_[index - 1], index);
            }
        });
    }
    statsButton_ = addButtonWithCallback(cs::kStatsButton, [this] { openStats(); });
    // The clip's close button is the popup's close button: its tap and the back key close the popup.
    closeButton_ = addLabelledButton(Panel::kCloseNames[0], String());
    // The two calls fill different fields: part 0 writes the main attack's name and part 2 the
    // super's. Both write the character's name.
    fillCardTexts(clip, 0, character != nullptr ? character->getTextKey() : String());
    fillCardTexts(clip, 2, character != nullptr ? character->getTextKey() : String());
}

CharacterPopup::~CharacterPopup() = default;

bool CharacterPopup::showsHighlight() const {
    const MovieClip* clip = getClip();
    const DisplayObject* mark = clip != nullptr ? clip->getChildByName(cs::kHighlightMark) : nullptr;
    return mark != nullptr && mark->isVisible();
}

// Falls back to the popup itself when it has no child of that name, so the caller gets a target in
// either case.
DisplayObject* CharacterPopup::flyingTarget() {
    DisplayObject* target = getChildByName(kFlyingTargetName);
    return target != nullptr ? target : this;
}

DisplayObject* CharacterPopup::hintTarget(int which) const {
    return which >= 0 && which < 3 ? getChildByName(kHintTargets[which]) : nullptr;
}

// Accepts the item cards 0 and 1. Another index, a missing clip or a missing card gives null,
// which callers have to expect.
DisplayObject* CharacterPopup::itemCardHintField(int card) const {
    if (card < 0 || card > 1 || getClip() == nullptr) {
        return nullptr;
    }
    MovieClip* itemCard = getClip()->findMovieClip(kItemCards[card]);
    return itemCard != nullptr ? itemCard->findTextField(kItemCardHintField) : nullptr;
}

std::unique_ptr<CharacterPopup> CharacterPopup::create(const CharacterData* character, const PlayerState* player,
                                                       bool upgradePreview, const HomeModelItem* entry,
                                                       int32_t originTag) {
    if (character == nullptr) {
        return nullptr;
    }
    registerCharacterStatsParts();
    std::unique_ptr<CharacterPopup> popup(new CharacterPopup(character, player, upgradePreview));
    // The entry and the tag are set after construction, so the constructor cannot rely on them.
    popup->entry_ = entry;
    popup->originTag_ = originTag;
    return popup;
}

const Table23Data* CharacterPopup::card(int cardIndex) const { return findTable23Row(character_, cardIndex); }

Button* CharacterPopup::cardButton(int cardIndex) const {
    return cardIndex >= 1 && cardIndex <= 3 ? cardButtons_[cardIndex - 1] : nullptr;
}

// Cards 1 to 3 have their own tooltips, and each other index means the super tooltip; the callers
// here use 0 for it.
MovieClip* CharacterPopup::tooltipOf(int cardIndex) const {
    if (getClip() == nullptr) {
        return nullptr;
    }
    return cardIndex >= 1 && cardIndex <= 3 ? getClip()->findMovieClip(cs::kCardTooltips[cardIndex - 1])
                                            : getClip()->findMovieClip(cs::kSuperTooltip);
}

// Opens one tooltip and closes the others, both those of the popup manager and the popup's own.
// The tooltip must not be null, which toggleTooltip checks before calling.
void CharacterPopup::showTooltip(MovieClip* tooltip, Button* button) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->closeTooltipAndHint();
    }
    // The range 0 to 3 takes in the super tooltip at 0 as well as the three card tooltips.
    for (int i = 0; i <= 3; ++i) {
        if (MovieClip* other = tooltipOf(i); other != nullptr && other != tooltip) {
            other->setVisible(false);
        }
    }
    tooltip->setVisible(true);
    tooltip->play();
    if (button != nullptr && getClip() != nullptr) {
        // The bounds are taken in the clip's coordinates because the tooltip is placed in that
        // clip. It goes to the middle of the button's top edge: a left of -40 and a right of 40
        // give x = 0. Without a button it stays where it is.
        const QuadRect bounds = button->getBoundsIn(getClip());
        tooltip->setPosition((bounds.left + bounds.right) * 0.5f, bounds.top);
    }
}

// Returns the tooltip when it has just been opened, and null when it was closed or does not exist,
// so callers know whether there is anything to fill.
MovieClip* CharacterPopup::toggleTooltip(int index, Button* button) {
    MovieClip* tooltip = tooltipOf(index);
    if (tooltip == nullptr) {
        return nullptr;
    }
    if (tooltip->isVisible()) {
        tooltip->setVisible(false);
        return nullptr;
    }
    showTooltip(tooltip, button);
    return tooltip;
}

void CharacterPopup::toggleCardTooltip(Button* button, int cardIndex) {
    if (cardIndex < 1 || cardIndex > 3) {
        return;
    }
    MovieClip* tooltip = toggleTooltip(cardIndex, button);
    if (tooltip == nullptr) {
        return;
    }
    const Table23Data* c = card(cardIndex);
    if (c == nullptr) {
        // The tooltip opens empty: the developers' line names the character and the tooltip.
        const String tooltipName(cs::kCardTooltips[cardIndex - 1]);
        // The pair holds the address of tooltipName, so that string has to stay alive until
        // describeRowPair has run.
        const auto missing = makePair(static_cast<const GameData*>(character_), &tooltipName);
        debugLog(String("character popup: no card entry ") + describeRowPair(missing.first, missing.second));
    }
    setField(tooltip, cs::kTooltipTitle, statsLabel(c != nullptr ? c->getTextKey() : String()));
    setModeLabel(c, tooltip->findTextField(cs::kTooltipModeLabel));
    String text = statsLabel(c != nullptr ? rowDescriptionKey(c->getTextKey()) : String());
    // Card 2 describes the main attack and card 3 the super. Card 1 has no attack, so its text
    // gets no timings.
    const Table20Data* attack = cardIndex == 2 ? mainAttackOf(character_) : cardIndex == 3 ? superOf(character_) : nullptr;
    if (attack != nullptr && attack->getInt3() > 0) {
        text = text + " " + formatStatValue(1, static_cast<float>(attack->getInt3()) / 1000.0f);
        if (attack->kind == 7) {
            text = text + " " + formatStatValue(1, static_cast<float>(attack->getInt4()) / 1000.0f);
        }
    }
    const ProjectileData* projectile = attack != nullptr ? attack->getProjectile() : nullptr;
    // For a projectile of kind code 1 a further number is appended after the attack's own timings:
    // 2000 is formatted as 2.
    if (projectile != nullptr && projectile->getKindCode() == 1 && projectile->getInt5() > 0) {
        text = text + " " + formatStatValue(1, static_cast<float>(projectile->getInt5()) / 1000.0f);
    }
    setField(tooltip, cs::kTooltipText, text);
    if (cardIndex == 3) {
        setState(tooltip, cs::kTooltipState, c != nullptr && c->getFlag1() ? 3 : 2);
    }
    // The first row shows stat 1 and the second stat 0, the reverse of the row order.
    fillStatRow(tooltip, cs::kTooltipRows[0], cardIndex, 1);
    fillStatRow(tooltip, cs::kTooltipRows[1], cardIndex, 0);
}

// Fills the separate tooltip for a third card with a second text. Both stat rows read card 3, and
// unlike the card tooltip the description is shown without timings.
void CharacterPopup::toggleSuperTooltip(Button* button) {
    MovieClip* tooltip = toggleTooltip(0, button);
    if (tooltip == nullptr) {
        return;
    }
    const Table23Data* c = card(3);
    setField(tooltip, cs::kTooltipTitle, statsLabel(c != nullptr ? c->getTextKey() : String()));
    setModeLabel(c, tooltip->findTextField(cs::kTooltipModeLabel));
    setField(tooltip, cs::kTooltipText, statsLabel(c != nullptr ? rowDescriptionKey(c->getTextKey()) : String()));
    setState(tooltip, cs::kTooltipStates[0], 1);
    setState(tooltip, cs::kTooltipStates[1], c != nullptr && c->getFlag1() ? 3 : 2);
    fillStatRow(tooltip, cs::kTooltipRows[0], 3, 1);
    fillStatRow(tooltip, cs::kTooltipRows[1], 3, 0);
}

// Leaves the calculation to cardTooltipRow and copies its result into the row: first whether the
// row appears at all, then the texts and the visibility of the two parts.
void CharacterPopup::fillStatRow(MovieClip* tooltip, const char* rowName, int cardIndex, int stat) {
    MovieClip* row = tooltip != nullptr ? tooltip->findMovieClip(rowName) : nullptr;
    if (row == nullptr) {
        return;
    }
    const int32_t level = player_ != nullptr && character_ != nullptr ? std::max(1, player_->getLevel(character_)) : 1;
    // A card opened without the player's state (the home's own cards) shows the stat at the home's level.
    const int32_t homeGrowth = player_ == nullptr ? cardStatAtHomeLevel(character_, cardIndex, stat) : 0;
    const CardStatRow shown =
        cardTooltipRow(card(cardIndex), stat, level, upgradePreview_, player_ == nullptr ? &homeGrowth : nullptr);
    row->setVisible(shown.visible);
    if (!shown.visible) {
        return;
    }
    setField(row, cs::kLabelField, statsLabel(shown.label));
    setField(row, cs::kValueField, shown.value);
    if (DisplayObject* plain = row->getChildByName(cs::kPlainPart)) {
        plain->setVisible(shown.showValue);
    }
    if (DisplayObject* growth = row->getChildByName(cs::kGrowthPart)) {
        growth->setVisible(shown.showGrowth);
    }
    // Restarts the row's own timeline each time the tooltip is filled, in step with the tooltip
    // that showTooltip has started.
    row->play();
}

// Writes the character's name on each call and then, depending on which, the name of card 2 or
// card 3; other values of which write the character's name alone. The third child ends up hidden
// in each case.
void CharacterPopup::fillCardTexts(MovieClip* clip, int which, const String& nameKey) {
    if (clip == nullptr) {
        return;
    }
    setField(clip, cs::kNameField, statsLabel(nameKey));
    if (which == 0) {
        const Table23Data* c = card(2);
        setField(clip, cs::kAttackNameField, statsLabel(c != nullptr ? c->getTextKey() : String()));
    } else if (which == 2) {
        const Table23Data* c = card(3);
        setField(clip, cs::kSuperNameField, statsLabel(c != nullptr ? c->getTextKey() : String()));
        setState(clip, cs::kSuperNameState, 0);
    }
    if (DisplayObject* third = clip->getChildByName(cs::kThirdChild)) {
        third->setVisible(false);
    }
}

// Hands the preview setting on as the mode of the statistics popup. The result is false if there
// is no popup manager, no character, or showPopup refuses.
bool CharacterPopup::openStats() {
    PopupManager* popups = PopupManager::findInstance();
    auto stats = CharacterStatsPopup::create(upgradePreview_ ? CharacterStatsPopup::kUpgradePreview : 0, character_,
                                             player_);
    // The tests run from left to right, so the popup is moved away only once both the manager and
    // the popup are known to exist; otherwise it is destroyed on return.
    return popups != nullptr && stats != nullptr && popups->showPopup(std::move(stats), true);
}

bool showCharacterPopup(const GameData* character, const PlayerState* player) {
    PopupManager* popups = PopupManager::findInstance();
    // The cast gives null for a row that is not a character, and create answers null with null, so
    // such a row ends in the false below without a check of its own.
    auto popup = CharacterPopup::create(dynamic_cast<const CharacterData*>(character), player);
    if (popups == nullptr || popup == nullptr) {
        return false;
    }
    // The shared popup parts are registered before the popup is shown, and not at all when there
    // is nothing to show.
    registerPopupParts();
    return popups->showPopup(std::move(popup), true);
}

// Passes the function above as the opener for character cards, so its signature has to stay the
// one that setCharacterCardOpener accepts.
void installCharacterCardPopups() { setCharacterCardOpener(showCharacterPopup); }

} // namespace ql
