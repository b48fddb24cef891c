/*
 * Writes, reads and resets the bodies of the connection's messages through each message's
 * ByteStream. A field has no tag on the wire, only its position, so encode and decode of one
 * message must keep the same order and the same number types. The decoders read straight through
 * and ask the stream at the end whether anything failed; after false the fields may be partly
 * filled and must not be used. Message 10101 alone may stop early, between its groups. The clear
 * methods put the fields back to their defaults and finish with the base class.
 */
#include "net/SessionMessages.h"

namespace ql {

namespace {

using wire::TextPtr;

// The result can be null, which stands for an absent text and is distinct from an empty one.
// readValueText returns a plain String, so fields read with it cannot express absence.
TextPtr readText(ByteStream& s) { return s.readStringPointer(kMaxStringLength); }
String readValueText(ByteStream& s) { return s.readString(kMaxStringLength); }
// Most decoders make this their only check, so it relies on the stream remembering a failure from
// any earlier read.
bool done(const Message& m) { return !m.stream().hasFailed(); }

} // namespace

// --- 10100 ---

void Message10100::encode() {
    ByteStream& s = stream();
    s.writeInt(protocolVersion);
    s.writeInt(majorVersion);
    s.writeInt(minorVersion);
    s.writeInt(buildNumber);
    s.writeInt(deviceKind);
    s.writeString(contentHash);
    s.writeInt(valueG);
    s.writeInt(valueH);
}

bool Message10100::decode() {
    ByteStream& s = stream();
    protocolVersion = s.readInt();
    majorVersion = s.readInt();
    minorVersion = s.readInt();
    buildNumber = s.readInt();
    deviceKind = s.readInt();
    contentHash = readValueText(s);
    valueG = s.readInt();
    valueH = s.readInt();
    return done(*this);
}

void Message10100::clear() {
    protocolVersion = majorVersion = minorVersion = buildNumber = deviceKind = valueG = valueH = 0;
    contentHash.clearToEmpty();
    Message::clear();
}

// --- 10101 ---

void Message10101::resetFields() {
    clientPublicKey.reset();
    sealedCredentials.reset();
    accountId_.reset();
    passToken_.reset();
    textE.reset();
    rowGlobalId = 0;
    textF.clearToEmpty();
    textG.reset();
    flagD = false;
    textH.clearToEmpty();
    textI.clearToEmpty();
    // Not every default is zero: flagJ is true and valueL is -1. A cleared message keeps these
    // values when the decoded body stops before groups 7 and 8.
    flagJ = true;
    textK.reset();
    valueL = -1;
    valueC = 0;
    textM.clearToEmpty();
    textN.clearToEmpty();
    textO.clearToEmpty();
    valueP = 0;
    textQ.clearToEmpty();
    textR.clearToEmpty();
    textS.clearToEmpty();
    dataT.reset();
    // The cached text belongs to dataT, so the cache and its flag are reset along with it.
    // Otherwise dataText would go on answering with the text of the previous body.
    dataTextCache_.reset();
    dataTextRead_ = false;
    flagU = false;
    groupCount = 0;
}

// Converts dataT on the first call and answers from the cache afterwards. Null means there is no
// data or it did not convert. The message owns the String, so the pointer is good only until the
// fields are reset, and a dataT assigned after the first call is not noticed before then.
const String* Message10101::dataText() {
    if (!dataTextRead_) {
        // Set before the attempt, so a conversion that fails is not repeated on each call.
        dataTextRead_ = true;
        String text;
        if (dataT != nullptr && dataT->toString(text)) {
            dataTextCache_ = std::make_unique<String>(std::move(text));
        }
    }
    return dataTextCache_.get();
}

// Unlike dataText this converts on every call and keeps nothing, so a caller that needs the text
// repeatedly should hold on to it. Missing data and a failed conversion both give an empty text;
// whatever a failed conversion left in the local is dropped.
String Message20104::accountConfiguration() const {
    String text;
    if (accountData == nullptr || !accountData->toString(text)) {
        return String();
    }
    return text;
}

// Writes the two blocks, then all 14 groups, even where the fields hold defaults. Positions
// without a field are filled with null references or empty strings; decode reads and discards
// them, so leaving one out would shift everything behind it.
void Message10101::encode() {
    ByteStream& s = stream();
    wire::writeBlock(s, clientPublicKey);
    wire::writeBlock(s, sealedCredentials);
    // 1
    s.writeStringReference(nullptr);
    s.writeStringReference(nullptr);
    s.writeStringReference(nullptr);
    s.writeStringReference(textE.get());
    // 2
    s.writeGlobalId(rowGlobalId);
    // Passing the address means this reference is never null when sent from here, although decode
    // accepts null at this position.
    s.writeStringReference(&textF);
    // 3
    s.writeStringReference(nullptr);
    // 4
    s.writeStringReference(textG.get());
    s.writeBoolean(flagD);
    // 5
    s.writeString(textH);
    s.writeString(textI);
    // 6
    s.writeString(String());
    // 7
    s.writeBoolean(flagJ);
    s.writeStringReference(textK.get());
    // 8
    s.writeInt(valueL);
    // 9
    s.writeVarInt(valueC);
    s.writeString(String());
    s.writeString(String());
    // 10
    s.writeString(textM);
    // 11
    s.writeString(textN);
    s.writeString(textO);
    s.writeVarInt(valueP);
    // 12
    s.writeString(textQ);
    s.writeString(textR);
    s.writeString(textS);
    // 13
    wire::writeCompressed(s, dataT.get());
    // 14
    s.writeBoolean(flagU);
}

bool Message10101::decode() {
    ByteStream& s = stream();
    wire::readBlock(s, clientPublicKey, 64);
    wire::readBlock(s, sealedCredentials, 4096);
    // The two blocks are required, unlike the groups, so a failure here refuses the body before
    // any group is looked at.
    if (s.hasFailed()) {
        return false;
    }
    // Only the count is reset here. Fields of groups that the body does not contain keep their
    // earlier values, so a reused message has to be cleared before decoding.
    groupCount = 0;
    // Each step reads one group; the reader stops after any complete group when the body is exhausted.
    for (int group = 1; group <= kGroupCount; ++group) {
        if (s.isAtEnd()) {
            break;
        }
        switch (group) {
        case 1:
            // These three texts are read only to move the stream on to textE.
            readText(s);
            readText(s);
            readText(s);
            textE = readText(s);
            break;
        case 2: {
            rowGlobalId = s.readGlobalId();
            TextPtr text = readText(s);
            // A null text becomes an empty one, so the two cannot be told apart after decoding.
            textF = text != nullptr ? *text : String();
            break;
        }
        case 3:
            readText(s);
            break;
        case 4:
            textG = readText(s);
            // This is the one place inside a group where a body may end. textG is already stored,
            // flagD keeps its value and groupCount stays 3.
            if (s.isAtEnd()) {
                return done(*this); // stopped inside group 4: not counted
            }
            flagD = s.readBoolean();
            break;
        case 5:
            textH = readValueText(s);
            textI = readValueText(s);
            break;
        case 6:
            readValueText(s);
            break;
        case 7:
            flagJ = s.readBoolean();
            textK = readText(s);
            break;
        case 8:
            valueL = s.readInt();
            break;
        case 9:
            valueC = s.readVarInt();
            readValueText(s);
            readValueText(s);
            break;
        case 10:
            textM = readValueText(s);
            break;
        case 11:
            textN = readValueText(s);
            textO = readValueText(s);
            valueP = s.readVarInt();
            break;
        case 12:
            textQ = readValueText(s);
            textR = readValueText(s);
            textS = readValueText(s);
            break;
        case 13:
            dataT = wire::readCompressed(s);
            break;
        case 14:
            flagU = s.readBoolean();
            break;
        }
        // Checked before counting, so groupCount covers complete groups only: a read that fails in
        // group 11 returns false with the count at 10.
        if (s.hasFailed()) {
            return false;
        }
        // Group 14 is not counted: a body with 13 groups and one with all 14 both end with
        // groupCount 13, so the count does not tell whether flagU was received.
        if (group <= 13) {
            ++groupCount;
        }
    }
    return done(*this);
}

void Message10101::clear() {
    resetFields();
    Message::clear();
}

// --- small ones ---

bool Message10107::decode() {
    roundTripMs = stream().readVarInt();
    return done(*this);
}
void Message10107::clear() {
    roundTripMs = 0;
    Message::clear();
}

bool Message10099::decode() {
    failedType = stream().readInt();
    return done(*this);
}
void Message10099::clear() {
    failedType = 0;
    Message::clear();
}

// failedType is a variable-length integer here but a fixed one in 10099, so the two bodies are not
// interchangeable.
bool Message29997::decode() {
    failedType = stream().readVarInt();
    return done(*this);
}
void Message29997::clear() {
    failedType = 0;
    Message::clear();
}

// Success only means that the block could be read. Its exact size is checked by
// SessionKeys::deriveFromHandshake, which accepts kHandshakeBlockBytes and no other length.
bool Message20100::decode() {
    wire::readBlock(stream(), handshakeBlock, 4096);
    return done(*this);
}
void Message20100::clear() {
    handshakeBlock.reset();
    Message::clear();
}

bool Message20000Base::decode() {
    wire::readBlock(stream(), block);
    return done(*this);
}
void Message20000Base::clear() {
    block.reset();
    Message::clear();
}

// The base class part goes first and value follows it; decode relies on that order.
void Message20000::encode() {
    Message20000Base::encode();
    stream().writeInt(value);
}
bool Message20000::decode() {
    // The result can be ignored because both parts share one stream: a failure in the base part
    // still shows in done below.
    Message20000Base::decode();
    value = stream().readInt();
    return done(*this);
}
void Message20000::clear() {
    value = 0;
    // The base version already ends in Message::clear, so it is not called again here.
    Message20000Base::clear();
}

void Message20132::encode() {
    stream().writeLongId(playerId);
    stream().writeStringReference(passToken.get());
}
bool Message20132::decode() {
    stream().readLongId(playerId);
    // May be null, in contrast to playerId, which is held by value and always present on the wire.
    passToken = readText(stream());
    return done(*this);
}
void Message20132::clear() {
    playerId = LongId();
    passToken.reset();
    Message::clear();
}

bool Message20133::decode() {
    reasonCode = stream().readInt();
    return done(*this);
}
void Message20133::clear() {
    reasonCode = 0;
    Message::clear();
}

// --- 20103 ---

void Message20103::resetFields() {
    errorCode = 0;
    detailText1.reset();
    detailText2.reset();
    detailText3.reset();
    detailText4.reset();
    reasonText.reset();
    valueA = 0;
    flagA = false;
    dataBlock.reset();
    entryList.reset();
    valueB = valueC = 0;
    detailText5.reset();
    // A cleared 20103 holds -1 here, whereas 20104 resets its own sessionValue to 0. reloadFlag
    // likewise starts as true, and encode sends both as they stand.
    sessionValue = -1;
    retryFlag = false;
    reloadFlag = true;
    linkText.clearToEmpty();
    linkKind = 0;
    linkTarget.clearToEmpty();
    playerId.reset();
    for (auto& text : identityTexts) {
        text.reset();
    }
}

void Message20103::encode() {
    ByteStream& s = stream();
    s.writeInt(errorCode);
    s.writeStringReference(detailText1.get());
    s.writeStringReference(detailText2.get());
    s.writeStringReference(detailText3.get());
    s.writeStringReference(detailText4.get());
    s.writeStringReference(reasonText.get());
    s.writeInt(valueA);
    s.writeBoolean(flagA);
    wire::writeBlock(s, dataBlock);
    wire::writeTextList(s, entryList.get());
    s.writeInt(valueB);
    s.writeInt(valueC);
    s.writeStringReference(detailText5.get());
    s.writeInt(sessionValue);
    s.writeBoolean(retryFlag);
    s.writeBoolean(reloadFlag);
    s.writeString(linkText);
    s.writeVarInt(linkKind);
    s.writeString(linkTarget);
    wire::writeOptionalLongId(s, playerId.get());
    // No count is written, and decode fills the elements that already exist. Both ends must
    // therefore agree on the number of texts; changing it changes the format.
    for (const auto& text : identityTexts) {
        wire::writeOptionalText(s, text.get());
    }
}

// Every field is read unconditionally, with no early end as in 10101, so a body from a sender that
// leaves out the last fields is not a valid shorter form.
bool Message20103::decode() {
    ByteStream& s = stream();
    errorCode = s.readInt();
    detailText1 = readText(s);
    detailText2 = readText(s);
    detailText3 = readText(s);
    detailText4 = readText(s);
    reasonText = readText(s);
    valueA = s.readInt();
    flagA = s.readBoolean();
    wire::readBlock(s, dataBlock);
    entryList = wire::readTextList(s);
    valueB = s.readInt();
    valueC = s.readInt();
    detailText5 = readText(s);
    sessionValue = s.readInt();
    retryFlag = s.readBoolean();
    reloadFlag = s.readBoolean();
    linkText = readValueText(s);
    linkKind = s.readVarInt();
    linkTarget = readValueText(s);
    playerId = wire::readOptionalLongId(s);
    for (auto& text : identityTexts) {
        text = wire::readOptionalText(s);
    }
    return done(*this);
}

void Message20103::clear() {
    resetFields();
    Message::clear();
}

// --- 20104 ---

void Message20104::resetFields() {
    playerId.reset();
    secondId.reset();
    passToken.reset();
    text2.reset();
    text3.reset();
    serverValues[0] = serverValues[1] = serverValues[2] = 0;
    text4.reset();
    value4 = value5 = value6 = 0;
    text5.reset();
    text6.reset();
    text7.reset();
    value7 = 0;
    text8.reset();
    text9.reset();
    text10.reset();
    sessionValue = 0;
    text11.reset();
    list1.reset();
    list2.reset();
    screenRequest = 0;
    accountData.reset();
    flagA = false;
    // Starts as true, which travels as false because encode inverts this flag.
    flagB = true;
    text12.reset();
    text13.reset();
    text14.reset();
    text15.reset();
    text16.reset();
    flagC = false;
    for (auto& text : identityTexts) {
        text.reset();
    }
}

void Message20104::encode() {
    ByteStream& s = stream();
    // The two ids are required: a missing one travels as {0, 0} (a caller error, reported by no one else).
    s.writeLongId(playerId != nullptr ? *playerId : LongId());
    s.writeLongId(secondId != nullptr ? *secondId : LongId());
    s.writeStringReference(passToken.get());
    s.writeStringReference(text2.get());
    s.writeStringReference(text3.get());
    s.writeInt(serverValues[0]);
    s.writeInt(serverValues[1]);
    s.writeInt(serverValues[2]);
    s.writeStringReference(text4.get());
    s.writeInt(value4);
    s.writeInt(value5);
    s.writeInt(value6);
    s.writeStringReference(text5.get());
    s.writeStringReference(text6.get());
    s.writeStringReference(text7.get());
    s.writeInt(value7);
    s.writeStringReference(text8.get());
    s.writeStringReference(text9.get());
    s.writeStringReference(text10.get());
    s.writeInt(sessionValue);
    s.writeStringReference(text11.get());
    wire::writeTextList(s, list1.get());
    wire::writeTextList(s, list2.get());
    s.writeVarInt(screenRequest);
    wire::writeCompressed(s, accountData.get());
    s.writeBoolean(flagA);
    // Inverted on the wire, unlike flagA and flagC: flagB true is sent as false. decode inverts it
    // again, so the two negations must be changed together or not at all.
    s.writeBoolean(!flagB);
    s.writeStringReference(text12.get());
    s.writeStringReference(text13.get());
    s.writeStringReference(text14.get());
    s.writeStringReference(text15.get());
    s.writeStringReference(text16.get());
    s.writeBoolean(flagC);
    for (const auto& text : identityTexts) {
        wire::writeOptionalText(s, text.get());
    }
}

bool Message20104::decode() {
    ByteStream& s = stream();
    playerId = s.readLongIdBoxed();
    secondId = s.readLongIdBoxed();
    passToken = readText(s);
    text2 = readText(s);
    text3 = readText(s);
    serverValues[0] = s.readInt();
    serverValues[1] = s.readInt();
    serverValues[2] = s.readInt();
    text4 = readText(s);
    value4 = s.readInt();
    value5 = s.readInt();
    value6 = s.readInt();
    text5 = readText(s);
    text6 = readText(s);
    text7 = readText(s);
    value7 = s.readInt();
    text8 = readText(s);
    text9 = readText(s);
    text10 = readText(s);
    sessionValue = s.readInt();
    text11 = readText(s);
    list1 = wire::readTextList(s);
    list2 = wire::readTextList(s);
    screenRequest = s.readVarInt();
    // Kept in the form in which it was read; accountConfiguration turns it into text on demand, so
    // a conversion problem shows up there and not in the result of decode.
    accountData = wire::readCompressed(s);
    flagA = s.readBoolean();
    flagB = !s.readBoolean();
    text12 = readText(s);
    text13 = readText(s);
    text14 = readText(s);
    text15 = readText(s);
    text16 = readText(s);
    flagC = s.readBoolean();
    // As in 20103, the number of texts is implied by the array and not read from the body.
    for (auto& text : identityTexts) {
        text = wire::readOptionalText(s);
    }
    return done(*this);
}

void Message20104::clear() {
    resetFields();
    Message::clear();
}

} // namespace ql
