#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/LongId.h"
#include "ui/Button.h"

// One row of the ranking panel as the player sees it: a button over an instance of the ranking-row export
// of the main clip file, filled from the panel's RankingRow record. Its children show the background
// frame, the rank, the name, the score (through the grouped number format, its text kept centred), the
// members and their label in group lists, the rank icon (table 58 by the entry's icon id) and the badge
// of the entry's row. A row that carries a link (a player row with an id) answers a press on the row, and
// one on its "link" child, by opening the player view of its id; a row without one ignores both.
//
// Main thread only. The panel owns its row views; a view owns its clip (the button's target) and its badge,
// which goes first when the view is destroyed.

namespace ql {

class ClipSlot;
class GameData;
class MovieClip;
class ScalableWidget;
class TextField;
struct RankingRow;

namespace ranking_row {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kExport[] = "ranking_row";
inline constexpr const char kBackground[] = "background";
inline constexpr const char kRankText[] = "rank_text";
inline constexpr const char kCrown[] = "crown"; // not shown in ranking lists
inline constexpr const char kNameText[] = "name_text";
inline constexpr const char kLink[] = "link";
inline constexpr const char kScoreText[] = "score_text";
inline constexpr const char kMembersText[] = "members_text";
inline constexpr const char kMembersLabel[] = "members_label";
inline constexpr const char kRankIcon[] = "rank_icon";
inline constexpr const char kBadgeSlot[] = "badge_slot";
inline constexpr int kBadgeFit = 4; // fitted inside the placeholder
} // namespace ranking_row

class RankingRowView : public GameButton {
public:
    // What a link press does with the row's id (the panel opens the player view); false when nothing went.
    using LinkAction = std::function<bool(const LongId&)>;

    // A row over a new instance of the export; null when the clip file has no such export (reported).
    static std::unique_ptr<RankingRowView> create();
    explicit RankingRowView(std::unique_ptr<MovieClip> clip);
    ~RankingRowView() override;

    // Shows the record; `link` replaces the previous link action (kept only when the row carries a link).
    void refresh(const RankingRow& row, LinkAction link);

    const LongId& id() const { return id_; }
    // Whether the row shows the record of the id (a null id is none).
    virtual bool hasId(const LongId* id) const;
    int32_t listKind() const { return listKind_; }
    bool carriesLink() const { return static_cast<bool>(link_); }
    // Whether the last press reached the link action and it sent something.
    bool lastLinkSent() const { return lastLinkSent_; }
    MovieClip* rowClip() const;
    GameButton* linkButton() const { return linkButton_; }
    ClipSlot* badge() const { return badge_.get(); }
    // The text the named field of the row clip shows (empty without the field).
    String shownText(const char* field) const;
    // Whether the named child of the row clip is shown (false without the child).
    bool childShown(const char* child) const;

protected:
    // The button's own press handling, then the link.
    void notifyListener() override;

private:
    void runLink();
    void showBadge(const GameData* row);

    ScalableWidget* widget_ = nullptr; // the button's target
    GameButton* linkButton_ = nullptr; // held by the row clip in the place of its "link" child
    std::unique_ptr<ClipSlot> badge_;
    LongId id_;
    int32_t listKind_ = 0;
    LinkAction link_;
    bool lastLinkSent_ = false;
};

} // namespace ql
