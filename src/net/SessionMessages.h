#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CompressedString.h"
#include "core/LongId.h"
#include "core/String.h"
#include "net/Message.h"
#include "net/WireHelpers.h"

// The service-1 messages that open, keep and repair a session: the opening message and the log-in request
// (both sent in clear), the server's opening reply, the log-in result, the keep-alive pair with its
// round-trip report, the disconnect notice and the pair that reports a body the client could not open.
//
// Credentials (the account id and the pass token of the log-in request, the pass token of the log-in
// answer) are never written in clear by the log-in request and never appear in log lines.

namespace ql {

class SessionMessage : public Message {
public:
    using Message::Message;
    int32_t serviceId() const override { return 1; }
};

// 10100, the client's opening message: eight values (five ints, a text, two ints).
class Message10100 final : public SessionMessage {
public:
    static constexpr int32_t kType = 10100;
    explicit Message10100(int32_t version = 0) : SessionMessage(version) {}
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;

    int32_t protocolVersion = 0; // a
    int32_t majorVersion = 0;    // b
    int32_t minorVersion = 0;    // c
    int32_t buildNumber = 0;     // d
    int32_t deviceKind = 0;      // e
    String contentHash;          // f
    int32_t valueG = 0;
    int32_t valueH = 0;
};

// 10101, the log-in request. It travels in a clear frame: its leading part carries the client's public
// key of the key exchange and the credentials sealed with the session key (net/SessionKeys.h); the
// fourteen groups of client details follow. A reader of the groups stops after any complete group when
// the body is exhausted, so shorter bodies are valid.
class Message10101 final : public SessionMessage {
public:
    static constexpr int32_t kType = 10101;
    static constexpr int32_t kGroupCount = 14;
    Message10101() : SessionMessage(10) {}
    explicit Message10101(int32_t version) : SessionMessage(version) {}
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;

    // Credentials: held here until the connection seals them into sealedCredentials; never encoded.
    std::unique_ptr<LongId> takeAccountId() { return std::move(accountId_); }
    void setAccountId(std::unique_ptr<LongId> id) { accountId_ = std::move(id); }
    std::unique_ptr<String> takePassToken() { return std::move(passToken_); }
    void setPassToken(std::unique_ptr<String> token) { passToken_ = std::move(token); }
    const LongId* getAccountId() const { return accountId_.get(); }
    const String* getPassToken() const { return passToken_.get(); }
    int32_t getValueC() const { return valueC; }
    void setValueC(int32_t value) { valueC = value; }
    bool getFlagD() const { return flagD; }
    void setFlagD(bool value) { flagD = value; }

    // Leading part.
    wire::ByteBlock clientPublicKey;   // 32 bytes, X25519
    wire::ByteBlock sealedCredentials; // the credentials record, sealed (net/SessionKeys.h)

    // Groups (reset values as listed).
    std::unique_ptr<String> textE;  // 1 (after three texts the reader ignores)
    int32_t rowGlobalId = 0;         // 2, a row of data table 1 (0 = none)
    String textF;                    // 2
    std::unique_ptr<String> textG;  // 4
    bool flagD = false;              // 4
    String textH, textI;             // 5
    bool flagJ = true;               // 7
    std::unique_ptr<String> textK;  // 7
    int32_t valueL = -1;             // 8
    int32_t valueC = 0;              // 9
    String textM;                    // 10
    String textN, textO;             // 11
    int32_t valueP = 0;              // 11
    String textQ, textR, textS;      // 12
    std::unique_ptr<CompressedString> dataT; // 13
    bool flagU = false;              // 14
    int32_t groupCount = 0;          // complete groups among 1..13 that the reader found

