#include "files/RemoteDocumentRequest.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "core/Log.h"
#include "files/DownloadQueue.h"
#include "files/RemoteDocumentTexts.h"
#include "files/StandardDirectories.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

namespace texts = remote_document_texts;

namespace {

constexpr int kSlotCount = 2;

enum class ReadOutcome { Read, Missing, TooLarge };

// The whole file, when it exists and holds at most maxBytes bytes.
ReadOutcome readSmallFile(const char* path, size_t maxBytes, std::string& bytes) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return ReadOutcome::Missing;
    }
    bytes.clear();
    char buffer[4096];
    ReadOutcome outcome = ReadOutcome::Read;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof(buffer), file);
        if (n == 0) {
            break;
        }
        if (bytes.size() + n > maxBytes) {
            outcome = ReadOutcome::TooLarge;
            break;
        }
        bytes.append(buffer, n);
    }
    std::fclose(file);
    return outcome;
}

// The characters that end a word of the document (those of isspace in the C locale).
bool isWordBreak(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

String stringMember(const JsonObject& document, const char* key) {
    const JsonNode* member = document.find(key);
    const JsonString* text = member != nullptr ? member->asString() : nullptr;
    if (text == nullptr || !text->hasValue()) {
        debugLog(String::format(texts::kMemberType, key, "string"));
        return String();
    }
    return text->text();
}

// A number member as an int: fractions are cut off and values beyond the int range are clamped.
int32_t intMember(const JsonObject& document, const char* key) {
    const JsonNode* member = document.find(key);
    const JsonNumber* number = member != nullptr ? member->asNumber() : nullptr;
    if (number == nullptr) {
        debugLog(String::format(texts::kMemberType, key, "number"));
        return 0;
    }
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    if (!number->isFloat()) {
        const int64_t value = number->getInt64();
        return value < kMin ? static_cast<int32_t>(kMin)
                            : value > kMax ? static_cast<int32_t>(kMax) : static_cast<int32_t>(value);
    }
    const double value = number->getDouble();
    if (!(value >= kMin)) { // NaN too
        return value > 0 ? static_cast<int32_t>(kMax) : static_cast<int32_t>(kMin);
    }
    return value > kMax ? static_cast<int32_t>(kMax) : static_cast<int32_t>(value);
}

} // namespace

RemoteDocumentRequest::RemoteDocumentRequest() : queue_(std::make_unique<DownloadQueue>(kSlotCount, nullptr)) {}

RemoteDocumentRequest::~RemoteDocumentRequest() = default;

void RemoteDocumentRequest::reset() {
    secondText_ = String();
    firstText_ = String();
    firstNumber_ = 0;
    secondNumber_ = 0;
    address_ = String();
    readDue_ = true;
}

String RemoteDocumentRequest::getDocumentPath() {
    return getSecondaryDocumentsDirectory() + texts::kDocumentFileName;
}

bool RemoteDocumentRequest::start(int32_t a, int32_t b, int32_t c) {
    const String address = String::format(texts::kAddressFormat, address_.c_str(), a, b, c);
    if (!address.startsWith(texts::kRequiredScheme)) {
        reportError(String::format(texts::kNotHttps, address.c_str()));
        return false;
    }
    lastAddress_ = address;
    queue_->enqueue(address, getDocumentPath(), String(), kMaxDocumentBytes);
    readDue_ = true;
    return true;
}

int RemoteDocumentRequest::poll() {
    queue_->poll();
    const unsigned busy = queue_->getBusyCount();
    if (busy != 0) {
        return static_cast<int>(busy);
    }
    if (readDue_) {
        readDue_ = false;
        readResult();
    }
    return 0;
}

void RemoteDocumentRequest::readResult() {
    const String path = getDocumentPath();
    std::string bytes;
    switch (readSmallFile(path.c_str(), kMaxDocumentBytes, bytes)) {
    case ReadOutcome::Missing:
        return;
    case ReadOutcome::TooLarge:
        debugLog(String::format(texts::kTooLarge, path.c_str(), static_cast<unsigned>(kMaxDocumentBytes)));
        return;
    case ReadOutcome::Read:
        break;
    }
    // The document is one word: what follows its first blank, tab or line break is not read.
    size_t begin = 0;
    while (begin < bytes.size() && isWordBreak(bytes[begin])) {
        ++begin;
    }
    size_t end = begin;
    while (end < bytes.size() && !isWordBreak(bytes[end])) {
        ++end;
    }
    const std::unique_ptr<JsonNode> root(parseJsonStrict(bytes.data() + begin, end - begin));
    const JsonObject* document = root != nullptr ? root->asObject() : nullptr;
    if (document == nullptr) {
        debugLog(String::format(texts::kNotAnObject, path.c_str()));
        return;
    }
    if (document->has(texts::kErrorKey)) {
        debugLog(String::format(texts::kErrorAnswer, path.c_str()));
        return;
    }
    firstText_ = stringMember(*document, texts::kFirstTextKey);
    secondText_ = stringMember(*document, texts::kSecondTextKey);
    firstNumber_ = intMember(*document, texts::kFirstNumberKey);
    secondNumber_ = intMember(*document, texts::kSecondNumberKey);
}

String getSecondaryDocumentsFile() {
    return getSecondaryDocumentsDirectory() + texts::kSecondaryFileName;
}

} // namespace ql
