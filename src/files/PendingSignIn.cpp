#include "files/PendingSignIn.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>

#include "core/Log.h"
#include "files/PendingSignInTexts.h"

namespace ql {

namespace texts = pending_sign_in_texts;
using Json = nlohmann::ordered_json;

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

std::string toStd(const String& text) {
    return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

String fromStd(const std::string& text) {
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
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
    const Json claims = Json::parse(payload, nullptr, /*allow_exceptions=*/false);
    if (!claims.is_object()) {
        return String();
    }
    const auto claim = claims.find(key);
    if (claim == claims.end() || !claim->is_string()) {
        return String();
    }
    return fromStd(claim->get<std::string>());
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
    Json record = Json::object();
    record[texts::kEmailMember] = toStd(email);
    record[texts::kRememberMeMember] = rememberMe;
    record[texts::kAccountIdMember] = toStd(currentAccountId(store));
    const String text = fromStd(record.dump(-1, ' ', false, Json::error_handler_t::replace));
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
    Json record;
    if (text.length() <= kMaxRecordLength) {
        record = Json::parse(text.view(), nullptr, /*allow_exceptions=*/false);
    }
    const auto email = record.is_object() ? record.find(texts::kEmailMember) : record.end();
    const auto rememberMe = record.is_object() ? record.find(texts::kRememberMeMember) : record.end();
    const auto accountId = record.is_object() ? record.find(texts::kAccountIdMember) : record.end();
    const bool valid = record.is_object() && email != record.end() && email->is_string() &&
                       rememberMe != record.end() && rememberMe->is_boolean() &&
                       (accountId == record.end() || accountId->is_string());
    if (!valid) {
        debugLog(texts::kRecordUnreadable);
        return std::nullopt;
    }
    PendingSignIn result;
    result.email = fromStd(email->get<std::string>());
    result.rememberMe = rememberMe->get<bool>();
    if (accountId != record.end()) {
        result.accountId = fromStd(accountId->get<std::string>());
    }
    if (!(result.accountId == currentAccountId(store))) {
        return std::nullopt;
    }
    return result;
}

} // namespace ql