    // The text of dataT, decompressed on the first call and kept by the message from then on; null when
    // the member is absent or does not decompress (a failure is reported once).
    const String* dataText();

private:
    void resetFields();
    std::unique_ptr<String> dataTextCache_;
    bool dataTextRead_ = false;
    std::unique_ptr<LongId> accountId_;
    std::unique_ptr<String> passToken_;
};

// 10108, keep-alive (empty).
class Message10108 final : public SessionMessage {
public:
    static constexpr int32_t kType = 10108;
    explicit Message10108(int32_t version = 0) : SessionMessage(version) {}
    int32_t messageType() const override { return kType; }
};

// 10107, round-trip report in milliseconds.
class Message10107 final : public SessionMessage {
public:
    static constexpr int32_t kType = 10107;
    explicit Message10107(int32_t roundTripMs = 0) : roundTripMs(roundTripMs) {}
    int32_t messageType() const override { return kType; }
    void encode() override { stream().writeVarInt(roundTripMs); }
    bool decode() override;
    void clear() override;
    int32_t roundTripMs = 0;
};

// 10099 (to the server) and 29997 (the client's own, to its dispatcher): a received body of this type
// could not be opened.
class Message10099 final : public SessionMessage {
public:
    static constexpr int32_t kType = 10099;
    explicit Message10099(int32_t failedType = 0) : failedType(failedType) {}
    int32_t messageType() const override { return kType; }
    void encode() override { stream().writeInt(failedType); }
    bool decode() override;
    void clear() override;
    int32_t failedType = 0;
};

class Message29997 final : public SessionMessage {
public:
    static constexpr int32_t kType = 29997;
    explicit Message29997(int32_t failedType = 0) : failedType(failedType) {}
    int32_t messageType() const override { return kType; }
    void encode() override { stream().writeVarInt(failedType); }
    bool decode() override;
    void clear() override;
    int32_t failedType = 0;
};

// 20100, the server's opening reply: the handshake block (net/SessionKeys.h gives its layout).
class Message20100 final : public SessionMessage {
public:
    static constexpr int32_t kType = 20100;
    explicit Message20100(int32_t version = 0) : SessionMessage(version) {}
    int32_t messageType() const override { return kType; }
    void encode() override { wire::writeBlock(stream(), handshakeBlock); }
    bool decode() override;
    void clear() override;
    wire::ByteBlock handshakeBlock;
};

// 20000: a byte block (Message20000Base) and the class the factory creates, which adds an int.
class Message20000Base : public SessionMessage {
public:
    static constexpr int32_t kType = 20000;
    explicit Message20000Base(int32_t version = 0) : SessionMessage(version) {}
    int32_t messageType() const override { return kType; }
    void encode() override { wire::writeBlock(stream(), block); }
    bool decode() override;
    void clear() override;
    wire::ByteBlock block;
};

class Message20000 final : public Message20000Base {
public:
    explicit Message20000(int32_t version = 0) : Message20000Base(version) {}
    void encode() override;
    bool decode() override;
    void clear() override;
    int32_t value = 0;
};

// 20108, keep-alive answer (empty).
class Message20108 final : public SessionMessage {
public:
    static constexpr int32_t kType = 20108;
    explicit Message20108(int32_t version = 0) : SessionMessage(version) {}
    int32_t messageType() const override { return kType; }
};

// 20132, credential update: a player id and a pass token (a credential: never logged).
class Message20132 final : public SessionMessage {
public:
    static constexpr int32_t kType = 20132;
    explicit Message20132(int32_t version = 0) : SessionMessage(version) {}
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;
    LongId playerId;
    std::unique_ptr<String> passToken;
};

// 20133, disconnect notice with its reason code.
class Message20133 final : public SessionMessage {
public:
    static constexpr int32_t kType = 20133;
    explicit Message20133(int32_t version = 0) : SessionMessage(version) {}
    int32_t messageType() const override { return kType; }
    void encode() override { stream().writeInt(reasonCode); }
    bool decode() override;
    void clear() override;
    int32_t reasonCode = 0;
};

// 20103, log-in refused.
class Message20103 final : public SessionMessage {
public:
    static constexpr int32_t kType = 20103;
    Message20103() : SessionMessage(11) { resetFields(); }
    explicit Message20103(int32_t version) : SessionMessage(version) { resetFields(); }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;

    int32_t getErrorCode() const { return errorCode; }
    void setErrorCode(int32_t code) { errorCode = code; }
    std::unique_ptr<String> takeReasonText() { return std::move(reasonText); }
    void setReasonText(std::unique_ptr<String> text) { reasonText = std::move(text); }
    int32_t getValueA() const { return valueA; }
    void setValueA(int32_t value) { valueA = value; }

    int32_t errorCode = 0;
    std::unique_ptr<String> detailText1, detailText2, detailText3, detailText4, reasonText;
    int32_t valueA = 0;
    bool flagA = false;
    wire::ByteBlock dataBlock;
    wire::TextList entryList;
    int32_t valueB = 0, valueC = 0;
    std::unique_ptr<String> detailText5;
    int32_t sessionValue = -1;
    bool retryFlag = false;
    bool reloadFlag = true;
    String linkText;
    int32_t linkKind = 0;
    String linkTarget;
    std::unique_ptr<LongId> playerId;
    std::unique_ptr<String> identityTexts[4];

private:
    void resetFields();
};

// 20104, log-in accepted (the large class; the one-boolean class of the same id is never built).
class Message20104 final : public SessionMessage {
public:
    static constexpr int32_t kType = 20104;
    Message20104() : SessionMessage(1) { resetFields(); }
    explicit Message20104(int32_t version) : SessionMessage(version) { resetFields(); }
    int32_t messageType() const override { return kType; }
    void encode() override;
    bool decode() override;
    void clear() override;

    std::unique_ptr<LongId> playerId, secondId;
    std::unique_ptr<String> passToken; // a credential: never logged
    std::unique_ptr<String> text2, text3;
    int32_t serverValues[3] = {0, 0, 0};
    std::unique_ptr<String> text4;
    int32_t value4 = 0, value5 = 0, value6 = 0;
    std::unique_ptr<String> text5, text6, text7;
    int32_t value7 = 0;
    std::unique_ptr<String> text8, text9, text10;
    int32_t sessionValue = 0;
    std::unique_ptr<String> text11;
    wire::TextList list1, list2;
    int32_t screenRequest = 0;
    std::unique_ptr<CompressedString> accountData;
    bool flagA = false;
    bool flagB = true; // written inverted
    std::unique_ptr<String> text12, text13, text14, text15, text16;
    bool flagC = false;
    std::unique_ptr<String> identityTexts[4];

    // The account service's configuration (accountData decompressed); empty when the member is absent or
    // does not decompress.
    String accountConfiguration() const;

private:
    void resetFields();
};

} // namespace ql
