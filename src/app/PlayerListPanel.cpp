/*
 * Shows player entries as a column of picture-and-name rows inside a scroll view. A refresh in the
 * merged mode collects the borrowed entry pointers, layoutRows sorts them and hands one to each
 * row, and the row copies it, so nothing borrowed is needed once the layout is done. The count of
 * rows filled by the last layout is shared state: the per-frame picture update and findEntry both
 * use it to tell live rows from leftover ones.
 */
#include "app/PlayerListPanel.h"

#include <algorithm>
#include <span>
#include <utility>

#include "app/FriendList.h"
#include "app/FriendPicture.h"
#include "core/LongIdLookup.h"
#include "home/PayloadRecords.h"
#include "text/FontManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

// Copies field by field, so a field added to FriendEntry has to be added here as well or the rows
// will show its default.
std::unique_ptr<FriendEntry> copyFriendEntry(const FriendEntry& entry) {
    auto copy = std::make_unique<FriendEntry>();
    copy->gameCenterId = entry.gameCenterId;
    copy->fromGameCenter = entry.fromGameCenter;
    copy->fromThirdPlatform = entry.fromThirdPlatform;
    copy->fromKakao = entry.fromKakao;
    copy->fromLine = entry.fromLine;
    copy->imageUrl = entry.imageUrl;
    copy->playerId = entry.playerId;
    copy->platformName = entry.platformName;
    copy->displayName = entry.displayName;
    copy->shortName = entry.shortName;
    copy->thirdPlatformId = entry.thirdPlatformId;
    copy->kakaoId = entry.kakaoId;
    copy->lineId = entry.lineId;
    copy->extraText = entry.extraText;
    copy->platformId = entry.platformId;
    copy->value1 = entry.value1;
    // The id is held by a unique_ptr, so the copy gets an allocation of its own; an entry without
    // a group stays without one.
    copy->groupId = entry.groupId != nullptr ? std::make_unique<LongId>(*entry.groupId) : nullptr;
    copy->groupName = entry.groupName;
    copy->groupValue1 = entry.groupValue1;
    copy->groupValue3 = entry.groupValue3;
    copy->groupValue2 = entry.groupValue2;
    copy->status = entry.status;
    copy->value4 = entry.value4;
    copy->value2 = entry.value2;
    copy->value3 = entry.value3;
    copy->lowestValue5 = entry.lowestValue5;
    copy->value6 = entry.value6;
    copy->setRowRefs(entry.rowRefs.get());
    copy->invitationMark = entry.invitationMark;
    return copy;
}

// ---- PlayerListRow

PlayerListRow::PlayerListRow() : back_(std::make_unique<Shape>()), name_(std::make_unique<TextField>()) {
    // The row's body, centred on its x; its height leaves a small gap to the next row.
    ShapeItem body;
    body.rect = {-120, 0, 120, kRowHeight - 4};
    body.rgba = {0.16f, 0.18f, 0.24f, 1.0f};
    back_->setItems({body});
    addChild(back_.get());
    name_->setFont(FontManager::firstFont());
    name_->setBox({-120, 0, 120, 20}); // centred on the row's x
    name_->setFontSize(16);
    // With a row height of 56 this gives 18, so the 20-high text box runs from 18 to 38, around
    // the row's middle at 28.
    name_->setY(kRowHeight / 2 - 10);
    name_->setTextColour({0.9f, 0.9f, 0.95f, 1.0f});
    addChild(name_.get());
}

// The children are owned by this class's members, which are destroyed before the Sprite base.
// Detaching them first keeps the base from holding pointers to deleted children.
PlayerListRow::~PlayerListRow() { removeAllChildren(); }

void PlayerListPanel::update(FriendList& list) {
    const bool shown = isVisible();
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (FriendPicture* picture = rows_[i]->picture()) {
            picture->update(list, shown && i < shownRows_ && rows_[i]->isVisible());
        }
    }
}

