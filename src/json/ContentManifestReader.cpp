/*
 * Turns the text of a content manifest into a ContentManifest. Checks on the whole text come first
 * (size, UTF-8, a single JSON object, a bounded file list), and failing one returns null. After
 * that a bad member costs only itself or its entry, and the rest is kept. EntryReader reads the
 * flags and issues the member reports against one budget for the whole manifest.
 * installContentManifestReader registers the function as the manifest reader.
 */
#include "json/ContentManifestReader.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "stream/PackReader.h"
#include "core/Log.h"
#include "core/String.h"
#include "core/Utf8.h"
#include "files/ContentManifest.h"
#include "files/ContentUpdateTexts.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

namespace ct = contenttexts;

namespace {

// The text of a string node; false for any other node.
bool stringOf(const JsonNode* node, std::string& out) {
    // `out` is untouched when the result is false, so callers must test the result before using a
    // text they reuse between members.
    const JsonString* text = node != nullptr ? node->asString() : nullptr;
    const String* value = text != nullptr ? text->getValue() : nullptr;
    if (value == nullptr) {
        return false;
    }
    out.assign(value->c_str(), static_cast<size_t>(value->length()));
    return true;
}

// True when the bytes from pos on are JSON whitespace only.
bool onlySpaceAfter(const char* bytes, size_t length, int pos) {
    // A negative position counts as the start of the text.
    for (size_t i = pos < 0 ? 0 : static_cast<size_t>(pos); i < length; ++i) {
        const char c = bytes[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

String toString(const std::string& text) { return String::fromBytes(text.data(), static_cast<int>(text.size()), -1); }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isDigestText(const std::string& text) {
    // Exactly 40 hex digits, in either case. The case is kept as written.
    if (text.size() != 40) {
        return false;
    }
    for (char c : text) {
        if (!isHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// A version goes into download addresses: a short token of letters, digits, '.', '-' and '_'.
bool isVersionText(const std::string& text) {
    if (text.empty() || text.size() > ct::kMaxVersionBytes) {
        return false;
    }
    for (char c : text) {
        // The explicit ASCII ranges do not depend on the locale, and characters such as '/', ':'
        // and '%' are refused.
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                        c == '-' || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}


// Reads the members of one file object; reports are counted against the manifest's budget.
class EntryReader {
public:
    // The counter is held by reference and the origin as a bare pointer, so both must outlive the
    // reader.
    EntryReader(const char* origin, int& reportsLeft) : origin_(origin), reportsLeft_(reportsLeft) {}

    // A missing member is silently false. One of another type is also false, but is reported.
    bool readBool(const JsonObject& object, const char* member, size_t index) {
        const JsonNode* node = object.find(member);
        if (node == nullptr) {
            return false;
        }
        const JsonBoolean* flag = node->asBoolean();
        if (flag == nullptr) {
            typeMismatch(member, index, "boolean");
            return false;
        }
        return flag->getValue();
    }

    void typeMismatch(const char* member, size_t index, const char* type) {
        // Once the budget is spent further reports are dropped, so a long list of bad entries
        // cannot flood the log. Parsing goes on unchanged.
        if (reportsLeft_ > 0) {
            --reportsLeft_;
            debugLog(String::format(ct::kMemberTypeFormat, member, index, type));
        }
    }

    void refused(const String& text) {
        if (reportsLeft_ > 0) {
            --reportsLeft_;
            reportError(String::format("%s (%s)", text.c_str(), origin_).c_str(), false);
        }
    }

private:
    const char* origin_;
    int& reportsLeft_;
};
} // namespace

std::shared_ptr<const ContentManifest> readContentManifestText(const char* bytes, size_t length, const char* origin) {
    const char* where = origin ? origin : "";
    // A null pointer with length 0 is let through and treated as empty text.
    if (!bytes && length > 0) {
        return nullptr;
    }
    // Checked before the length is narrowed to int for the string and UTF-8 calls below.
    if (length > ct::kMaxManifestBytes) {
        reportError(String::format(ct::kManifestRefusedFormat, where, "too large").c_str(), false);
        return nullptr;
    }
    const char* begin = bytes ? bytes : "";
    std::unique_ptr<JsonNode> parsed;
    {
        JsonQuietErrorsScope quiet; // the refusal below is the one report
        const String source = String::fromBytes(begin, static_cast<int>(length), -1);
        // A byte-order mark (U+FEFF in UTF-8) is skipped.
        int pos = length >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        bool wellFormed = false;
        countUtf8Characters(reinterpret_cast<const uint8_t*>(begin), static_cast<int>(length), wellFormed);
        if (wellFormed) { // JSON text is UTF-8; a manifest with other bytes is refused whole
            parsed.reset(jsonParseValue(source, pos, nullptr));
        }
        // `pos` now stands behind the parsed value, so only whitespace may follow: "{} {}" is
        // refused.
        if (parsed != nullptr && !onlySpaceAfter(begin, length, pos)) {
            parsed.reset(); // one document per manifest: anything after it refuses the text
        }
    }
    // This pointer and all nodes found through it belong to `parsed`, which must live until the
    // members are copied.
    const JsonObject* document = parsed != nullptr ? parsed->asObject() : nullptr;
    if (document == nullptr) {
        reportError(String::format(ct::kManifestRefusedFormat, where, "not a JSON object").c_str(), false);
        return nullptr;
    }
    const JsonNode* listNode = document->find(ct::kFilesMember);
    const JsonArray* list = listNode != nullptr ? listNode->asArray() : nullptr;
    if (list == nullptr) {
        reportError(String::format(ct::kManifestRefusedFormat, where, "no file list").c_str(), false);
        return nullptr;
    }
    // Checked before the resize below, so the list cannot ask for an unbounded number of entries.
    if (static_cast<size_t>(list->size()) > ct::kMaxManifestFiles) {
        reportError(String::format(ct::kManifestRefusedFormat, where, "too many files").c_str(), false);
        return nullptr;
    }

    auto manifest = std::make_shared<ContentManifest>();
    int reportsLeft = ct::kMaxMemberReports;
    EntryReader reader(where, reportsLeft);

    std::string text;
    // A version that fails the check is reported and left unset, but the manifest is still
    // returned.
    if (stringOf(document->find(ct::kVersionMember), text)) {
        if (isVersionText(text)) {
            manifest->hasVersion_ = true;
            manifest->version_ = toString(text);
        } else {
            reader.refused(String::format(ct::kManifestRefusedFormat, where, "version"));
        }
    }
    if (stringOf(document->find(ct::kMinimumVersionMember), text)) {
        if (text.size() <= ct::kMaxVersionBytes) {
            manifest->hasMinimumVersion_ = true;
            manifest->minimumVersion_ = toString(text);
        }
    }

    // Every list position gets an entry up front, so indexes in reports match the list and an item
    // that is not an object leaves a default entry in place. The size stays fixed during the loop,
    // which keeps the `entry` reference valid.
    manifest->files_.resize(static_cast<size_t>(list->size()));
    for (int position = 0; position < list->size(); ++position) {
        const size_t index = static_cast<size_t>(position);
        ContentFileEntry& entry = manifest->files_[index];
        const JsonNode* item = list->get(position);
        const JsonObject* object = item != nullptr ? item->asObject() : nullptr;
        if (object == nullptr) {
            reader.typeMismatch("entry", index, "object");
            continue;
        }
        bool refused = false;
        const JsonNode* name = object->find(ct::kNameMember);
        if (stringOf(name, text)) {
            // A refused name marks the whole entry, while a missing name or one of another type
            // only leaves it empty.
            if (text.size() <= ct::kMaxNameBytes && isSafeRelativeName(text)) {
                entry.name = toString(text);
            } else {
                refused = true;
                reader.refused(String::format(ct::kNameRefusedFormat, index));
            }
        } else if (name != nullptr) {
            reader.typeMismatch(ct::kNameMember, index, "string");
        }
        const JsonNode* digest = object->find(ct::kDigestMember);
        if (stringOf(digest, text)) {
            if (isDigestText(text)) {
                entry.digest = toString(text);
            } else {
                refused = true;
                // The name was handled first so that this report can include it. It is empty if
                // the name was missing or refused.
                reader.refused(String::format(ct::kDigestRefusedFormat, entry.name.c_str()));
            }
        } else if (digest != nullptr) {
            reader.typeMismatch(ct::kDigestMember, index, "string");
        }
        // Name and digest are cleared together, so no entry keeps one without the other after a
        // refusal. The entry stays in the list, and it is counted once even if both were bad.
        if (refused) {
            entry.name = String();
            entry.digest = String();
            ++manifest->refused_;
        }
        if (const JsonNode* size = object->find(ct::kSizeMember)) {
            const JsonNumber* number = size->asNumber();
            // The null test must come first, and the sign test makes the unsigned cast below
            // valid. With it, 12 is accepted, while -1 and any number stored as a float are
            // reported and leave the size at its default.
            const bool whole = number != nullptr && !number->isFloat() && number->getInt64() >= 0;
            if (whole && static_cast<uint64_t>(number->getInt64()) <= ct::kDefaultMaxDownloadBytes) {
                entry.size = number->getInt64();
            } else {
                reader.typeMismatch(ct::kSizeMember, index, "size");
            }
        }
        // The flags are read for refused entries too.
        entry.downloadable = reader.readBool(*object, ct::kDownloadableMember, index);
        entry.firstPhase = reader.readBool(*object, ct::kFirstPhaseMember, index);
        entry.skip = reader.readBool(*object, ct::kSkipMember, index);
        entry.always = reader.readBool(*object, ct::kAlwaysMember, index);
        // If both constants name the same member, the value already read is reused. A second read
        // would report a wrong type twice and use up the budget.
        entry.include = std::string_view(ct::kIndexIncludeMember) == ct::kDownloadableMember
                            ? entry.downloadable
                            : reader.readBool(*object, ct::kIndexIncludeMember, index);
    }
    // Keeps the input bytes exactly as given, including a byte-order mark, rather than text
    // rebuilt from the parsed nodes.
    manifest->text_.assign(begin, length);
    return manifest;
}

void installContentManifestReader() { setContentManifestReader(&readContentManifestText); }

} // namespace ql
