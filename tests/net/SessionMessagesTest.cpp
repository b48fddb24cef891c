/*
 * Builds session messages in memory and checks the bytes they encode to and what decoding gives
 * back, with no connection involved. A body passes through bytesOf into a vector and from there,
 * whole or cut short, through setBody into a fresh message that decodes it. fill20104 feeds both
 * the round trip and the truncation test, so a member set there is covered by both. Other tests
 * pin down single rules of the wire format and the reading of compressed members.
 */
#include "net/SessionMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "LogCapture.h"
#include "net/MessageFactory.h"

namespace ql {
namespace {

// Encodes, decodes a fresh message of the same type from the bytes and encodes that again: the bytes agree.
std::vector<char> bytesOf(Message& message) {
    message.encode();
    const char* data = message.stream().getData();
    // The bytes are copied out, so the result stays valid when the message's stream is reset or
    // encoded again.
    return std::vector<char>(data, data + message.stream().getLength());
}

// Equality is judged on bytes, so the messages need no comparison of their own and a failure names
// the message type. An ASSERT here leaves only this helper; the calling test goes on with its next
// message.
void expectRoundTrip(Message& message) {
    const std::vector<char> first = bytesOf(message);
    MessagePtr copy = MessageFactory(0).createMessage(message.messageType());
    ASSERT_NE(copy, nullptr);
    copy->setBody(first.data(), static_cast<int32_t>(first.size()));
    ASSERT_TRUE(copy->decode()) << message.messageType();
    // The stream has just served the decoding, so it is reset before the copy encodes into it.
    copy->stream().reset();
    EXPECT_EQ(bytesOf(*copy), first) << message.messageType();
}

// Sets values that differ from a new message's, such as flagB, which starts out true, and uses the
// third place of the arrays so that a shifted index shows up.
void fill20104(Message20104& message) {
    message.playerId = std::make_unique<LongId>(1, 2);
    message.secondId = std::make_unique<LongId>(3, 4);
    message.passToken = std::make_unique<String>("token");
    message.serverValues[2] = 9;
    message.list1 = std::make_unique<std::vector<wire::TextPtr>>();
    message.list1->push_back(std::make_unique<String>("a"));
    // A null entry beside a real text checks that a list can carry absent texts without losing its
    // count.
    message.list1->push_back(nullptr);
    message.accountData = std::make_unique<CompressedString>(String("{\"k\":1}"));
    message.flagB = false;
    message.identityTexts[2] = std::make_unique<String>("id3");
    message.screenRequest = -5;
}

TEST(SessionMessagesTest, RoundTrips) {
    Message10100 opening;
    opening.protocolVersion = 3;
    opening.contentHash = "abc";
    expectRoundTrip(opening);

    Message20104 accepted;
    fill20104(accepted);
    expectRoundTrip(accepted);

    Message20103 refused;
    refused.errorCode = 7;
    refused.reasonText = std::make_unique<String>("why");
    refused.entryList = std::make_unique<std::vector<wire::TextPtr>>();
    refused.playerId = std::make_unique<LongId>(5, 6);
    refused.linkText = "link";
    expectRoundTrip(refused);

    Message20000 withValue;
    withValue.block.assign("xyz", 3);
    withValue.value = 77;
    expectRoundTrip(withValue);

    Message10101 login;
    // The length is passed explicitly; the literal holds exactly 32 characters.
    login.clientPublicKey.assign("01234567890123456789012345678901", 32);
    login.textE = std::make_unique<String>("e");
    login.valueC = 12;
    login.textS = "s";
    login.flagU = true;
    expectRoundTrip(login);
}

// The compressed members read as texts: the log-in answer's configuration is empty when absent or broken;
// the log-in's data text is decompressed once and kept by the message (a broken block reported once).
TEST(SessionMessagesTest, CompressedMembersReadAsTexts) {
    CompressedString broken(String("{\"k\":1}"));
    {
        std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(broken.getLength())]);
        std::memcpy(bytes.get(), broken.getData(), static_cast<size_t>(broken.getLength()));
        // XOR with a value other than zero is certain to change the byte. The block keeps its
        // length and its beginning, so only its content is damaged.
        bytes[broken.getLength() - 2] = static_cast<char>(bytes[broken.getLength() - 2] ^ 0x5A);
        broken.adoptBlock(std::move(bytes), broken.getLength());
    }
    // One stored member with the text it should give and the number of errors that reading it
    // should log.
    struct Case {
        const char* name;
        std::unique_ptr<CompressedString> member;
        const char* text; // null: none
        int errors;
    };
    Case cases[] = {
        {"absent", nullptr, nullptr, 0},
        {"text", std::make_unique<CompressedString>(String("{\"k\":1}")), "{\"k\":1}", 0},
        {"empty text", std::make_unique<CompressedString>(String("")), "", 0},
        {"broken", std::make_unique<CompressedString>(broken), nullptr, 1},
    };
    for (Case& c : cases) {
        Message20104 accepted;
        if (c.member != nullptr) {
            // A copy, because the case's own member is moved into the log-in message further down.
            accepted.accountData = std::make_unique<CompressedString>(*c.member);
        }
        String configuration;
        EXPECT_EQ(test::errorsDuring([&] { configuration = accepted.accountConfiguration(); }), c.errors) << c.name;
        // Absent, broken and empty all read as an empty text here, whereas dataText tells an empty
        // text from none by returning null.
        EXPECT_STREQ(configuration.c_str(), c.text != nullptr ? c.text : "") << c.name;

        Message10101 login;
        login.dataT = std::move(c.member);
        const String* first = nullptr;
        const String* again = nullptr;
        // Both calls are counted together: the broken block gives one error, not two, so a failed
        // attempt is remembered as well.
        EXPECT_EQ(test::errorsDuring([&] {
                      first = login.dataText();
                      again = login.dataText();
                  }),
                  c.errors)
            << c.name << ": decompressed once";
        // The pointers are compared, not the texts: the second call must hand out the same stored
        // object.
        EXPECT_EQ(first, again) << c.name;
        if (c.text == nullptr) {
            EXPECT_EQ(first, nullptr) << c.name;
        } else {
            ASSERT_NE(first, nullptr) << c.name;
            EXPECT_STREQ(first->c_str(), c.text) << c.name;
        }
        login.clear();
        EXPECT_EQ(login.dataText(), nullptr) << c.name << ": a cleared message holds no text";
    }
}

