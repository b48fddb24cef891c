#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Popup.h"

// The character popup (kind 27) and the character stats popup (kind 70) the home opens between battles.
//
// The character popup shows the character's name, the titles of its main attack and super, three info
// buttons (card 1 the character, card 2 the main attack, card 3 the super) whose tooltips show each card's
// two stats at the player's level, and a stats button that opens the stats popup. The stats popup fills
// named rows (a label and a value each) from the character's cards and attack rows.
//
// Columns read (the data tables name no roles, so these are this client's choice): the main attack is the
// character's Table20Row1, the super its Table20Row2; an attack's kind is its `kind`, its timing Int3 (ms),
// its second timing Int4, its count the shot count Int1 the battle fires, its second count the named
// column Waves (Table20Data::getWaves), its two further values Int15 and Int16
// (Int16 is also the extra value of a kind-11 super; a super with Flag12 has no stat row of its own;
// a super's linked rows are its Table20Row1 and Table20Row2, a follow-up row of kind 13 shows its Int8);
// the character's primary value is its hit points, its duration Int5 (ticks), its badge columns Int45,
// Int49 and Int50 and its badge flag Flag5; its class row is its linked character.
//
// Clips are made in code (registered under kClipFile); a named row or child the clip lacks is skipped,
// missing cards give empty texts and values. Main thread only.

namespace ql {

class CharacterData;
class GameData;
class HomeModelItem;
class MovieClip;
class PlayerState;
class Table20Data;
class Table23Data;

namespace character_stats {
inline constexpr const char kClipFile[] = "builtin/character_stats.qc";
inline constexpr const char kStatsExport[] = "character_stats_popup";
inline constexpr const char kCharacterExport[] = "character_popup";
inline constexpr const char kLabelField[] = "label";
inline constexpr const char kValueField[] = "value";
inline constexpr const char kTitleRow[] = "title_row";
inline constexpr const char kPrimaryRow[] = "primary_row";
inline constexpr const char kAttackHeading[] = "attack_heading";
inline constexpr const char kAttackTitle[] = "attack_title";
inline constexpr const char kAttackText[] = "attack_text";
inline constexpr const char* kAttackRows[2] = {"attack_stat_1", "attack_stat_2"};
inline constexpr const char* kAttackValueRows[2] = {"attack_value_1", "attack_value_2"};
inline constexpr const char kAttackExtraRow[] = "attack_extra";
inline constexpr const char kDurationRow[] = "duration_row";
// What the player's upgrades of the character add to the first value of the main attack's and the super's
// cards (upgradeStepValue at the player's level; in upgrade preview with one step's growth beside it),
// shown while it is above 0 or in upgrade preview.
inline constexpr const char kAttackUpgradeRow[] = "attack_upgrade";
inline constexpr const char kSuperUpgradeRow[] = "super_upgrade";
inline constexpr const char kSuperHeading[] = "super_heading";
inline constexpr const char kSuperTitle[] = "super_title";
inline constexpr const char kSuperText[] = "super_text";
inline constexpr const char kSuperState[] = "super_state";
inline constexpr int kSuperRowCount = 6;
inline constexpr const char* kSuperRows[kSuperRowCount] = {"super_stat_1", "super_stat_2", "super_stat_3",
                                                            "super_stat_4", "super_stat_5", "super_stat_6"};
inline constexpr const char kBadgeHolder[] = "badge_holder";
inline constexpr const char kBadgeFrame[] = "badge_frame";
// The character popup's parts.
inline constexpr const char* kCardButtons[3] = {"card_btn_1", "card_btn_2", "card_btn_3"};
inline constexpr const char kStatsButton[] = "stats_btn";
inline constexpr const char* kCardTooltips[3] = {"card_tooltip_1", "card_tooltip_2", "card_tooltip_3"};
inline constexpr const char kSuperTooltip[] = "super_tooltip";
inline constexpr const char kTooltipTitle[] = "title";
inline constexpr const char kTooltipText[] = "text";
inline constexpr const char kTooltipState[] = "state";
inline constexpr const char* kTooltipStates[2] = {"state_1", "state_2"};
inline constexpr const char* kTooltipRows[2] = {"stat_row_1", "stat_row_2"};
// A tooltip's label of the kind of entry it shows (setModeLabel: the skin label or the character label).
inline constexpr const char kTooltipModeLabel[] = "mode_label";
inline constexpr const char kPlainPart[] = "plain";
inline constexpr const char kGrowthPart[] = "growth";
inline constexpr const char kNameField[] = "name";
inline constexpr const char kAttackNameField[] = "attack_name";
inline constexpr const char kSuperNameField[] = "super_name";
inline constexpr const char kSuperNameState[] = "super_name_state";
inline constexpr const char kThirdChild[] = "third";
// The mark of a highlighted character (shown only for one).
inline constexpr const char kHighlightMark[] = "highlight";
// Frames of a tooltip's and a tooltip row's opening, played once each time it is shown.
inline constexpr uint16_t kOpeningFrames = 6;
// Seconds over which an animated value counts up from the previous level's value.
inline constexpr float kCountUpSeconds = 0.6f;
} // namespace character_stats

// The value a stats row shows for a stat at level L (at least 1): base + (L - 1) x growth, or with an extra
// value x > 0, x + (x / 20) x (L - 1) (integer division); `growthShown` receives the next level's growth
// (growth, or x / 20). 64-bit arithmetic held to the int32 range.
int32_t statLevelValue(int32_t base, int32_t growth, int32_t extra, int32_t level, int32_t* growthShown = nullptr);
// The value text: the number, with " +growth" in upgrade preview, put into the count template when
// count > 1.
String statValueText(int32_t value, int32_t growth, bool upgradePreview, int32_t count);

class CharacterStatsPopup : public Popup {
public:
    static constexpr int kKind = 70;
    static constexpr int kUpgradePreview = 1;

