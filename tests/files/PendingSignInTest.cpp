#include "files/PendingSignIn.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "LogCapture.h"
#include "core/ByteArray.h"
#include "core/TextCodecs.h"
#include "files/PendingSignInTexts.h"

namespace ql {
namespace {

std::string textOf(const String& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.length()));
}

std::string base64(const std::string& bytes) {
    std::string out(static_cast<size_t>(base64EncodedSize(static_cast<int>(bytes.size()))), '\0');
    encodeBase64(out.data(), reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(out.find('\0'));
    return out;
}

// A token whose payload is the given JSON text.
String tokenWithPayload(const std::string& json) {
    std::string token = "eyJhbGciOiJIUzI1NiJ9.";
    token.append(base64(json));
    token.append(".c2lnbmF0dXJl");
    return String(token.c_str());
}

// An account store in memory that records what it was asked.
class MemoryAccountStore : public IAccountStore {
public:
    String readText(const String& name) override {
        const auto it = texts.find(textOf(name));
        return it == texts.end() ? String() : String(it->second.c_str());
    }
    bool writeText(const String& name, const String& text) override {
        if (refuseWrites) {
            return false;
        }
        texts[textOf(name)] = textOf(text);
        return true;
    }
    String stateText() override { return state; }
    String currentToken() override { return token; }

    void signIn(const char* accountId) {
        state = "signedIn";
        std::string payload = "{\"iss\":\"x\",\"sub\":\"";
        payload.append(accountId);
        payload.append("\"}");
        token = tokenWithPayload(payload);
    }
    void signOut() {
        state = pending_sign_in_texts::kSignedOutState;
        token = String();
    }

    std::map<std::string, std::string> texts;
    String state = pending_sign_in_texts::kSignedOutState;
    String token;
    bool refuseWrites = false;
};

TEST(PendingSignInTest, Base64DecodingOfBothAlphabets) {
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {
        {"aGVsbG8=", "hello"},        // padding ends the text
        {"aGVsbG8", "hello"},         // unpadded: a last group of three characters gives two bytes
        {"aGk", "hi"},
        {"aA", "h"},
        {"a", ""},                    // a single left-over character gives nothing
        {"", ""},
        {"-_-_", std::string("\xfb\xff\xbf", 3)}, // URL-safe alphabet
        {"+/+/", std::string("\xfb\xff\xbf", 3)},
        {"aGk.rest", "hi"},           // any other character ends the text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeBase64Text(c.text), c.expected) << c.text;
    }
}

TEST(PendingSignInTest, TokenClaims) {
    const String token = tokenWithPayload("{\"sub\":\"acc-77\",\"n\":5}");
    EXPECT_EQ(textOf(getTokenClaim(token, "sub")), "acc-77");
    const struct {
        String token;
        const char* key;
    } empties[] = {
        {token, "n"},                                           // not a string
        {token, "missing"},
        {String(), "sub"},
        {String("abc.def"), "sub"},                             // one separator: first == last
        {String(".e30.x"), "sub"},                              // separator at index 0
        {tokenWithPayload("[\"sub\"]"), "sub"},                 // payload not an object
        {tokenWithPayload("{\"sub\":"), "sub"},                 // truncated payload
        {String("a.!!!.b"), "sub"},                             // nothing decodes
    };
    for (const auto& c : empties) {
        EXPECT_TRUE(getTokenClaim(c.token, c.key).isEmpty()) << textOf(c.token) << " " << c.key;
    }
    std::string huge = "x.";
    huge.append(70000, 'A');
    huge.append(".y");
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(getTokenClaim(String(huge.c_str()), "sub").isEmpty());
    ::testing::internal::GetCapturedStdout();
}

TEST(PendingSignInTest, RecordReadsBackForTheSameAccountOnly) {
    MemoryAccountStore store;
    store.signIn("acc-1");
    ASSERT_TRUE(writePendingSignIn(store, String("a@b.example"), true));
    EXPECT_EQ(store.texts.at("pendingSignIn"), R"({"email":"a@b.example","rememberMe":true,"accountId":"acc-1"})");

    std::optional<PendingSignIn> record = readPendingSignIn(store);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(textOf(record->email), "a@b.example");
    EXPECT_TRUE(record->rememberMe);
    EXPECT_EQ(textOf(record->accountId), "acc-1");

    store.signIn("acc-2");
    EXPECT_FALSE(readPendingSignIn(store).has_value());
    store.signOut();
    EXPECT_FALSE(readPendingSignIn(store).has_value());
}

// The record's text is stored on the device and read by later versions: its form stays what it was
// (compact, this member order, control characters as \u00XX, bytes that are not UTF-8 as U+FFFD, '/'
// and DEL as they are).
TEST(PendingSignInTest, RecordTextKeepsItsStoredForm) {
    MemoryAccountStore store;
    const char email[] = "a\"b\\c\x01\x1f\x7f/\xc3\xa9\xff@x.y";
    ASSERT_TRUE(writePendingSignIn(store, String::fromBytes(email, static_cast<int>(sizeof email - 1), -1), true));
    EXPECT_EQ(store.texts.at("pendingSignIn"),
              "{\"email\":\"a\\\"b\\\\c\\u0001\\u001f\x7f/\xc3\xa9\xef\xbf\xbd@x.y\",\"rememberMe\":true,"
              "\"accountId\":\"\"}");
    const std::optional<PendingSignIn> record = readPendingSignIn(store);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(textOf(record->email), "a\"b\\c\x01\x1f\x7f/\xc3\xa9\xef\xbf\xbd@x.y");
}

TEST(PendingSignInTest, RecordMadeWhileSignedOutReadsBackOnlyWhileSignedOut) {
    MemoryAccountStore store;
    ASSERT_TRUE(writePendingSignIn(store, String("x@y.example"), false));
    std::optional<PendingSignIn> record = readPendingSignIn(store);
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->accountId.isEmpty());
    EXPECT_FALSE(record->rememberMe);
    store.signIn("acc-1");
    EXPECT_FALSE(readPendingSignIn(store).has_value());
}

