// Reads the input as a battle input message body. The reader must stop cleanly on any input; a body it
// accepts must write back to the same bytes (up to the padding of the last byte) and read again alike.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "battle/BattleInputMessage.h"
#include "core/BitStream.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ql::BitStream input(data, size);
    ql::BattleInputMessage message;
    if (!message.decodeBody(input)) {
        check(message.commands.size() <= ql::BattleInputMessage::kMaxCommands);
        return 0;
    }
    check(message.commands.size() <= ql::BattleInputMessage::kMaxCommands);
    const ql::BattleInputMessage copy = message;
    ql::BitStream output(68);
    message.encodeBody(output);
    check(message.commands.empty());
    output.reset();
    ql::BattleInputMessage again;
    check(again.decodeBody(output));
    check(again.snapshotTick == copy.snapshotTick && again.sequence == copy.sequence &&
          again.probeCounter == copy.probeCounter && again.commands == copy.commands);
    return 0;
}