TEST(SessionMessagesTest, WireDetails) {
    // flag B travels inverted: the last boolean of the block holding flags A and B.
    Message20104 trueB;
    Message20104 falseB;
    falseB.flagB = false;
    const std::vector<char> a = bytesOf(trueB);
    const std::vector<char> b = bytesOf(falseB);
    // Equal sizes are required before the loop indexes both vectors with one counter.
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        differing += a[i] != b[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 1);

    // An absent text list is the int -1; an empty one the count 0.
    Message20103 absent;
    Message20103 empty;
    empty.entryList = std::make_unique<std::vector<wire::TextPtr>>();
    // Both forms take four bytes, so the sizes agree and only the content (-1 against 0) tells
    // them apart.
    EXPECT_EQ(bytesOf(absent).size(), bytesOf(empty).size());
    EXPECT_NE(bytesOf(absent), bytesOf(empty));

    // The derived 20000 ends with the int after the block; the base one has no int.
    Message20000Base base;
    Message20000 derived;
    EXPECT_EQ(bytesOf(derived).size(), bytesOf(base).size() + 4);

    // 10101 never carries the credentials it holds.
    Message10101 login;
    login.setAccountId(std::make_unique<LongId>(0x11223344, 0x55667788));
    login.setPassToken(std::make_unique<String>("secret-pass"));
    const std::vector<char> body = bytesOf(login);
    // Built from a range, the string keeps zero bytes, so the searches cover the whole body and
    // not just the part before the first zero.
    const std::string text(body.begin(), body.end());
    EXPECT_EQ(text.find("secret-pass"), std::string::npos);
    // These are the four bytes of the id's high part, 0x11223344, most significant first.
    EXPECT_EQ(text.find("\x11\x22\x33\x44"), std::string::npos);
}

TEST(SessionMessagesTest, LoginGroupsStopAtTheEndOfAShorterBody) {
    Message10101 full;
    full.clientPublicKey.assign("k", 1);
    const std::vector<char> body = bytesOf(full);
    // Leading part only: no group; the whole body: 13 counted groups.
    Message10101 whole;
    whole.setBody(body.data(), static_cast<int32_t>(body.size()));
    ASSERT_TRUE(whole.decode());
    EXPECT_EQ(whole.groupCount, 13);

    Message10101 leading;
    leading.clientPublicKey.assign("k", 1);
    leading.encode();
    const int32_t leadingLength = 4 + 1 + 4; // key block (1 byte) and a null credentials block
    Message10101 shortOne;
    // The same body is offered with only its first 9 bytes, which ends exactly where the first
    // group would begin. Decoding still succeeds there.
    shortOne.setBody(body.data(), leadingLength);
    ASSERT_TRUE(shortOne.decode());
    EXPECT_EQ(shortOne.groupCount, 0);
}

// Unlike 10101, which may end before its groups, these messages need their complete body: any
// shorter prefix has to be refused.
TEST(SessionMessagesTest, EveryTruncatedBodyFailsCleanly) {
    std::vector<std::function<std::unique_ptr<Message>()>> makers = {
        [] {
            auto m = std::make_unique<Message20104>();
            fill20104(*m);
            return std::unique_ptr<Message>(std::move(m));
        },
        [] {
            auto m = std::make_unique<Message20103>();
            m->reasonText = std::make_unique<String>("r");
            m->identityTexts[0] = std::make_unique<String>("x");
            return std::unique_ptr<Message>(std::move(m));
        },
        [] {
            auto m = std::make_unique<Message20132>();
            m->passToken = std::make_unique<String>("p");
            return std::unique_ptr<Message>(std::move(m));
        },
    };
    for (auto& make : makers) {
        std::unique_ptr<Message> source = make();
        const std::vector<char> body = bytesOf(*source);
        // Runs from the empty body up to one byte short of the whole; the full length is left out
        // because it decodes.
        for (size_t cut = 0; cut < body.size(); ++cut) {
            MessagePtr target = MessageFactory(0).createMessage(source->messageType());
            target->setBody(body.data(), static_cast<int32_t>(cut));
            EXPECT_FALSE(target->decode()) << source->messageType() << " cut at " << cut;
            // Clearing after a failed decode exercises the release of a message that may be only
            // partly filled.
            target->clear();
        }
    }
}

} // namespace
} // namespace ql