void PlayerListRow::setEntry(const FriendEntry& entry) {
    // A row that keeps its player keeps its picture view too. Otherwise the old view must leave
    // the child list before the assignment below deletes it.
    if (picture_ == nullptr || !(picture_->playerId() == entry.playerId)) {
        if (picture_ != nullptr) {
            removeChild(picture_.get());
        }
        // The picture sits at the row's left end, centred in its height.
        picture_ = std::make_unique<FriendPicture>(entry.playerId);
        picture_->setPosition(-116.0f, (kRowHeight - 4 - FriendPicture::kDefaultSize) / 2);
        addChild(picture_.get());
    }
    // The new copy is complete before the assignment frees the old one, so the row's own entry may
    // be passed in.
    entry_ = copyFriendEntry(entry);
    name_->setText(entry_->rowRefs != nullptr ? entry_->rowRefs->name : String());
}

// ---- PlayerListPanel

PlayerListPanel::PlayerListPanel(float width, float height, int listMode)
    : listMode_(listMode), scrollView_(std::make_unique<ScrollView>(width, height)) {
    scrollView_->setScrollX(false);
    scrollView_->setScrollerIntOption(12); // pinned to the top-left corner
    addChild(scrollView_.get());
}

PlayerListPanel::~PlayerListPanel() {
    rows_.clear(); // each row leaves the scroll view's content as it goes
    removeAllChildren();
}

void PlayerListPanel::refresh() {
    if (listMode_ == kMergedListMode) {
        buildMergedList();
    }
    scrollView_->updateContentSize();
}

void PlayerListPanel::buildMergedList() {
    // Taking the old rows out makes layoutRows create new ones, yet keeps the old ones alive while
    // the scroll view may still refer to them. They are deleted after clearContent has run.
    std::vector<std::unique_ptr<PlayerListRow>> previous = std::exchange(rows_, {});
    PlayerEntryList merged = collectAllPlayerEntries();
    std::unique_ptr<FriendEntry> local;
    if (!merged.empty()) {
        // This entry is owned by the function and must outlive layoutRows, which reads it through
        // the pointer in the list. Being last in the list, it lands below friends of equal value.
        local = makeLocalPlayerEntry();
        if (local != nullptr) {
            merged.push_back(local.get());
        }
    }
    scrollView_->clearContent();
    previous.clear();
    layoutRows(merged, kMergedListTop);
}

const FriendEntry* PlayerListPanel::findEntry(const LongId& id) const {
    // The smaller of the two counts keeps the span inside the array: during a rebuild rows_ is
    // already empty while shownRows_ still has the previous layout's count.
    const std::span<const std::unique_ptr<PlayerListRow>> shown(rows_.data(), std::min(shownRows_, rows_.size()));
    return findSubObjectByLongIdFromLast(shown, &id, [](const PlayerListRow& row) { return row.entry(); },
                                         [](const FriendEntry& entry) { return &entry.playerId; });
}

float PlayerListPanel::layoutRows(const PlayerEntryList& list, float top) {
    PlayerEntryList ordered;
    for (const FriendEntry* entry : list) {
        // Nulls are dropped before the sort, whose comparison reads both entries.
        if (entry != nullptr) {
            ordered.push_back(entry);
        }
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FriendEntry* a, const FriendEntry* b) { return a->value1 > b->value1; });
    float y = top;
    const float centre = scrollView_->getClipRect().right / 2;
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (i == rows_.size()) {
            rows_.push_back(std::make_unique<PlayerListRow>());
        }
        PlayerListRow& row = *rows_[i];
        row.setEntry(*ordered[i]);
        scrollView_->addContent(&row);
        row.setPosition(centre, y);
        // From a top of 30, three rows sit at 30, 86 and 142, and the returned y is 198. An empty
        // list returns the top unchanged.
        y += row.rowHeight();
    }
    // Rows beyond this count stay in rows_ for reuse by a longer list, still holding their old
    // entries, so code walking rows_ has to stop here.
    shownRows_ = ordered.size();
    return y;
}

} // namespace ql
