/*
 * Shows one ranking row on an exported clip and runs a link action with the row's id when the row
 * or its link button is pressed. refresh copies what it needs from the record, so the view does
 * not depend on the record afterwards and can be refreshed again with another. Both ways of
 * pressing end in runLink, which stores its outcome for lastLinkSent. The badge is an object of
 * its own placed into the clip, so it is removed before it is replaced and before the clip goes.
 */
#include "screens/RankingRowView.h"

#include "screens/RankingPanel.h"
#include "core/Log.h"
#include "core/LongIdLookup.h"
#include "core/StringBuilder.h"
#include "data/GameData.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table28Data.h"
#include "ui/ClipFile.h"
#include "ui/ClipSlot.h"
#include "ui/ClipWidget.h"
#include "ui/MovieClip.h"
#include "ui/RowTextHelpers.h"
#include "ui/TextField.h"

namespace ql {

namespace {

TextField* rankingRowField(MovieClip* clip, const char* name) {
    return clip != nullptr ? clip->findTextField(name) : nullptr;
}

void rankingRowText(MovieClip* clip, const char* name, const String& text) {
    if (TextField* field = rankingRowField(clip, name)) {
        field->setText(text);
    }
}

} // namespace

// Null when the export cannot be made, so the constructor can count on a clip.
std::unique_ptr<RankingRowView> RankingRowView::create() {
    std::unique_ptr<MovieClip> clip = createExportedClip(String(ranking_row::kClipFile), ranking_row::kExport);
    if (clip == nullptr) {
        return nullptr;
    }
    return std::make_unique<RankingRowView>(std::move(clip));
}

RankingRowView::RankingRowView(std::unique_ptr<MovieClip> clip) {
    setName(String(ranking_row::kExport));
    std::unique_ptr<ScalableWidget> widget = ScalableWidget::wrapClip(std::move(clip));
    // The bare pointer is taken before the move, since setup receives the ownership and widget_ is
    // needed afterwards.
    widget_ = widget.get();
    setup(std::move(widget), false);
    // The callback captures this view, so the button must not be pressed after the view is gone.
    linkButton_ = widget_->createCallbackButton(ranking_row::kLink, [this] { runLink(); }, 0);
}

bool RankingRowView::hasId(const LongId* id) const {
    return ownLongIdEquals(id_, id);
}

RankingRowView::~RankingRowView() {
    // The badge leaves the row clip before the clip goes with the button.
    badge_.reset();
}

MovieClip* RankingRowView::rowClip() const {
    return widget_ != nullptr ? widget_->getClip() : nullptr;
}

// The id and the link are set before the clip is checked, so pressing works on them even when
// there is no clip to draw on. Call it after setVisible on the view, which would show again the
// children hidden here.
void RankingRowView::refresh(const RankingRow& row, LinkAction link) {
    id_ = row.id;
    listKind_ = row.listKind;
    const bool linked = !row.group && !row.id.isZero();
    // A group row or a row with a zero id gets an empty action, which also drops the one left from
    // an earlier row.
    link_ = linked ? std::move(link) : LinkAction();
    lastLinkSent_ = false;
    if (linkButton_ != nullptr) {
        linkButton_->setVisible(linked);
        linkButton_->setEnabled(linked);
    }
    MovieClip* clip = rowClip();
    if (clip == nullptr) {
        return;
    }
    if (MovieClip* background = clip->findMovieClip(ranking_row::kBackground)) {
        background->gotoAndStop(row.backgroundFrame);
    }
    rankingRowText(clip, ranking_row::kRankText, row.rankText);
    clip->setChildVisible(ranking_row::kCrown, false);
    rankingRowText(clip, ranking_row::kNameText, row.nameText);
    // The score shows through the grouped number format, except where the rank icon stands for it (kinds 4
    // and 5); its field moves so that the text's centre stays where the designer put it.
    TextField* score = rankingRowField(clip, ranking_row::kScoreText);
    if (score != nullptr) {
        // The text is set even while the field is hidden, so shownText still returns the score for
        // kinds 4 and 5.
        score->setVisible(!row.dedicatedScore);
        TextField::setTextKeepCentre(score, score, formatNumber(static_cast<int>(row.shownScore), languageGroupsDigits()));
    }
    rankingRowText(clip, ranking_row::kMembersText, row.detailText);
    rankingRowText(clip, ranking_row::kMembersLabel, row.label);
    if (MovieClip* icon = clip->findMovieClip(ranking_row::kRankIcon)) {
        if (row.iconId == RankingRow::kNoIcon) {
            icon->gotoAndStop(0);
            icon->setVisible(false);
        } else {
            showIconForId(*icon, row.iconId, row.dedicatedScore);
        }
    }
    showBadge(row.badgeRow);
}

// The old badge goes first, even when no new one follows. The placeholder shows only without a
// row, because otherwise the badge takes its place.
void RankingRowView::showBadge(const GameData* row) {
    badge_.reset();
    MovieClip* clip = rowClip();
    if (clip == nullptr) {
        return;
    }
    clip->setChildVisible(ranking_row::kBadgeSlot, row == nullptr);
    if (row == nullptr) {
        return;
    }
    badge_ = std::make_unique<ClipSlot>();
    // Table 28 names its clip in columns of its own; other rows through the clip file and export columns.
    if (const auto* order = dynamic_cast<const Table28Data*>(row)) {
        badge_->loadClip(order->getClip(), order->getClipExport());
    } else {
        badge_->setDataRow(row);
    }
    badge_->placeAtPlaceholder(clip, String(ranking_row::kBadgeSlot), ranking_row::kBadgeFit, 0);
}

// The ordinary listener is told first, then the link runs, so a press on the row itself also opens
// it.
void RankingRowView::notifyListener() {
    GameButton::notifyListener();
    runLink();
}

void RankingRowView::runLink() {
    // The result is overwritten at each press; with no action it is false.
    lastLinkSent_ = link_ ? link_(id_) : false;
}

// A missing clip or field gives an empty string, just as an empty field does.
String RankingRowView::shownText(const char* field) const {
    const TextField* text = rankingRowField(rowClip(), field);
    return text != nullptr ? text->getText() : String();
}

bool RankingRowView::childShown(const char* child) const {
    const MovieClip* clip = rowClip();
    const DisplayObject* object = clip != nullptr ? clip->findDescendantByName(String(child)) : nullptr;
    return object != nullptr && object->isVisible();
}

} // namespace ql
