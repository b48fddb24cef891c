/*
 * Gathers the parameters of a battle start and turns them into a catalogue message. setRow and
 * addTag fill the private state, the other inputs are public fields, and toBattleStart reads both
 * without changing them.
 */
#include "net/LocalStartMessage.h"

#include <algorithm>

#include "data/DataTables.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"

namespace ql {

void LocalStartMessage::setRow(const GameData* row) {
    if (row == nullptr) {
        return;
    }
    settings_.reset();
    row_ = row;
}

void LocalStartMessage::addTag(int32_t tag) {
    if (std::find(tags_.begin(), tags_.end(), tag) == tags_.end()) {
        tags_.push_back(tag);
    }
}

std::unique_ptr<CatalogueMessage, MessageDeleter> LocalStartMessage::toBattleStart() const {
    auto start = makeCatalogueMessage(kType);
    if (start == nullptr) {
        return start;
    }
    FieldRecord& fields = start->fields();
    // The default modeId of -1 goes out as 0, while 7 stays 7.
    fields.setNumber("a1", std::max<int32_t>(modeId, 0));
    fields.setNumber("a2", 0);
    fields.setNumber("a3", sideBit);
    fields.setNumber("a4", 0);
    fields.setNumber("b1", 0);
    fields.setNumber("b3", seed);
    constexpr int kLocationTable = 15;
    // The cast below is valid only for a row of table 15, so the tables are compared first. The
    // null check keeps a row without a table from matching a null lookup result.
    if (row_ != nullptr && row_->getTable() != nullptr && row_->getTable() == DataTables::getTable(kLocationTable)) {
        if (const Table47Data* map = static_cast<const Table15Data*>(row_)->getRef1().get()) {
            fields.setNumber("row", map->getGlobalId());
        }
    }
    for (int32_t tag : tags_) {
        fields.append("values").setNumber("value", tag);
    }
    return start;
}

} // namespace ql
