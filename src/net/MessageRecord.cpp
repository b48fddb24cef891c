/*
 * Moves a small shared record to and from a byte stream, and builds a placeholder item from the
 * matching row of table 63. The two parts share no state. encode and decode must keep the same
 * field order, because the fields are written without names or tags.
 */
#include "net/MessageRecord.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"

namespace ql {

void MessageRecord::encode(ChecksumSink& stream) const {
    stream.writeInt(a);
    stream.writeBoolean(b);
    stream.writeInt(c);
    stream.writeStringReference(text.get());
    stream.writeVarInt(d);
}

bool MessageRecord::decode(ByteStream& stream) {
    a = stream.readInt();
    b = stream.readBoolean();
    c = stream.readInt();
    text = stream.readStringPointer(kMaxStringLength);
    d = stream.readVarInt();
    // One check after all the reads is enough, as no field is used before it; clear() then drops
    // what was already filled in.
    if (stream.hasFailed()) {
        clear();
        return false;
    }
    return true;
}

void MessageRecord::clear() {
    a = 0;
    b = false;
    c = 0;
    text.reset();
    d = 0;
}

Table63Data* findTable63RowById(int32_t id) {
    const DataTable* table = DataTables::getTable(63);
    // A missing table counts as zero rows, so the loop is skipped and the result is null.
    const int count = table != nullptr ? table->rowCount() : 0;
    for (int i = 0; i < count; ++i) {
        Table63Data* row = DataTables::getRowAs<Table63Data>(63, i);
        if (row == nullptr) {
            return nullptr; // not rows of this class
        }
        if (row->getInt1() == id) {
            return row;
        }
    }
    return nullptr;
}

std::unique_ptr<HomeModelItem> makePlaceholderItem(int32_t table63Id, const GameData* row) {
    int32_t value1 = 1;
    int32_t value2 = 1;
    if (const Table63Data* source = findTable63RowById(table63Id); source != nullptr) {
        value1 = source->getInt2();
        value2 = source->getInt3();
    }
    auto item = std::make_unique<HomeModelItem>();
    item->head = {-12345, table63Id, -100000, 100000, 0};
    item->row = row;
    item->afterRow[0] = -1;
    // The record is created before its values are set: if the row's second and third ints are 7
    // and 9, the 9 lands at index 3 and the 7 goes in through setSixIntsValue.
    item->sixInts = std::make_unique<SixIntRecord>();
    item->sixInts->values = {0, 0, 0, value2, 0, 0};
    item->setSixIntsValue(value1);
    return item;
}

} // namespace ql
