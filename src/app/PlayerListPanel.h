#pragma once

#include <memory>
#include <vector>

#include "app/PlayerEntryLists.h"
#include "ui/DisplayObject.h"

// The player list panel: a scroll view of player rows in one of three list modes. Mode 1 shows the merged
// player list (every friend source's players once, with the local player's own row); modes 2 and 3 are
// lists of other screens and stay empty here. The panel's refresh rebuilds the rows of its mode and measures
// the scroll view's content again. Main thread only.

namespace ql {

class FriendList;
class FriendPicture;
class ScrollView;
class Shape;
class TextField;

// One row of the panel: the row's own copy of a player entry, the player's picture and name.
class PlayerListRow : public Sprite {
public:
    static constexpr float kRowHeight = 56.0f;

    PlayerListRow();
    ~PlayerListRow() override;

    // Takes a copy of the entry (the copy held before goes) and shows its name; a row of another player
    // gets a new picture view.
    void setEntry(const FriendEntry& entry);
    const FriendEntry* entry() const { return entry_.get(); }
    float rowHeight() const { return kRowHeight; }
    const TextField& nameField() const { return *name_; }
    // The player's picture (null before the first entry).
    FriendPicture* picture() const { return picture_.get(); }

private:
    std::unique_ptr<FriendEntry> entry_;
    std::unique_ptr<FriendPicture> picture_;
    std::unique_ptr<Shape> back_;
    std::unique_ptr<TextField> name_;
};

class PlayerListPanel : public Sprite {
public:
    static constexpr int kMergedListMode = 1;
    // Where the merged list's first row sits in the scroll view's content.
    static constexpr float kMergedListTop = 30.0f;

    PlayerListPanel(float width, float height, int listMode = kMergedListMode);
    ~PlayerListPanel() override;

    int listMode() const { return listMode_; }
    void setListMode(int mode) { listMode_ = mode; }
    // The rebuild of the current list mode (1: the merged list), then the scroll view's content measured.
    void refresh();
    // The merged list's rows: a new row array; the merge of the sources; when it holds a player, the local
    // player's entry at its end; the scroll view emptied; the rows laid out from the top of 30; the local
    // entry deleted (the rows keep their own copies).
    void buildMergedList();
    // Orders the entries by their first profile value, highest first (equal values keep their order), gives
    // row i (reused, or made and appended) a copy of entry i, adds it to the scroll view centred across it
    // and stacks the rows down from `top` by their heights. The y below the last row.
    float layoutRows(const PlayerEntryList& list, float top);

    // Per frame: the pictures of the rows the last layout showed are updated while the panel is visible
    // (the others, and all of them while hidden, release their drawing).
    void update(FriendList& list);

    ScrollView& scrollView() const { return *scrollView_; }
    const std::vector<std::unique_ptr<PlayerListRow>>& rows() const { return rows_; }
    // The entry of the player among the copies of the rows the last layout showed, searched from the last
    // row to the first (of two rows of one player, the lower one's); null when no shown row has the player.
    const FriendEntry* findEntry(const LongId& id) const;

private:
    int listMode_;
    std::unique_ptr<ScrollView> scrollView_;
    std::vector<std::unique_ptr<PlayerListRow>> rows_;
    size_t shownRows_ = 0; // the first rows, those the last layout filled
};

// A copy of the entry's own fields (its id, texts, values, group and row references).
std::unique_ptr<FriendEntry> copyFriendEntry(const FriendEntry& entry);

} // namespace ql
