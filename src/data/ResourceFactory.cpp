#include "data/ResourceFactory.h"

#include <climits>
#include <shared_mutex>

#include "stream/OpenStream.h"
#include "stream/Stream.h"
#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistryTexts.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

namespace {
constexpr size_t kSharedParseFrom = 16u << 20;

// Calls take it shared while they run; setting the listener takes it alone.
std::shared_mutex gParsedListenerMutex;
ICsvParsedListener* gParsedListener = nullptr;

std::string lowerAscii(const char* text) {
    std::string out(text ? text : "");
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool endsWithIgnoringCase(const std::string& text, const std::string& lowerSuffix) {
    if (lowerSuffix.size() > text.size()) {
        return false;
    }
    const size_t offset = text.size() - lowerSuffix.size();
    for (size_t i = 0; i < lowerSuffix.size(); ++i) {
        char c = text[offset + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != lowerSuffix[i]) {
            return false;
        }
    }
    return true;
}

template <class Entry>
std::shared_ptr<ResourceEntry> makeEntry(const ResourcePathRecord& record) {
    return std::make_shared<Entry>(record.path, record.flags);
}

} // namespace

CsvPayload::CsvPayload(std::unique_ptr<CsvSection> section) : section_(std::move(section)) {}

CsvPayload::~CsvPayload() = default;

std::vector<String> CsvPayload::itemNames() const {
    std::vector<String> names;
    const CsvTable* table = section_ != nullptr ? section_->getTable() : nullptr;
    if (table == nullptr) return names;
    names.reserve(static_cast<size_t>(table->getRowCount()));
    for (int i = 0; i < table->getRowCount(); ++i) {
        if (const CsvRow* row = table->getRow(i)) names.push_back(row->getName());
    }
    return names;
}

bool readResourceFile(const std::string& path, MappedBuffer& out, String& failure, unsigned mode) {
    StreamPtr stream = openStream(path, mode);
    if (!Stream::isOpen(stream)) {
        failure = resource_texts::kCannotOpen;
        return false;
    }
    const uint64_t size = stream->size();
    if (size > kMaxResourceFileBytes) {
        failure = String::format(resource_texts::kTooLarge, static_cast<unsigned long long>(kMaxResourceFileBytes));
        return false;
    }
    MappedBuffer bytes = stream->contents();
    if (bytes.length() != size) {
        failure = resource_texts::kReadShort;
        return false;
    }
    out = std::move(bytes);
    return true;
}

void setCsvParsedListener(ICsvParsedListener* listener) {
    std::unique_lock<std::shared_mutex> lock(gParsedListenerMutex);
    gParsedListener = listener;
}

std::shared_ptr<ResourcePayload> CsvResourceEntry::loadPayload(String& failure) {
    const String name(path().c_str());
    setTableName(name);
    MappedBuffer bytes;
    if (!readResourceFile(path(), bytes, failure, openMode())) {
        return nullptr;
    }
    if (bytes.length() > static_cast<uint64_t>(INT_MAX)) {
        failure = resource_texts::kCsvTooLarge;
        return nullptr;
    }
    std::unique_ptr<CsvSection> section;
    {
        // Cells that stay texts keep places in the file's bytes rather than copies, until they are read.
        const char* data = reinterpret_cast<const char*>(bytes.data());
        const size_t length = static_cast<size_t>(bytes.length());
        CsvSourceBytesScope source(std::make_shared<const MappedBuffer>(std::move(bytes)), data, length);
        // A very large table's lines are shared with the loader's workers. Below that size, waking them and
        // joining their parts costs more than it saves: the workers do better loading the other files.
        const int helperCount = length >= kSharedParseFrom ? ResourceLoader::instance().getWorkerCount() : 0;
        CsvParseHelpers helpers(
            [](std::function<void()> call) { return ResourceLoader::instance().postHelperTask(std::move(call)); },
            helperCount);
        section = std::make_unique<CsvSection>(data, static_cast<int>(length), tableName());
    }
    if (section->hasFailed()) {
        failure = resource_texts::kCsvBroken;
        return nullptr;
    }
    auto payload = std::make_shared<CsvPayload>(std::move(section));
    std::shared_lock<std::shared_mutex> lock(gParsedListenerMutex);
    if (gParsedListener != nullptr) {
        gParsedListener->onCsvParsed(path(), payload);
    }
    return payload;
}

std::shared_ptr<ResourcePayload> BytesResourceEntry::loadPayload(String& failure) {
    MappedBuffer bytes;
    if (!readResourceFile(path(), bytes, failure)) {
        return nullptr;
    }
    return std::make_shared<BytesPayload>(std::move(bytes), resourceKind());
}

JsonDocumentPayload::JsonDocumentPayload(std::unique_ptr<JsonNode> document) : document_(std::move(document)) {}

JsonDocumentPayload::~JsonDocumentPayload() = default;

std::unique_ptr<JsonNode> JsonDocumentPayload::takeDocument() {
    return std::move(document_);
}

JsonDocumentEntry::~JsonDocumentEntry() {
    characterCount_.store(0, std::memory_order_release);
    // The entry's hold on the loaded tree goes first; a reader that still holds the payload keeps it.
    detachPayload().reset();
}

std::shared_ptr<ResourcePayload> JsonDocumentEntry::loadPayload(String& failure) {
    MappedBuffer bytes;
    if (!readResourceFile(path(), bytes, failure)) {
        return nullptr;
    }
    const String text = String::fromBytes(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.length()), -1);
    std::unique_ptr<JsonNode> document(parser_ == Parser::kObject ? parseJsonObject(text) : parseJson(text));
    characterCount_.store(text.countCharacters(), std::memory_order_release);
    if (document == nullptr) {
        failure = String::format("resource: %s does not parse as a JSON document", path().c_str());
        return nullptr;
    }
    return std::make_shared<JsonDocumentPayload>(std::move(document));
}