    // Registers the clip file, makes the popup and fills it (refresh). Null without a character.
    static std::unique_ptr<CharacterStatsPopup> create(int mode, const CharacterData* character,
                                                       const PlayerState* player);
    ~CharacterStatsPopup() override;

    void refresh() override;
    // The named row's label (a localized key; an empty key leaves the label empty) and value; nothing when
    // the clip has no such row. Shows the row.
    void setRow(const char* rowName, const String& labelKey, const String& valueText);
    void updateBadge();
    void update(float dt) override;

    int mode = 0;
    const CharacterData* character = nullptr;
    int formVariant = 0;
    int superVariant = 0;
    bool animateValues = false;
    String badgeLabel;

    // The row's shown label and value (empty when absent or hidden) and whether it is shown.
    String rowLabel(const char* rowName) const;
    String rowValue(const char* rowName) const;
    bool isRowShown(const char* rowName) const;
    // The badge frame shown (empty when hidden).
    String badgeFrameName() const;

private:
    CharacterStatsPopup(int mode, const CharacterData* character, const PlayerState* player);
    void hideRow(const char* rowName);
    void setText(const char* childName, const String& text);
    String cardValueText(const Table23Data* card, int32_t stat, int32_t count, int32_t extra, const char* rowName);
    int32_t level() const;
    void fillAttackRows(const Table23Data* card, const Table20Data* attack, const char* const* rowNames, int rowCount,
                        int& used);
    void fillFurtherSuperRows(const Table20Data* super, int& used);
    void fillUpgradeRow(const char* rowName, const CharacterData* form, int32_t cardIndex);

    struct CountUp {
        String rowName;
        int32_t from = 0;
        int32_t to = 0;
        int32_t growth = 0;
        int32_t count = 0;
        float time = 0.0f;
    };
    const PlayerState* player_ = nullptr;
    std::unique_ptr<MovieClip> spare_;
    std::vector<CountUp> countUps_;
};

class CharacterPopup : public Popup {
public:
    static constexpr int kKind = 27;

    // Registers the clip file and makes the popup for the character; its buttons open the card tooltips
    // and the stats popup. Null without a character. An opener may hand in the character's entry in the
    // home (the entry the popup starts on; null: none) and its origin tag (the opener's own position
    // value; 0 by default).
    static std::unique_ptr<CharacterPopup> create(const CharacterData* character, const PlayerState* player,
                                                  bool upgradePreview = false, const HomeModelItem* entry = nullptr,
                                                  int32_t originTag = 0);
    ~CharacterPopup() override;

    void toggleCardTooltip(Button* button, int cardIndex);
    void toggleSuperTooltip(Button* button);
    void fillStatRow(MovieClip* tooltip, const char* rowName, int cardIndex, int stat);
    void fillCardTexts(MovieClip* clip, int which, const String& nameKey);
    // The stats popup, shown on the popup manager (false when it was not shown).
    bool openStats();

    Button* cardButton(int cardIndex) const;
    Button* statsButton() const { return statsButton_; }
    MovieClip* tooltipOf(int cardIndex) const;
    // The character is highlighted (CharacterData::isHighlighted): its mark shows.
    bool showsHighlight() const;
    // The flights that land on the popup (the character's items) land on its target child
    // (kFlyingTargetName), else on the popup.
    static constexpr const char kFlyingTargetName[] = "flying_target";
    DisplayObject* flyingTarget() override;

    // The home's hint pointer over the popup (screens/home/CharacterPopupHint.h): the hint flag asks it to
    // point at the main target; the no-card-hint flag keeps the item cards' hints back. The targets are
    // named children of the clip (null when missing): 0 the main, 1 the second, 2 the third target; each
    // item card (0 the first, 1 the second) has a named text field the pointer points at.
    static constexpr const char* kHintTargets[3] = {"hint_main", "hint_second", "hint_third"};
    static constexpr const char* kItemCards[2] = {"item_card_1", "item_card_2"};
    static constexpr const char kItemCardHintField[] = "hint_field";
    void setHintFlag(bool on) { hintFlag_ = on; }
    bool hintFlag() const { return hintFlag_; }
    void setNoCardHint(bool on) { noCardHint_ = on; }
    bool noCardHint() const { return noCardHint_; }
    DisplayObject* hintTarget(int which) const;
    DisplayObject* itemCardHintField(int card) const;
    const CharacterData* character() const { return character_; }
    const HomeModelItem* entry() const { return entry_; }
    int32_t originTag() const { return originTag_; }

private:
    CharacterPopup(const CharacterData* character, const PlayerState* player, bool upgradePreview);
    const Table23Data* card(int cardIndex) const;
    void showTooltip(MovieClip* tooltip, Button* button);
    // The tooltip at `index` shown by `button`; null when there is none, or when it was open and now hides.
    MovieClip* toggleTooltip(int index, Button* button);

    const CharacterData* character_ = nullptr;
    const PlayerState* player_ = nullptr;
    bool upgradePreview_ = false;
    const HomeModelItem* entry_ = nullptr;
    int32_t originTag_ = 0;
    Button* cardButtons_[3] = {nullptr, nullptr, nullptr};
    Button* statsButton_ = nullptr;
    bool hintFlag_ = false;
    bool noCardHint_ = false;
};

// Shows the character popup of a character row (table 16) on the running popup manager; false without a
// manager or a character, or when it was not shown.
bool showCharacterPopup(const GameData* character, const PlayerState* player);
// Makes a tap on a home screen's character card open the character popup (setCharacterCardOpener).
void installCharacterCardPopups();

} // namespace ql
