#include "files/RunStateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/Log.h"
#include "core/StringBuilder.h"
#include "core/Time.h"
#include "files/FileOperations.h"
#include "files/RunStateTexts.h"
#include "files/StandardDirectories.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

namespace texts = run_state_texts;

namespace {

std::string toStd(const String& text) {
    return std::string(text.c_str(), static_cast<size_t>(text.length()));
}

String fromStd(const std::string& text) {
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

// The text before the last '/' or '\\'; empty when there is none.
String parentOf(const String& path) {
    const std::string text = toStd(path);
    const size_t slash = text.find_last_of("/\\");
    return slash == std::string::npos ? String() : fromStd(text.substr(0, slash));
}

void writeKey(const char* key, StringBuilder& out) {
    writeJsonString(std::string_view(key), out);
    out.appendChar(':');
}

// One event as a compact JSON object: its members, the category's registered name and the time stamp made
// from the base time and the elapsed milliseconds. Member order and number forms are those of the files
// already written.
void writeEntryJson(const std::map<int32_t, String>& categoryNames, int64_t baseTime, const RunEvent& event,
                    StringBuilder& out) {
    const auto name = categoryNames.find(event.category);
    out.appendChar('{');
    writeKey(texts::kEntryNameKey, out);
    writeJsonString(event.name, out);
    out.appendChar(',');
    writeKey(texts::kEntryCategoryKey, out);
    writeJsonString(name != categoryNames.end() ? name->second.view() : std::string_view(), out);
    out.appendChar(',');
    writeKey(texts::kEntryTextKey, out);
    writeJsonString(event.text, out);
    out.appendChar(',');
    writeKey(texts::kEntryCodeKey, out);
    out.appendInt64(event.code);
    out.appendChar(',');
    writeKey(texts::kEntryElapsedKey, out);
    writeJsonDouble(static_cast<double>(event.elapsedMilliseconds), out);
    out.appendChar(',');
    writeKey(texts::kEntryTimestampKey, out);
    out.appendInt64(baseTime + static_cast<int64_t>(event.elapsedMilliseconds / 1000.0f));
    out.appendChar(',');
    writeKey(texts::kEntryDetailKey, out);
    writeJsonString(event.detail, out);
    out.appendChar(',');
    writeKey(texts::kEntryValueKey, out);
    out.appendInt64(event.value);
    out.appendChar('}');
}

// The string member key of entry, or null.
const String* stringMember(const JsonObject* entry, const char* key) {
    const JsonNode* member = entry != nullptr ? entry->find(key) : nullptr;
    const JsonString* text = member != nullptr ? member->asString() : nullptr;
    return text != nullptr ? text->getValue() : nullptr;
}

bool isFileNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

bool writeText(const String& path, const String& text) {
    if (!writeFileAtomically(path, text.c_str(), static_cast<size_t>(text.length()))) {
        return false;
    }
    excludeFromBackup(path);
    return true;
}

} // namespace

RunStateFile::RunStateFile(const String& runName) : runName_(runName), startTicks_(getTimeTicks()) {}

void RunStateFile::addEvent(const RunEvent& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
}

void RunStateFile::setOpen(bool open) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = open;
}

bool RunStateFile::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

void RunStateFile::setSharedDetail(const String& detail) {
    std::lock_guard<std::mutex> lock(mutex_);
    sharedDetail_ = detail;
}

void RunStateFile::setSharedValue(int32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    sharedValue_ = value;
}

void RunStateFile::setCategoryName(int32_t category, const String& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    categoryNames_[category] = name;
}

void RunStateFile::setBaseTime(int64_t seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    baseTime_ = seconds;
}

void RunStateFile::setStartTicks(int64_t ticks) {
    std::lock_guard<std::mutex> lock(mutex_);
    startTicks_ = ticks;
}

RunEvent RunStateFile::closingEvent() const {
    RunEvent event;
    event.name = texts::kClosingEventName;
    if (open_) {
        event.category = kOpenCategory;
        event.text = String::format(texts::kOpenRunTextFormat, runName_.c_str());
    } else {
        event.category = kClosedCategory;
        event.text = texts::kClosedRunText;
    }
    event.elapsedMilliseconds = elapsedMillisecondsF(startTicks_, getTimeTicks());
    event.detail = sharedDetail_;
    event.value = sharedValue_;
    return event;
}

String RunStateFile::toJson() const {
    // Texts that are not UTF-8 are written with replacement characters rather than failing the document.
    StringBuilder out;
    out.appendChar('{');
    writeJsonString(runName_, out);
    out.append(":[", 2);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const RunEvent& event : events_) {
            writeEntryJson(categoryNames_, baseTime_, event, out);
            out.appendChar(',');
        }
        writeEntryJson(categoryNames_, baseTime_, closingEvent(), out);
    }
    out.append("]}", 2);
    return out.toString();
}

