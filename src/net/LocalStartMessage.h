#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"

// The battle start a battle played on the device begins with: the home builds it as the server would send
// its start (type 20559, service 4) and leaves it with the message manager, which hands it on as that battle
// start (toBattleStart) to its receiver in a later update, like a received one (MessageManager::setPendingStart).
// Main thread only.

namespace ql {

class GameData;

class LocalStartMessage {
public:
    static constexpr int32_t kType = 20559;
    static constexpr int32_t kService = 4;

    uint32_t seed = 0;       // the battle's random seed
    int32_t sideBit = 0;     // the random side of the modes that draw one (0 or 1)
    int32_t modeCode = 0;    // the mode's slot count (kindCodeForIndex)
    int32_t reserved = 0;
    int32_t formatCode = 1;  // battleFormatCode of the mode
    int32_t modeId = -1;     // the row's game mode
    int32_t localFlag = 0;
    int32_t tableValue = 0;  // the data-table-3 value the battle reads

    const GameData* row() const { return row_; }
    // A new row (table 15): the copy of the room settings the message held goes; null is ignored.
    void setRow(const GameData* row);
    void setModeId(int32_t modeId) { this->modeId = modeId; }
    // Appends the tag unless the list holds it already.
    void addTag(int32_t tag);
    const std::vector<int32_t>& tags() const { return tags_; }
    // The room settings the start carries (none for a start made on the device); dropped by setRow and
    // when the manager lets the message go unused.
    void setSettings(std::unique_ptr<FieldRecord> settings) { settings_ = std::move(settings); }
    const FieldRecord* settings() const { return settings_.get(); }
    void dropSettings() { settings_.reset(); }

    // The battle start (20559) this start stands for, as the dispatcher reads one: the row's game mode as the
    // battle's kind (a1; mode 0 without one), the local player first (a2 0), the side bit as the side value
    // (a3), a battle played (view mode b1 0) from tick 0 (a4) with the seed (b3), the row's map (a table-15
    // row's first reference; 0 without one) and the tags as its int list (values). It names no participants:
    // the battle on the device takes its players from the roster the home registered.
    std::unique_ptr<CatalogueMessage, MessageDeleter> toBattleStart() const;

private:
    const GameData* row_ = nullptr;
    std::vector<int32_t> tags_;
    std::unique_ptr<FieldRecord> settings_;
};

} // namespace ql
