#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"

// The pieces the entry lists share: the tab labels of the entry pages and the column layout of entry
// buttons (normal cards two to a column, large ones a column of their own). Main thread only.

namespace ql {

class EntryButton;
class GameData;
class HomeMode;
class Sprite;
class TeamRoom;

// A room proposal another member sent: its table-40 row, the proposed entry kind and the location row's
// GlobalId, and the member who proposed it (none when the message does not say).
struct RoomProposal {
    const GameData* proposalRow = nullptr;
    int32_t entryKind = -1;
    int32_t rowGlobalId = 0;
    std::optional<LongId> proposer;
};

// Whether the proposal can be taken in the room: a location proposal (table-40 row of kind 4) in a kind-1
// room when its table-15 row exists and is not hidden; an entry proposal in a kind-0 room for a kind other
// than the room's chosen one, unless the proposed entry's companion row is the chosen entry's row; then
// always for the kinds 12, 13, 15, 17 and 18, else when the GlobalId is the entry's row's (or, failing
// that, its companion row's). False without a proposal or a room.
bool entryProposalApplies(const RoomProposal* proposal, const TeamRoom* room);
// Whether the local player proposed a character other than the one the home context has first: the
// table-16 row of the proposal's GlobalId differs from the context's row 0. False without a proposal, a
// proposer, a running home, or when another member proposed it.
bool isProposalForOtherRow(const RoomProposal* proposal, const HomeMode* home);

// The mode values of the listed table-48 rows (their Int1), each once, in table order.
std::vector<int32_t> collectModeCategories();
// The mode values the row list leaves out: 7, 8, 10, 18 and 29.
bool isSpecialKindValue(int32_t value);

// The localization key of entry page tab 0 to 7; an empty key for any other index.
const char* entryPageTabLabel(int index);

struct CardColumnsResult {
    float endX = 0.0f;
    float endY = 0.0f;
    float width = 0.0f;  // end x minus start x
    float height = 0.0f; // end y minus start y
};

// Places the cards in `content` in columns around the middle height (half of viewHeight): a normal card
// takes the upper half of a column and the next one the lower half; a large card (EntryButton::largeLayout)
// takes a column of its own, closing a column that holds only its upper card first. After a card that
// closes a column the cursor moves right by its width and down by its height. The cursor starts at
// (startX, startY) when given, else at (0, max(listAreaHeight - 20, 0)). Each card's info, list-entry and
// badge buttons move into content above it.
CardColumnsResult layoutCardColumns(Sprite& content, float viewHeight, float listAreaHeight,
                                    std::span<EntryButton* const> cards, const float* startX = nullptr,
                                    const float* startY = nullptr);

} // namespace ql