String RunStateFile::stateFilePath() {
    String secondary = getSecondaryDocumentsDirectory();
    while (secondary.length() > 1 && secondary.c_str()[secondary.length() - 1] == texts::kPathSeparator) {
        secondary = secondary.substring(0, secondary.getCharacterCount() - 1);
    }
    const String folder = joinPath(parentOf(secondary), String(texts::kStateFolderName), texts::kPathSeparator);
    createDirectory(folder);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reportError(String::format(texts::kNoStateFolder, folder.c_str()));
        return String();
    }
    return joinPath(folder, String(texts::kStateFileName), texts::kPathSeparator);
}

int RunStateFile::openStateFile() {
    const String path = stateFilePath();
    if (path.isEmpty()) {
        return -1; // reported
    }
    const int fd = ::open(path.c_str(), texts::kStateFileOpenFlags, texts::kStateFilePermissions);
    if (fd < 0) {
        reportError(String::format(texts::kStateOpenFailed, path.c_str()));
    }
    return fd;
}

String RunStateFile::fallbackPath(const String& runName) {
    std::string name = toStd(runName);
    for (char& c : name) {
        if (!isFileNameCharacter(c)) {
            c = texts::kFallbackNameReplacement;
        }
    }
    const String fileName = String::format(texts::kFallbackNameFormat, name.c_str());
    const String folder = joinPath(getSecondaryDocumentsDirectory(), String(texts::kFallbackFolderName));
    return joinPath(folder, fileName);
}

bool RunStateFile::writeCopy(const String& path) const {
    const String folder = parentOf(path);
    if (!folder.isEmpty()) {
        createDirectory(folder);
    }
    return writeText(path, toJson());
}

bool RunStateFile::write() {
    if (file_ == nullptr) {
        const int fd = openStateFile();
        if (fd < 0) {
            return false; // reported; the next write tries again
        }
        file_ = ::fdopen(fd, texts::kStateStreamMode);
        if (file_ == nullptr) {
            ::close(fd);
            const String copyPath = fallbackPath(runName_);
            reportError(String::format(texts::kStateWriteFailed, stateFilePath().c_str(), copyPath.c_str()));
            return writeCopy(copyPath); // the handle stays unset: the next write tries the state file again
        }
        lastWriteLength_ = 0;
    }
    const String text = toJson();
    // The document is written over the previous one in place; blanks cover what remains of a longer one.
    std::rewind(file_);
    std::fwrite(text.c_str(), 1, static_cast<size_t>(text.length()), file_);
    int64_t position = text.length();
    for (; position < lastWriteLength_; ++position) {
        std::fputc(' ', file_);
    }
    std::fflush(file_);
    lastWriteLength_ = position;
    return std::ferror(file_) == 0;
}

RunStateFile::~RunStateFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

std::optional<RunStateSummary> RunStateFile::readStateFile(const String& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt; // no document yet
    }
    std::string bytes;
    char buffer[8192];
    bool tooLarge = false;
    for (;;) {
        const size_t n = std::fread(buffer, 1, sizeof(buffer), file);
        if (n == 0) {
            break;
        }
        if (bytes.size() + n > static_cast<size_t>(kMaxStateFileBytes)) {
            tooLarge = true;
            break;
        }
        bytes.append(buffer, n);
    }
    std::fclose(file);
    if (tooLarge) {
        debugLog(String::format(texts::kStateTooLarge, path.c_str(), kMaxStateFileBytes));
        return std::nullopt;
    }
    const std::unique_ptr<JsonNode> document(parseJsonStrict(bytes.data(), bytes.size()));
    // The shape written by toJson: one member holding an array of objects with a string name and text.
    const JsonObject* root = document != nullptr ? document->asObject() : nullptr;
    const JsonArray* events = root != nullptr && root->size() == 1 ? root->childAt(0)->asArray() : nullptr;
    bool valid = events != nullptr && !events->isEmpty();
    for (int i = 0; valid && i < events->size(); ++i) {
        const JsonNode* entry = events->get(i);
        const JsonObject* object = entry != nullptr ? entry->asObject() : nullptr;
        valid = stringMember(object, texts::kEntryNameKey) != nullptr &&
                stringMember(object, texts::kEntryTextKey) != nullptr;
    }
    if (!valid) {
        debugLog(String::format(texts::kUnreadableState, path.c_str()));
        return std::nullopt;
    }
    const JsonObject* last = events->get(events->size() - 1)->asObject();
    RunStateSummary summary;
    summary.runName = root->keyAt(0);
    summary.eventCount = static_cast<int32_t>(events->size());
    summary.lastEventName = *stringMember(last, texts::kEntryNameKey);
    summary.lastEventText = *stringMember(last, texts::kEntryTextKey);
    return summary;
}

} // namespace ql
