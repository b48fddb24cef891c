#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "screens/RankingRowView.h"
#include "core/LongId.h"
#include "core/String.h"
#include "ui/DisplayObject.h"

// The ranking list panel: a ranking list message (24403: list kind, entries of id, score, optional name,
// optional group details, the local player's score and rank) turned into rows stacked top to bottom in a
// scrolling area, the local player's (or, in group lists of kind 2, the local group's) row marked, and one
// more row for it placed at the panel's marker below the list.
//
// A row keeps what its clip's children show: the rank, the score, the name or group details, and the
// background frame (0 for the local player's row, else 1 and 2 alternating from the first row). Pressing a
// player row opens the player view, which sends 14302 with the row's id. When the main clip file is loaded
// each row is also shown: a RankingRowView over the ranking-row export, placed in the panel's scrolling
// content where its record says.
//
// Main thread only. The client keeps one panel (rankingPanel()), rebuilt by each 24403.

namespace ql {

class FieldRecord;
class GameData;

// What the panel needs of the local player and the player model.
struct RankingContext {
    LongId playerId;
    String playerName;
    LongId groupId;          // zero without a group
    String groupName;        // empty when unknown
    int32_t groupMembers = 0;
    int32_t groupValue = 0;  // the local group's own value (a group score below 1 is replaced by it)
    // The player model's value for a data row (the panel's row, or null for the model's default value).
    std::function<int32_t(const GameData* row)> modelValue;
    bool ownRowVisible = true; // outside group lists, the player state's flag for the extra row
};

struct RankingRow {
    LongId id;
    int32_t listKind = 0;
    bool group = false;
    bool own = false;          // the local player's (group's) entry
    bool extra = false;        // the row at the marker
    bool visible = true;
    int32_t index = 0;         // 0-based place in the list (rank - 1)
    int32_t backgroundFrame = 1;
    int64_t score = 0;
    int64_t shownScore = 0;    // what the score text shows (kind 3: in units of 100,000)
    String rankText;
    String scoreText;
    bool dedicatedScore = false; // kinds 4 and 5 show the score in a child of its own
    String nameText;
    String detailText;         // groups: the member count out of the maximum
    String label;              // groups: the label beside the details
    const GameData* badgeRow = nullptr; // the badge widget's row (player name icon, group badge)
    // The rank icon's table-58 ordinal (kNoIcon: none, as for groups and names without a record): kinds 4
    // and 5 rank by it, so there it is the score (and the icon shows the rank's name in place of the score
    // text); elsewhere the name's own rank value.
    static constexpr int32_t kNoIcon = -1;
    int32_t iconId = kNoIcon;
    float x = 0.0f;
    float y = 0.0f;
};

class RankingPanel {
public:
    static constexpr float kFirstRowTop = 5.0f;
    static constexpr float kRowHeight = 48.5f;  // the row clip's height (rounded up for the spacing)
    static constexpr float kRowWidth = 420.0f;
    static constexpr float kWidth = 460.0f;
    static constexpr float kMarkerY = 520.0f;   // the marker child for the local player's extra row
    static constexpr int32_t kGroupListKind = 2;
    static constexpr int32_t kMaxGroupMembers = 100;
    static constexpr int32_t kScaledScoreKind = 3;
    static constexpr int32_t kScoreScale = 100'000;

    // Rebuilds the rows from a 24403's fields.
    void build(FieldRecord& message, const RankingContext& context);
    void clear();

    const std::vector<RankingRow>& rows() const { return rows_; }
    // The row at the marker (null before a build).
    const RankingRow* ownRow() const;
    float contentHeight() const { return contentHeight_; }
    // 0 for a list with a title (the title stays in view), else the own row's place scrolled into view.
    float scrollPosition() const { return scrollPosition_; }
    int32_t listKind() const { return listKind_; }
    const String& title() const { return title_; }
    int32_t revision() const { return revision_; }

    // Presses row i (its view when it has one): a player row opens the player view of its id (14302);
    // false for a group row, a row without an id or when nothing could be sent.
    bool press(size_t i);

    // The shown rows, one per record in the same order (empty when the main clip file is not loaded), and
    // the scrolling content that holds them.
    const std::vector<std::unique_ptr<RankingRowView>>& rowViews() const { return views_; }
    Sprite& content() { return content_; }

private:
    RankingRow makeRow(FieldRecord& entry, int32_t index, bool own, const RankingContext& context) const;

    void buildViews();

    std::vector<RankingRow> rows_;
    Sprite content_;
    std::vector<std::unique_ptr<RankingRowView>> views_; // after the content: they leave it first
    const GameData* dataRow_ = nullptr;
    int32_t listKind_ = 0;
    String title_;
    float contentHeight_ = 0.0f;
    float scrollPosition_ = 0.0f;
    int32_t revision_ = 0;
};

RankingPanel& rankingPanel();
// The context of the running home (its player, group and model); empty values without one.
RankingContext localRankingContext();
// Asks for a ranking list (14403: not the alternate list, the kind, no row, the value); false when it
// could not be sent. The answer (24403) rebuilds rankingPanel(). Without a connected server the panel is
// built from the sample list (fillLocalRankingList, 100 entries) at once.
bool requestRankingList(int32_t kind, int32_t value = 0);
// Fills a ranking list (the fields of a 24403) with sample entries, as the game shows without a server:
// 30 entries when shortList, else 100; entry i (from 1) has the id (1, i), the score 1,000 - i (list kinds
// 4 and 5: modulo the row count of data table 58 plus 5), the rank i and a name; the local player's score
// is 10, its rank 99 and the list's id 10,230.
void fillLocalRankingList(FieldRecord& fields, int32_t kind, bool shortList);
// Opens the player view of id: sends 14302 with it; false when it could not be sent.
bool openPlayerView(const LongId& id);

} // namespace ql
