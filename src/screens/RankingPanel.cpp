/*
 * Turns a ranking list message into row records, works out their places and the scroll offset, and
 * shows them through row views when the clip file is registered. Data enters through build, which
 * requestRankingList also calls directly with a sample list when there is no connected server.
 * rows_ and views_ share an index, which press depends on, and each build replaces both. What the
 * message lacks about the local player or group is taken from a RankingContext, which
 * localRankingContext gathers from the running home and the group state.
 */
#include "screens/RankingPanel.h"

#include <cmath>

#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "app/ServerFloatingTexts.h"
#include "core/DataReference.h"
#include "data/DataTables.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "home/ProfileRecords.h"
#include "net/CatalogueMessage.h"
#include "net/CatalogueRecords.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/MessageManager.h"
#include "net/ServerConnection.h"
#include "ui/ClipFile.h"

namespace ql {

namespace {

constexpr int32_t kRankingPlayerViewType = 14302;
constexpr int32_t kRankingRequestType = 14403;
constexpr int32_t kRankingPanelListType = 24403;
// The "no name" text stands in for a player entry without a name record, the "no group" text for a
// group entry without details. Each key goes to localizedOrEnglish together with its English text.
constexpr const char* kRankingNoNameKey = "TID_RANKING_NO_NAME";
constexpr const char* kRankingNoNameEnglish = "Unknown player";
constexpr const char* kRankingNoGroupKey = "TID_RANKING_NO_GROUP";
constexpr const char* kRankingNoGroupEnglish = "No details";
constexpr const char* kRankingMembersKey = "TID_RANKING_MEMBERS";
constexpr const char* kRankingMembersEnglish = "Members";

} // namespace

RankingPanel& rankingPanel() {
    static RankingPanel panel;
    return panel;
}

// Views go before the rows they were filled from. revision_ is kept, so it goes on counting builds
// across a clear.
void RankingPanel::clear() {
    views_.clear();
    rows_.clear();
    dataRow_ = nullptr;
    listKind_ = 0;
    title_ = String();
    contentHeight_ = 0.0f;
    scrollPosition_ = 0.0f;
}

const RankingRow* RankingPanel::ownRow() const {
    for (const RankingRow& row : rows_) {
        if (row.extra) {
            return &row;
        }
    }
    return nullptr;
}

RankingRow RankingPanel::makeRow(FieldRecord& entry, int32_t index, bool own, const RankingContext& context) const {
    RankingRow row;
    row.listKind = listKind_;
    row.group = listKind_ == kGroupListKind;
    row.own = own;
    row.index = index;
    // The place decides the stripe: index 0 gives frame 1, index 1 gives frame 2, index 2 gives
    // frame 1 again.
    row.backgroundFrame = own ? 0 : (index % 2 == 0 ? 1 : 2);
    // An own rank of 0 arrives here as index -1 and shows as "-".
    row.rankText = index >= 0 ? String::format("%d", index + 1) : String("-");
    const PairedIdentityRecord* record = pairedIdentity(entry);
    if (record != nullptr && record->id != nullptr) {
        row.id = *record->id;
    }
    int64_t score = record != nullptr ? record->first : 0;
    if (row.group) {
        // For the own group a score of 0 counts as not known and is replaced, as a negative one
        // is.
        if (own && score < 1) {
            score = context.groupValue;
        }
        const TextValueRow* details = record != nullptr ? record->valueRow.get() : nullptr;
        if (details != nullptr) {
            row.nameText = details->text != nullptr ? *details->text : String();
            row.detailText = String::format("%d/%d", details->value, kMaxGroupMembers);
            row.label = localizedOrEnglish(kRankingMembersKey, kRankingMembersEnglish);
            row.badgeRow = details->row;
        } else {
            row.nameText = localizedOrEnglish(kRankingNoGroupKey, kRankingNoGroupEnglish);
        }
    } else {
        // A player's score of 0 is kept; only a negative one asks the model. modelValue is empty
        // when no home is running, hence the test before the call.
        if (own && score < 0) {
            score = context.modelValue ? context.modelValue(dataRow_) : 0;
        }
        const NamedText* named = record != nullptr ? record->named.get() : nullptr;
        if (named != nullptr) {
            row.nameText = named->text != nullptr ? *named->text : named->refs.name;
            row.badgeRow = named->refs.rowA != 0 ? DataTables::getRowByGlobalId(named->refs.rowA) : nullptr;
            row.iconId = named->refs.value;
        } else {
            row.nameText = localizedOrEnglish(kRankingNoNameKey, kRankingNoNameEnglish);
        }
    }
    row.score = score;
    row.dedicatedScore = listKind_ == 4 || listKind_ == 5;
    // In these kinds the score itself selects the icon, so it overrides any value taken from the
    // name above.
    if (row.dedicatedScore) {
        row.iconId = static_cast<int32_t>(score);
    }
    // Integer division drops the rest: 250,000 in kind 3 shows as 2, while row.score keeps the
    // full number.
    row.shownScore = listKind_ == kScaledScoreKind ? score / kScoreScale : score;
    row.scoreText = String::format("%lld", static_cast<long long>(row.shownScore));
    return row;
}

// Runs in a fixed order: the kind and data row first, since makeRow reads them, then the list
// rows, the extra row, the scroll numbers and finally the views. The old views go before the old
// rows.
void RankingPanel::build(FieldRecord& message, const RankingContext& context) {
    views_.clear();
    rows_.clear();
    listKind_ = static_cast<int32_t>(message.number("listKind"));
    dataRow_ = DataTables::getRowByGlobalId(static_cast<int32_t>(message.number("row")));
    const FieldValue& titleField = message.at("title");
    title_ = titleField.present ? titleField.text : String();
    const bool groups = listKind_ == kGroupListKind;
    const LongId ownId = groups ? context.groupId : context.playerId;
    FieldValue& entries = message.at("entries");
    rows_.reserve(entries.records.size() + 1);
    float y = kFirstRowTop;
    // Rows sit on whole steps: 48.5 rounds up to 49, so their tops are at 5, 54, 103 and so on.
    const float step = std::ceil(kRowHeight);
    FieldRecord* ownEntry = nullptr;
    for (size_t i = 0; i < entries.records.size(); ++i) {
        FieldRecord& entry = entries.records[i];
        const PairedIdentityRecord* record = pairedIdentity(entry);
        // A zero own id never matches, so a player without a group marks no row in a group list.
        const bool own = record != nullptr && record->id != nullptr && !ownId.isZero() && *record->id == ownId;
        // If the id occurs twice, both rows are marked as own but the first entry feeds the extra
        // row. The pointer stays valid because entries.records is not changed while it is in use.
        if (own && ownEntry == nullptr) {
            ownEntry = &entry;
        }
        RankingRow row = makeRow(entry, static_cast<int32_t>(i), own, context);
        row.x = (kWidth - kRowWidth) / 2.0f;
        row.y = y;
        y += step;
        rows_.push_back(std::move(row));
    }
    // The local player's own entry when the list lacks it: built from the message's own score.
    std::unique_ptr<FieldRecord> built;
    if (ownEntry == nullptr) {
        built = std::make_unique<FieldRecord>(records::kPairedIdentityRecord);
        if (PairedIdentityRecord* record = pairedIdentity(*built)) {
            record->id = std::make_unique<LongId>(ownId);
            record->first = static_cast<int32_t>(message.number("ownScore"));
            // Only the part that fits the list kind is filled in below: makeRow reads valueRow for
            // groups and named for players.
            record->named.reset();
            record->valueRow.reset();
            if (groups) {
                record->valueRow = std::make_unique<TextValueRow>();
                record->valueRow->text = std::make_unique<String>(context.groupName);
                record->valueRow->value = context.groupMembers;
            } else {
                record->named = std::make_unique<NamedText>();
                record->named->text = std::make_unique<String>(context.playerName);
            }
        }
        ownEntry = built.get();
    }
    const int32_t ownRank = static_cast<int32_t>(message.number("ownRank"));
    // The extra row takes its place from the message's own rank, not from where the entry was
    // found, so it can show rank 250 under a list of 100.
    RankingRow extra = makeRow(*ownEntry, ownRank - 1, true, context);
    if (built != nullptr && !extra.dedicatedScore) {
        extra.iconId = RankingRow::kNoIcon; // a name made here carries no rank of its own
    }
    extra.extra = true;
    extra.visible = groups || context.ownRowVisible;
    extra.x = (kWidth - kRowWidth) / 2.0f;
    extra.y = kMarkerY;
    rows_.push_back(std::move(extra));
    built.reset(); // the entry built for the local player goes once its row exists

    // y is already one step past the last row, so that step is taken back, then the row's real
    // height and a bottom margin are added. Three entries give 152 - 49 + 48.5 + 5 = 156.5. The
    // extra row does not count, so a list without entries has height 0.
    contentHeight_ = rows_.size() > 1 ? y - step + kRowHeight + kFirstRowTop : 0.0f;
    const float ownTop = ownRank >= 1 ? kFirstRowTop + static_cast<float>(ownRank - 1) * step : 0.0f;
    // The own row is brought to the top, but not past the last 520 units of content. With 100
    // entries and rank 99 the row's top is 4807 and the height 4909.5, so the position stops at
    // 4389.5. A rank below 1 or a short list gives 0.
    scrollPosition_ = title_.isEmpty() ? std::max(0.0f, std::min(ownTop, contentHeight_ - kMarkerY)) : 0.0f;
    buildViews();
    ++revision_;
}

// Expects views_ to be empty, as build leaves it. Without the clip file the panel still works from
// its rows alone.
void RankingPanel::buildViews() {
    if (!isClipFileRegistered(String(ranking_row::kClipFile))) {
        return;
    }
    views_.reserve(rows_.size());
    for (const RankingRow& row : rows_) {
        std::unique_ptr<RankingRowView> view = RankingRowView::create();
        // All or nothing: one failed view drops those already made, so views_ never covers just
        // part of the rows.
        if (view == nullptr) {
            views_.clear();
            return;
        }
        // Visibility first: a sprite's visibility is handed down to every child, and the refresh then
        // hides the children the row does not show.
        view->setVisible(row.visible);
        view->refresh(row, [](const LongId& id) { return openPlayerView(id); });
        view->setPosition(row.x, row.y);
        // The content gets a bare pointer; views_ keeps the ownership.
        content_.addChild(view.get());
        views_.push_back(std::move(view));
    }
}

bool RankingPanel::press(size_t i) {
    if (i >= rows_.size() || rows_[i].group || rows_[i].id.isZero()) {
        return false;
    }
    // With a view, the press takes the same path as a touch on the row, and the outcome is read
    // back from the view. Without one, the message is sent directly.
    if (i < views_.size()) {
        views_[i]->press();
        return views_[i]->lastLinkSent();
    }
    return openPlayerView(rows_[i].id);
}

void fillLocalRankingList(FieldRecord& fields, int32_t kind, bool shortList) {
    const int32_t count = shortList ? 30 : 100;
    const DataTable* table58 = DataTables::getTable(58);
    // The added 5 keeps the divisor above zero even when the table is missing. With 20 table rows
    // it is 25, and the first entry's score in kind 4 is 999 % 25 = 24.
    const int32_t modulus = (table58 != nullptr ? table58->rowCount() : 0) + 5;
    fields.setNumber("listKind", kind);
    fields.at("entries").present = true;
    for (int32_t i = 1; i <= count; ++i) {
        PairedIdentityRecord* entry = pairedIdentity(fields.append("entries"));
        if (entry == nullptr) {
            return;
        }
        entry->id = std::make_unique<LongId>(1, i);
        const int32_t score = 1000 - i;
        // The record's first value is the score the panel shows; the rank follows it.
        entry->first = kind == 4 || kind == 5 ? score % modulus : score;
        entry->second = i;
        entry->named = std::make_unique<NamedText>();
        entry->named->text = std::make_unique<String>(String::format("Player %d", i));
    }
    fields.setNumber("count", count);
    fields.setNumber("ownScore", 10);
    fields.setNumber("ownRank", 99);
    fields.setNumber("idLow", 10230);
    fields.setNumber("idHigh", 0);
}

bool requestRankingList(int32_t kind, int32_t value) {
    MessageManager* messages = MessageManager::global();
    ServerConnection* connection = messages != nullptr ? messages->getConnection() : nullptr;
    if (connection == nullptr || !connection->isConnected()) {
        // No server to ask: the sample list stands in for its answer.
        if (auto local = makeCatalogueMessage(kRankingPanelListType)) {
            // The panel is rebuilt before this returns, although the result is still false because
            // nothing was sent.
            fillLocalRankingList(local->fields(), kind, false);
            rankingPanel().build(local->fields(), localRankingContext());
        }
        return false;
    }
    auto request = makeCatalogueMessage(kRankingRequestType);
    if (request == nullptr) {
        return false;
    }
    request->fields().setNumber("alternate", 0);
    request->fields().setNumber("kind", kind);
    request->fields().setNumber("value", value);
    // release() hands the request over to the MessagePtr, so it must not be touched afterwards.
    return messages->sendMessage(MessagePtr(request.release()));
}

bool openPlayerView(const LongId& id) {
    return sendCatalogueMessage(kRankingPlayerViewType, [&](FieldRecord& fields) {
        fields.setId("playerId", id);
    });
}

// Each missing piece leaves its default, such as a zero id or an empty name, so the result can be
// passed to build with no home running.
RankingContext localRankingContext() {
    RankingContext context;
    ModeManager* modes = getModeManager();
    const auto* home = modes != nullptr ? dynamic_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
    if (home != nullptr) {
        context.playerId = home->playerId();
        if (home->player() != nullptr) {
            context.playerName = home->player()->getName();
        }
        const HomeContext* homeContext = home->logic().getHomeContext();
        const HomeModel* model = homeContext != nullptr ? homeContext->getModel() : nullptr;
        // The lambda keeps a bare model pointer, so the context is for immediate use and must not
        // outlive the home. build calls it only while it runs and does not store it.
        context.modelValue = [model](const GameData* row) { return model != nullptr ? model->getValueForRow(row) : 0; };
    }
    const GroupState& group = GroupState::getInstance();
    context.groupId = group.getGroupId();
    if (const GroupRecord* record = group.record()) {
        context.groupValue = record->entryValue;
    }
    return context;
}

} // namespace ql
