#include "net/MessageRecord.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "data/rows/CellRowsGroup2.h"
#include "data/DataTable.h"
#include "data/DataTables.h"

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

} // namespace ql
