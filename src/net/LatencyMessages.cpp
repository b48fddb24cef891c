/*
 * Writes and reads the bodies of the latency probe messages and turns the counts of a measurement
 * into a result code. Each encode has a decode that reads the same fields in the same order, so
 * the two have to change together. A decode stores straight into the members and reports the
 * stream's failure state at the end; on false, what was already stored stays. A message's clear()
 * resets its own members first and then calls the base class.
 */
#include "net/LatencyMessages.h"

namespace ql {

void ProbeTarget::encode(ByteStream& s) const {
    // 43 is eight varints of up to five bytes plus three booleans of one byte; the host string is
    // not counted in it.
    s.writeRecord(8 * 5 + 3, [this](auto& out) {
        out.writeVarInt(id);
        out.writeVarInt(maxProbes);
        out.writeVarInt(replyWaitMs);
        out.writeVarInt(durationSeconds);
        out.writeVarInt(valueE);
        out.writeVarInt(paddingLength);
        out.writeVarInt(interfaceSelector);
        out.writeBoolean(gradeVariant);
        out.writeBoolean(primaryFlag);
        out.writeBoolean(hasAlternate);
        out.writeVarInt(port);
        out.writeStringReference(host.get());
    });
    wire::writeBlock(s, token);
    wire::writeBlock(s, keyBlock);
    // The flag went out inside the record above, so the reader knows whether these two fields
    // follow.
    if (hasAlternate) {
        s.writeVarInt(altPort);
        s.writeStringReference(altHost.get());
    }
}

bool ProbeTarget::decode(ByteStream& s) {
    id = s.readVarInt();
    maxProbes = s.readVarInt();
    replyWaitMs = s.readVarInt();
    durationSeconds = s.readVarInt();
    valueE = s.readVarInt();
    paddingLength = s.readVarInt();
    interfaceSelector = s.readVarInt();
    gradeVariant = s.readBoolean();
    primaryFlag = s.readBoolean();
    hasAlternate = s.readBoolean();
    port = s.readVarInt();
    host = s.readStringPointer(kMaxStringLength);
    wire::readBlock(s, token);
    wire::readBlock(s, keyBlock);
    // Without the flag nothing more is read, and altPort and altHost keep what they held before,
    // so users must test hasAlternate first.
    if (hasAlternate) {
        altPort = s.readVarInt();
        altHost = s.readStringPointer(kMaxStringLength);
    }
    return !s.hasFailed();
}

void ProbeTarget::clear() { *this = ProbeTarget(); }

void Message49001::encode() {
    if (target != nullptr) {
        target->encode(stream());
    }
}

bool Message49001::decode() {
    // clear() leaves no target behind, so a message that is decoded after it needs a new one.
    if (target == nullptr) {
        target = std::make_unique<ProbeTarget>();
    }
    return target->decode(stream());
}

void Message49001::clear() {
    target.reset();
    Message::clear();
}

void Message39002::encode() {
    stream().writeRecord(2 * 5, [this](auto& out) {
        out.writeVarInt(probeId);
        out.writeVarInt(averageRtt);
    });
    wire::writeBlock(stream(), payload);
}

bool Message39002::decode() {
    probeId = stream().readVarInt();
    averageRtt = stream().readVarInt();
    wire::readBlock(stream(), payload, 1400);
    return !stream().hasFailed();
}

void Message39002::clear() {
    probeId = averageRtt = 0;
    payload.reset();
    Message::clear();
}

void Message49002::encode() {
    stream().writeVarInt(probeId);
    wire::writeBlock(stream(), payload);
}

bool Message49002::decode() {
    probeId = stream().readVarInt();
    wire::readBlock(stream(), payload, 1400);
    return !stream().hasFailed();
}

void Message49002::clear() {
    probeId = 0;
    payload.reset();
    Message::clear();
}

void Message39001::encode() {
    // 36 is seven varints of up to five bytes and one boolean; the host string comes on top.
    stream().writeRecord(7 * 5 + 1, [this](auto& out) {
        out.writeVarInt(targetId);
        out.writeVarInt(averageRtt);
        out.writeVarInt(sentCount);
        out.writeVarInt(answeredCount);
        out.writeVarInt(resultCode);
        out.writeVarInt(port);
        out.writeVarInt(socketValue);
        out.writeBoolean(usedAlternative);
        out.writeStringReference(host.get());
    });
}

bool Message39001::decode() {
    ByteStream& s = stream();
    targetId = s.readVarInt();
    averageRtt = s.readVarInt();
    sentCount = s.readVarInt();
    answeredCount = s.readVarInt();
    resultCode = s.readVarInt();
    port = s.readVarInt();
    socketValue = s.readVarInt();
    usedAlternative = s.readBoolean();
    host = s.readStringPointer(kMaxStringLength);
    return !s.hasFailed();
}

void Message39001::clear() {
    targetId = averageRtt = -1;
    sentCount = answeredCount = resultCode = port = socketValue = 0;
    usedAlternative = false;
    host.reset();
    Message::clear();
}

int32_t latencyResultCode(int32_t sent, int32_t answered, int32_t required, bool gradeVariant) {
    const int32_t c = sent;
    const int32_t d = answered;
    const int32_t r = required;
    if (d < r) {
        // Too few probes went out to reach the required number: 1 if at least one was answered,
        // otherwise 0.
        if (c < r) {
            return d > 0 ? 1 : 0;
        }
        // Enough went out but too few came back. With 10 sent and 10 required, 6 answers give 4
        // (10 < 12), 5 answers give 2 and none gives 5.
        if (r < 2 * d) {
            return 4;
        }
        return d < 1 ? 5 : 2;
    }
    const int32_t lost = c - d;
    // With enough answers the code falls as losses rise. One lost probe gives 8, or 11 with
    // gradeVariant.
    const int32_t code = lost < 1 ? 10 : lost == 1 ? 8 : 6;
    return gradeVariant ? code + 3 : code;
}

} // namespace ql
