#include "files/PendingSignIn.h"

#include <array>
#include <cstdint>
#include <memory>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "files/PendingSignInTexts.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

namespace texts = pending_sign_in_texts;

namespace {

constexpr int kMaxTokenLength = 64 * 1024;
constexpr int kMaxRecordLength = 64 * 1024;
constexpr uint8_t kNotBase64 = 64;

// Value of each byte in the Base64 alphabets (both '+' '/' and '-' '_' for 62 and 63); 64 for others.
constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& value : table) {
        value = kNotBase64;
    }
    for (int i = 0; i < 26; ++i) {
        table[static_cast<size_t>('A' + i)] = static_cast<uint8_t>(i);
        table[static_cast<size_t>('a' + i)] = static_cast<uint8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i) {
        table[static_cast<size_t>('0' + i)] = static_cast<uint8_t>(52 + i);
    }
    table['+'] = 62;
    table['-'] = 62;
    table['/'] = 63;
    table['_'] = 63;
    return table;
}

constexpr std::array<uint8_t, 256> kDecodeTable = makeDecodeTable();

// The string member key of object, or null when it is missing or not a string.
const String* stringMember(const JsonObject* object, const char* key) {
    const JsonNode* member = object != nullptr ? object->find(key) : nullptr;
    const JsonString* text = member != nullptr ? member->asString() : nullptr;
    return text != nullptr ? text->getValue() : nullptr;
}

} // namespace

IAccountStore::~IAccountStore() = default;

std::string decodeBase64Text(std::string_view text) {
    size_t count = 0;
    while (count < text.size() && kDecodeTable[static_cast<uint8_t>(text[count])] < kNotBase64) {
        ++count;
    }
    std::string out;
    out.reserve(count / 4 * 3 + 3);
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; i < count; ++i) {
        bits = (bits << 6) | kDecodeTable[static_cast<uint8_t>(text[i])];
        if (++held == 4) {
            out.push_back(static_cast<char>((bits >> 16) & 0xFF));
            out.push_back(static_cast<char>((bits >> 8) & 0xFF));
            out.push_back(static_cast<char>(bits & 0xFF));
            bits = 0;
            held = 0;
        }
    }
    if (held == 2) {
        out.push_back(static_cast<char>((bits >> 4) & 0xFF));
    } else if (held == 3) {
        out.push_back(static_cast<char>((bits >> 10) & 0xFF));
        out.push_back(static_cast<char>((bits >> 2) & 0xFF));
    }
    return out;
}

String getTokenClaim(const String& token, const char* key) {
    if (token.isEmpty() || key == nullptr) {
        return String();
    }
    if (token.length() > kMaxTokenLength) {
        debugLog(String::format(texts::kTokenTooLong, kMaxTokenLength));
        return String();
    }
    const std::string_view text = token.view();
    const size_t first = text.find(texts::kTokenSeparator);
    const size_t last = text.rfind(texts::kTokenSeparator);
    if (first == std::string_view::npos || first == 0 || last == first) {
        return String();
    }
    const std::string payload = decodeBase64Text(text.substr(first + 1, last - first - 1));
    if (payload.empty()) {
        return String();
    }
    const std::unique_ptr<JsonNode> claims(parseJsonStrict(payload.data(), payload.size()));
    const String* claim = stringMember(claims != nullptr ? claims->asObject() : nullptr, key);
    return claim != nullptr ? *claim : String();
}

String getTokenClaim(IAccountStore& store) {
    return getTokenClaim(store.currentToken(), texts::kAccountIdClaim);
}

String currentAccountId(IAccountStore& store) {
    if (store.stateText() == String(texts::kSignedOutState)) {
        return String();
    }
    return getTokenClaim(store);
}

bool writePendingSignIn(IAccountStore& store, const String& email, bool rememberMe) {
    // {"email":…,"rememberMe":…,"accountId":…} in this order, compact.
    StringBuilder out;
    out.appendChar('{');
    writeJsonString(std::string_view(texts::kEmailMember), out);
    out.appendChar(':');
    writeJsonString(email, out);
    out.appendChar(',');
    writeJsonString(std::string_view(texts::kRememberMeMember), out);
    out.appendChar(':');
    out.append(rememberMe ? "true" : "false");
    out.appendChar(',');
    writeJsonString(std::string_view(texts::kAccountIdMember), out);
    out.appendChar(':');
    writeJsonString(currentAccountId(store), out);
    out.appendChar('}');
    const String text = out.toString();
    if (!store.writeText(String(texts::kRecordName), text)) {
        reportError(texts::kRecordNotStored, true);
        return false;
    }
    return true;
}

std::optional<PendingSignIn> readPendingSignIn(IAccountStore& store) {
    const String text = store.readText(String(texts::kRecordName));
    if (text.isEmpty()) {
        return std::nullopt; // no record
    }
    std::unique_ptr<JsonNode> document;
    if (text.length() <= kMaxRecordLength) {
        document.reset(parseJsonStrict(text.c_str(), static_cast<size_t>(text.length())));
    }
    const JsonObject* record = document != nullptr ? document->asObject() : nullptr;
    const String* email = stringMember(record, texts::kEmailMember);
    const JsonNode* rememberMeNode = record != nullptr ? record->find(texts::kRememberMeMember) : nullptr;
    const JsonBoolean* rememberMe = rememberMeNode != nullptr ? rememberMeNode->asBoolean() : nullptr;
    const JsonNode* accountIdNode = record != nullptr ? record->find(texts::kAccountIdMember) : nullptr;
    const String* accountId = stringMember(record, texts::kAccountIdMember);
    // An absent remember-me choice reads as false; a member of another kind makes the record unreadable.
    const bool valid = email != nullptr && (rememberMeNode == nullptr || rememberMe != nullptr) &&
                       (accountIdNode == nullptr || accountId != nullptr);
    if (!valid) {
        debugLog(texts::kRecordUnreadable);
        return std::nullopt;
    }
    PendingSignIn result;
    result.email = *email;
    result.rememberMe = rememberMe != nullptr && rememberMe->getValue();
    if (accountId != nullptr) {
        result.accountId = *accountId;
    }
    if (!(result.accountId == currentAccountId(store))) {
        return std::nullopt;
    }
    return result;
}

} // namespace ql
