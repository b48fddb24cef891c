#include "files/RunStateFile.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "core/Log.h"
#include "core/Time.h"
#include "files/FileOperations.h"
#include "files/RunStateTexts.h"
#include "files/StandardDirectories.h"

namespace ql {

namespace texts = run_state_texts;
using Json = nlohmann::ordered_json;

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

// One event as a JSON object: its members, the category's registered name and the time stamp made from
// the base time and the elapsed milliseconds.
Json buildEntryJson(const std::map<int32_t, String>& categoryNames, int64_t baseTime, const RunEvent& event) {
    const auto name = categoryNames.find(event.category);
    Json entry = Json::object();
    entry[texts::kEntryNameKey] = toStd(event.name);
    entry[texts::kEntryCategoryKey] = name != categoryNames.end() ? toStd(name->second) : std::string();
    entry[texts::kEntryTextKey] = toStd(event.text);
    entry[texts::kEntryCodeKey] = event.code;
    entry[texts::kEntryElapsedKey] = event.elapsedMilliseconds;
    entry[texts::kEntryTimestampKey] = baseTime + static_cast<int64_t>(event.elapsedMilliseconds / 1000.0f);
    entry[texts::kEntryDetailKey] = toStd(event.detail);
    entry[texts::kEntryValueKey] = event.value;
    return entry;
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
    Json events = Json::array();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const RunEvent& event : events_) {
            events.push_back(buildEntryJson(categoryNames_, baseTime_, event));
        }
        events.push_back(buildEntryJson(categoryNames_, baseTime_, closingEvent()));
    }
    Json document = Json::object();
    document[toStd(runName_)] = std::move(events);
    // Texts that are not UTF-8 are written with replacement characters rather than failing the document.
    return fromStd(document.dump(-1, ' ', false, Json::error_handler_t::replace));
}

String RunStateFile::openStateFile() {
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
    const String path = openStateFile();
    if (path.isEmpty()) {
        return false; // reported; the next write tries again
    }
    const String text = toJson();
    if (writeText(path, text)) {
        lastWriteLength_ = text.length();
        return true;
    }
    const String copyPath = fallbackPath(runName_);
    reportError(String::format(texts::kStateWriteFailed, path.c_str(), copyPath.c_str()));
    return writeCopy(copyPath);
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
    const Json document = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    // The shape written by toJson: one member holding an array of objects with a string name and text.
    bool valid = document.is_object() && document.size() == 1 && document.begin().value().is_array() &&
                 !document.begin().value().empty();
    if (valid) {
        for (const Json& entry : document.begin().value()) {
            const auto name = entry.is_object() ? entry.find(texts::kEntryNameKey) : entry.end();
            const auto text = entry.is_object() ? entry.find(texts::kEntryTextKey) : entry.end();
            if (!entry.is_object() || name == entry.end() || !name->is_string() || text == entry.end() ||
                !text->is_string()) {
                valid = false;
                break;
            }
        }
    }
    if (!valid) {
        debugLog(String::format(texts::kUnreadableState, path.c_str()));
        return std::nullopt;
    }
    const Json& events = document.begin().value();
    RunStateSummary summary;
    summary.runName = fromStd(document.begin().key());
    summary.eventCount = static_cast<int32_t>(events.size());
    summary.lastEventName = fromStd(events.back().find(texts::kEntryNameKey)->get<std::string>());
    summary.lastEventText = fromStd(events.back().find(texts::kEntryTextKey)->get<std::string>());
    return summary;
}

} // namespace ql