ResourceFactory& ResourceFactory::instance() {
    static ResourceFactory factory;
    return factory;
}

ResourceFactory::ResourceFactory() {
    registerBuiltIns();
}

void ResourceFactory::registerBuiltIns() {
    ResourceKindRule csv;
    csv.creator = &makeEntry<CsvResourceEntry>;
    ResourceKindRule bytes;
    bytes.creator = &makeEntry<BytesResourceEntry>;
    kinds_.push_back({resource_texts::kCsvSuffix, csv});
    ResourceKindRule document;
    document.creator = &makeEntry<JsonValueDocumentEntry>;
    kinds_.push_back({resource_texts::kJsonSuffix, document});
    kinds_.push_back({resource_texts::kTextSuffix, bytes});
}

bool ResourceFactory::registerKind(const char* suffix, ResourceEntryCreator creator) {
    ResourceKindRule rule;
    rule.creator = creator;
    return registerKind(suffix, rule);
}

bool ResourceFactory::registerKind(const char* suffix, const ResourceKindRule& rule) {
    const std::string lower = lowerAscii(suffix);
    if (lower.empty() || rule.creator == nullptr) {
        reportError(String::format(resource_texts::kBadSuffix, lower.c_str()).c_str(), true);
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Kind& kind : kinds_) {
        if (kind.suffix == lower && kind.rule.requestedKind == rule.requestedKind) {
            reportError(String::format(resource_texts::kSuffixTaken, lower.c_str()).c_str(), true);
            return false;
        }
    }
    kinds_.push_back({lower, rule});
    return true;
}

bool ResourceFactory::unregisterKind(const char* suffix) {
    const std::string lower = lowerAscii(suffix);
    std::lock_guard<std::mutex> lock(mutex_);
    const size_t before = kinds_.size();
    std::erase_if(kinds_, [&](const Kind& kind) { return kind.suffix == lower; });
    return kinds_.size() != before;
}

void ResourceFactory::resetKinds() {
    std::lock_guard<std::mutex> lock(mutex_);
    kinds_.clear();
    registerBuiltIns();
}

std::string ResourceFactory::matchedName(const std::string& path, bool& suffixed) {
    std::string name = path.substr(0, path.find(kQuerySeparator));
    const size_t plus = name.find(kSuffixSeparator);
    suffixed = plus != std::string::npos;
    if (suffixed) {
        name.resize(plus);
    }
    const size_t dot = name.rfind(kExtensionSeparator);
    if (dot == std::string::npos || dot + 1 == name.size()) {
        name.clear();
    }
    return name;
}

ResourceKindRule ResourceFactory::chooseRule(const std::string& path, int32_t requestedKind, bool& suffixed) const {
    const std::string name = matchedName(path, suffixed);
    ResourceKindRule chosen;
    if (name.empty()) {
        return chosen;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    size_t best = 0;
    bool bestForRequest = false;
    for (const Kind& kind : kinds_) {
        const bool forRequest = kind.rule.requestedKind >= 0;
        if (forRequest && kind.rule.requestedKind != requestedKind) continue;
        // The longest suffix wins; of one suffix, the rule for the requested kind.
        const bool better = kind.suffix.size() > best || (kind.suffix.size() == best && forRequest && !bestForRequest);
        if (better && endsWithIgnoringCase(name, kind.suffix)) {
            best = kind.suffix.size();
            bestForRequest = forRequest;
            chosen = kind.rule;
        }
    }
    return chosen;
}

bool ResourceFactory::hasKindFor(const std::string& path) const {
    bool suffixed = false;
    return chooseRule(path, -1, suffixed).creator != nullptr;
}

std::shared_ptr<ResourceEntry> ResourceFactory::createEntry(const ResourcePathRecord& record,
                                                            int32_t requestedKind) const {
    bool suffixed = false;
    const ResourceKindRule chosen = chooseRule(record.path, requestedKind, suffixed);
    if (chosen.creator == nullptr) {
        return nullptr;
    }
    if (chosen.warning != nullptr) {
        warningLog(String::format(chosen.warning, record.path.c_str()).c_str());
    }
    ResourceEntryCreator creator = suffixed && chosen.suffixedCreator != nullptr ? chosen.suffixedCreator : chosen.creator;
    return creator(record);
}

std::shared_ptr<ResourceEntry> PlainResourceFactory::createEntry(const ResourcePathRecord& record,
                                                                 int32_t requestedKind) {
    if (record.path.find(ResourceFactory::kSuffixSeparator) != std::string::npos) {
        return ResourceFactory::instance().createEntry(record, requestedKind);
    }
    return std::make_shared<PlainFileResourceEntry>(record.path, record.flags);
}

} // namespace ql
