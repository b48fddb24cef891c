#pragma once

#include <cstdint>
#include <memory>

#include "core/LongId.h"
#include "core/String.h"
#include "ui/ClipWidget.h"

// The two player rows of the server player lists and the player card both place at their card place.
//
// The player card: a small widget from its export of the popup clip file, a button over its face whose
// presses go to the card's listener (the row that holds it), the player's name and score. It is filled from
// a player card record, the few fields a card shows, made from a player profile record or a player summary.
//
// The player rank row: a row from its export with the card at the card place (the place hidden), its
// action button and the rank text (the first-rank key for rank 1, the rank key with the rank for every
// other rank). The player summary row: a row from the second export with the card, two labelled buttons and
// the summary text (the first pattern with the first number, whose placeholder holds the second pattern
// with the second number). The rows only build here; what their buttons do is the lists' part. Main thread
// only.

namespace ql {

class GameButton;
class IButtonListener;
class Panel;
class PlayerInfo;
struct PlayerSummary;

namespace player_card {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "player_card";
inline constexpr const char kButton[] = "card_btn";
inline constexpr const char kNameField[] = "name_text";
inline constexpr const char kScoreField[] = "score_text";
} // namespace player_card

namespace player_rows {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kRankExport[] = "player_rank_row";
inline constexpr const char kSummaryExport[] = "player_summary_row";
inline constexpr const char kCardPlace[] = "card_place";
inline constexpr const char kRankField[] = "rank_text";
inline constexpr const char kFirstRankKey[] = "TID_PLAYER_RANK_FIRST";
inline constexpr const char kRankKey[] = "TID_PLAYER_RANK";
inline constexpr const char kRankToken[] = "<RANK>";
inline constexpr const char kActionButton[] = "action_btn";
inline constexpr const char kActionKey[] = "TID_PLAYER_RANK_ACTION";
inline constexpr const char kSummaryField[] = "summary_text";
inline constexpr const char kSummaryFirstKey[] = "TID_PLAYER_SUMMARY_FIRST";
inline constexpr const char kSummarySecondKey[] = "TID_PLAYER_SUMMARY_SECOND";
// The number's place in either pattern, and the second pattern's place in the first.
inline constexpr const char kNumberToken[] = "<N>";
inline constexpr const char kRestToken[] = "<REST>";
inline constexpr const char kFirstButton[] = "first_btn";
inline constexpr const char kFirstKey[] = "TID_PLAYER_SUMMARY_VIEW";
inline constexpr const char kSecondButton[] = "second_btn";
inline constexpr const char kSecondKey[] = "TID_PLAYER_SUMMARY_INVITE";
} // namespace player_rows

// What a player card shows of a player.
struct PlayerCardRecord {
    LongId id;
    String name;
    int32_t score = 0;

    // The profile record's id (none: zero), the name of its row references and its first value.
    static PlayerCardRecord of(const PlayerInfo& info);
    // The summary's id (none: zero), the name of its text source and its score.
    static PlayerCardRecord of(const PlayerSummary& summary);
};

class PlayerCard final : public ScalableWidget {
public:
    explicit PlayerCard(IButtonListener* listener);
    ~PlayerCard() override;

    void fill(const PlayerCardRecord& record);
    const PlayerCardRecord& record() const { return record_; }
    GameButton* button() const { return button_; }

private:
    PlayerCardRecord record_;
    GameButton* button_ = nullptr;
};

// A rank row's entry: the player's rank and profile record (null: an empty record).
struct PlayerRankEntry {
    int32_t rank = 0;
    const PlayerInfo* player = nullptr;
};

class PlayerRankRow final : public ScalableWidget {
public:
    PlayerRankRow(Panel* owner, const PlayerRankEntry& entry);
    ~PlayerRankRow() override;

    Panel* owner() const { return owner_; }
    int32_t rank() const { return rank_; }
    const LongId& player() const { return player_; }
    PlayerCard* card() const { return card_.get(); }
    GameButton* actionButton() const { return action_; }

private:
    Panel* owner_ = nullptr;
    int32_t rank_ = 0;
    LongId player_;
    std::unique_ptr<PlayerCard> card_;
    GameButton* action_ = nullptr;
};

class PlayerSummaryRow final : public ScalableWidget {
public:
    // The summary's two numbers are its first two counters.
    explicit PlayerSummaryRow(const PlayerSummary& summary);
    ~PlayerSummaryRow() override;

    const LongId& player() const { return player_; }
    PlayerCard* card() const { return card_.get(); }
    GameButton* firstButton() const { return first_; }
    GameButton* secondButton() const { return second_; }

private:
    LongId player_;
    GameButton* first_ = nullptr;
    GameButton* second_ = nullptr;
    std::unique_ptr<PlayerCard> card_;
};

} // namespace ql
