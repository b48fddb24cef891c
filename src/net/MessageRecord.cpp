#include "net/MessageRecord.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"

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

} // namespace ql
