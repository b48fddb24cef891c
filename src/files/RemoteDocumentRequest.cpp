#include "files/RemoteDocumentRequest.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <limits>
#include <string>

#include "core/Log.h"
#include "files/DownloadQueue.h"
#include "files/RemoteDocumentTexts.h"
#include "files/StandardDirectories.h"

namespace ql {

namespace texts = remote_document_texts;

namespace {

using Json = nlohmann::json;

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

String stringMember(const Json& document, const char* key) {
    const auto member = document.find(key);
    if (member == document.end() || !member->is_string()) {
        debugLog(String::format(texts::kMemberType, key, "string"));
        return String();
    }
    const std::string& text = member->get_ref<const std::string&>();
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

// A number member as an int: fractions are cut off and values beyond the int range are clamped.
int32_t intMember(const Json& document, const char* key) {
    const auto member = document.find(key);
    if (member == document.end() || !member->is_number()) {
        debugLog(String::format(texts::kMemberType, key, "number"));
        return 0;
    }
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    if (member->is_number_unsigned()) {
        const auto value = member->get<uint64_t>();
        return value > static_cast<uint64_t>(kMax) ? static_cast<int32_t>(kMax) : static_cast<int32_t>(value);
    }
    if (member->is_number_integer()) {
        const auto value = member->get<int64_t>();
        return value < kMin ? static_cast<int32_t>(kMin)
                            : value > kMax ? static_cast<int32_t>(kMax) : static_cast<int32_t>(value);
    }
    const double value = member->get<double>();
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
    return joinPath(getSecondaryDocumentsDirectory(), String(texts::kDocumentFileName));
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
    const Json document = Json::parse(bytes, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
    if (!document.is_object()) {
        debugLog(String::format(texts::kNotAnObject, path.c_str()));
        return;
    }
    if (document.contains(texts::kErrorKey)) {
        debugLog(String::format(texts::kErrorAnswer, path.c_str()));
        return;
    }
    firstText_ = stringMember(document, texts::kFirstTextKey);
    secondText_ = stringMember(document, texts::kSecondTextKey);
    firstNumber_ = intMember(document, texts::kFirstNumberKey);
    secondNumber_ = intMember(document, texts::kSecondNumberKey);
}

String getSecondaryDocumentsFile() {
    return joinPath(getSecondaryDocumentsDirectory(), String(texts::kSecondaryFileName));
}

} // namespace ql