TEST(PendingSignInTest, DamagedRecordsReadAsAbsent) {
    MemoryAccountStore store;
    const char* cases[] = {
        R"({"email":"a@b","rememberMe":tr)",              // truncated
        R"(["a@b", true])",                                // not an object
        R"({"email":5,"rememberMe":true})",                // wrong type
        R"({"rememberMe":true})",                          // no e-mail
        R"({"email":"a@b","rememberMe":1})",               // a choice that is not a boolean
        R"({"email":"a@b","rememberMe":true,"accountId":7})",
        "\xff\xfe garbage",
    };
    for (const char* text : cases) {
        store.texts["pendingSignIn"] = text;
        std::optional<PendingSignIn> record;
        ::testing::internal::CaptureStdout();
        record = readPendingSignIn(store);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(record.has_value()) << text;
        EXPECT_NE(printed.find("not readable"), std::string::npos) << text; // logged
        EXPECT_EQ(printed.find("a@b"), std::string::npos);                  // without the record's text
    }
    // A record without an account id was made while signed out.
    store.texts["pendingSignIn"] = R"({"email":"a@b","rememberMe":false})";
    EXPECT_TRUE(readPendingSignIn(store).has_value());
    // Without a remember-me choice the record reads as not remembered.
    store.texts["pendingSignIn"] = R"({"email":"a@b"})";
    const std::optional<PendingSignIn> bare = readPendingSignIn(store);
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->rememberMe);
    store.texts.clear();
    EXPECT_FALSE(readPendingSignIn(store).has_value());
}

TEST(PendingSignInTest, RefusedWriteIsReported) {
    MemoryAccountStore store;
    store.refuseWrites = true;
    bool stored = true;
    EXPECT_EQ(test::errorsDuring([&] { stored = writePendingSignIn(store, String("a@b"), true); }), 1);
    EXPECT_FALSE(stored);
}

TEST(PendingSignInTest, TokenIsNeverLogged) {
    MemoryAccountStore store;
    store.signIn("acc-secret-id");
    store.refuseWrites = true;
    ::testing::internal::CaptureStdout();
    writePendingSignIn(store, String("a@b"), true);
    store.texts["pendingSignIn"] = std::string(R"({"email":)");
    store.refuseWrites = false;
    readPendingSignIn(store);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find(textOf(store.token)), std::string::npos);
    EXPECT_EQ(printed.find("acc-secret-id"), std::string::npos);
}

} // namespace
} // namespace ql
