/*
 * Supplies entry lists with their data and layout: the distinct modes of table 48, page tab
 * labels, the placing of cards in columns, and two tests on a room proposal. The functions keep no
 * state between calls, and the lookups read the data tables and the home model afresh. Only the
 * layout changes what it is given: it adds the cards to the content sprite and moves their
 * auxiliary buttons there.
 */
#include "screens/home/EntryButtonLists.h"

#include <algorithm>

#include "app/HomeMode.h"
#include "app/TeamRoom.h"
#include "data/DataTables.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table48Data.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "screens/home/EntryButton.h"
#include "ui/DisplayObject.h"

namespace ql {

// Modes keep the order of their first row, so rows with 3, 5, 3 give {3, 5}; without the table the
// list is empty.
std::vector<int32_t> collectModeCategories() {
    std::vector<int32_t> modes;
    const DataTable* table = DataTables::getTable(48);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* row = dynamic_cast<const Table48Data*>(table->rowAt(i));
        if (row == nullptr) {
            continue;
        }
        const int32_t mode = row->getInt1();
        if (std::find(modes.begin(), modes.end(), mode) == modes.end()) {
            modes.push_back(mode);
        }
    }
    return modes;
}

bool isSpecialKindValue(int32_t value) {
    return value == 7 || value == 8 || value == 10 || value == 18 || value == 29;
}

const char* entryPageTabLabel(int index) {
    static constexpr const char* kLabels[8] = {"TID_ENTRY_PAGE_OPEN",   "TID_ENTRY_PAGE_EVENTS", "TID_ENTRY_PAGE_GROUP",
                                               "TID_ENTRY_PAGE_TEAM",   "TID_ENTRY_PAGE_MAPS",   "TID_ENTRY_PAGE_SPECIAL",
                                               "TID_ENTRY_PAGE_RANKED", "TID_ENTRY_PAGE_DONE"};
    return index >= 0 && index < 8 ? kLabels[index] : "";
}

// Small cards fill a column in pairs, upper then lower, while a large card takes a column alone.
// With viewHeight 400, two small cards of 100 by 150 from x 0 get centres (50, 125) and (50, 275),
// and the next column starts at 100. The result holds the end position, then the distance covered
// from the start.
CardColumnsResult layoutCardColumns(Sprite& content, float viewHeight, float listAreaHeight,
                                    std::span<EntryButton* const> cards, const float* startX, const float* startY) {
    const float h = viewHeight * 0.5f;
    const float x0 = startX != nullptr ? *startX : 0.0f;
    const float y0 = startY != nullptr ? *startY : std::max(listAreaHeight - 20.0f, 0.0f);
    float x = x0;
    float y = y0;
    const EntryButton* upper = nullptr; // the card alone in the upper half of the open column
    for (EntryButton* card : cards) {
        if (card == nullptr) {
            continue;
        }
        const float w = card->getWidth();
        const float ch = card->getHeight();
        content.addChild(card);
        if (card->largeLayout()) {
            // A half-filled column is closed first, or the large card would overlap the upper
            // card, whose width is not yet in x.
            if (upper != nullptr) {
                x += upper->getWidth();
                upper = nullptr;
            }
            card->setPosition(x + w * 0.5f, h);
            x += w;
            y += ch;
        } else if (upper == nullptr) {
            card->setPosition(x + w * 0.5f, h - ch * 0.5f);
            upper = card;
        } else {
            card->setPosition(x + w * 0.5f, h + ch * 0.5f);
            x += w;
            y += ch;
            upper = nullptr;
        }
        card->detachInfoButton(&content);
        card->detachListEntryButton(&content);
        // The index is read after the card was added, so the badge lands directly above its own
        // card.
        if (card->detachBadge(&content, content.getChildIndex(card) + 1) != nullptr) {
            card->updateBadge(true, true);
        }
    }
    // A last unpaired card still counts towards the width, though its height is not added to y.
    if (upper != nullptr) {
        x += upper->getWidth();
    }
    return {x, y, x - x0, y - y0};
}

// True only for the player's own proposal, when its table 16 row differs from the context's row 0.
bool isProposalForOtherRow(const RoomProposal* proposal, const HomeMode* home) {
    if (proposal == nullptr || !proposal->proposer.has_value() || home == nullptr || *proposal->proposer != home->playerId()) {
        return false;
    }
    const HomeContext* context = home->context();
    if (context == nullptr) {
        return false;
    }
    constexpr int kCharacterTable = 16;
    return DataTables::getRowByGlobalIdOfTable(proposal->rowGlobalId, kCharacterTable) != context->getRowAt(0);
}

bool entryProposalApplies(const RoomProposal* proposal, const TeamRoom* room) {
    if (proposal == nullptr || room == nullptr) {
        return false;
    }
    const auto* kindRow = dynamic_cast<const Table40Data*>(proposal->proposalRow);
    if (kindRow != nullptr && kindRow->getKind() == 4) {
        if (room->kind != 1) {
            return false;
        }
        const GameData* row = DataTables::getRowByGlobalIdOfTable(proposal->rowGlobalId, 15);
        return row != nullptr && !isRowHidden(row);
    }
    // Proposing the entry already chosen changes nothing.
    if (room->kind != 0 || proposal->entryKind == room->chosenEntryKind) {
        return false;
    }
    const ProfileEntry* entry = findProfileEntryById(proposal->entryKind);
    const GameData* row = entry != nullptr ? entry->getRow() : nullptr;
    const Table15Data* companion = findCompanionRow(row, false);
    const ProfileEntry* chosen = findProfileEntryById(room->chosenEntryKind);
    // The null test matters: a chosen entry without a row would otherwise equal an absent
    // companion and reject the proposal.
    if (chosen != nullptr && companion != nullptr && companion == chosen->getRow()) {
        return false;
    }
    const int32_t kind = proposal->entryKind;
    // These kinds pass without their row being compared.
    if (kind == 12 || kind == 13 || kind == 15 || kind == 17 || kind == 18) {
        return true;
    }
    if (row == nullptr) {
        return false;
    }
    return proposal->rowGlobalId == row->getGlobalId() ||
           (companion != nullptr && proposal->rowGlobalId == companion->getGlobalId());
}

} // namespace ql
