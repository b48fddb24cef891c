// Feeds a message body to the decoder of any registered message class. The first two bytes pick the type
// id (big-endian, added to 10000 and taken modulo the id range), the rest is the body. Whatever the bytes,
// decoding must end without touching memory outside the body, without unbounded recursion or allocation.
//
// When a catalogue message decodes, it is encoded again; those bytes must decode to the same fields and
// encode to the very same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ByteStream.h"
#include "core/Log.h"
#include "net/CatalogueMessage.h"
#include "net/MessageFactory.h"
#include "FuzzSupport.h"

namespace {

using namespace ql;

std::vector<char> encodeFields(CatalogueMessage& message) {
    message.stream().reset();
    message.encode();
    const ByteStream& body = message.stream();
    return std::vector<char>(body.getData(), body.getData() + body.getLength());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    ql::setErrorBacktraces(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const int32_t range = MessageFactory::kTypeLimit - MessageFactory::kFirstType;
    const int32_t type = MessageFactory::kFirstType + ((data[0] << 8) | data[1]) % range;
    static const MessageFactory factory(0);
    MessagePtr message = factory.createMessage(type);
    if (message == nullptr) {
        return 0;
    }
    message->setBody(reinterpret_cast<const char*>(data + 2), static_cast<int32_t>(size - 2));
    if (!message->decode()) {
        return 0;
    }
    const MessageShape* shape = findCatalogueShape(type);
    if (shape == nullptr) {
        return 0;
    }
    auto& decoded = static_cast<CatalogueMessage&>(*message);
    const std::vector<char> first = encodeFields(decoded);
    auto again = makeCatalogueMessage(type);
    again->setBody(first.data(), static_cast<int32_t>(first.size()));
    if (!again->decode() || !(again->fields() == decoded.fields()) || encodeFields(*again) != first) {
        std::abort();
    }
    return 0;
}
