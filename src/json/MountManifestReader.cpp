/*
 * Turns the JSON text of a mount manifest into the fields of a MountManifest, and registers the
 * function that does so with the file layer. readMountManifestText parses the bytes into a tree,
 * checks the members it needs and passes each element of the entry list to readEntry, which checks
 * and collects it. Results gather in local variables and reach the caller's manifest only after
 * the last check, so a refused text leaves it unchanged.
 */
#include "json/MountManifestReader.h"

#include <map>
#include <memory>
#include <set>
#include <string>

#include "stream/PackReader.h"
#include "files/DirectoryMount.h"
#include "files/FileTexts.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"

namespace ql {

namespace {

// The text of a string node; false for any other node.
bool stringOf(const JsonNode* node, std::string& out) {
    const JsonString* text = node != nullptr ? node->asString() : nullptr;
    const String* value = text != nullptr ? text->getValue() : nullptr;
    if (value == nullptr) {
        return false;
    }
    out.assign(value->c_str(), static_cast<size_t>(value->length()));
    return true;
}

// One element of the entry list; false refuses the whole manifest.
bool readEntry(const JsonNode* element, std::map<std::string, std::string>& entries, std::set<std::string>& flagged) {
    const JsonObject* entry = element != nullptr ? element->asObject() : nullptr;
    if (entry == nullptr) {
        return false;
    }
    const JsonNode* key = entry->find(filetexts::kManifestKeyMember);
    const JsonNode* value = entry->find(filetexts::kManifestTextMember);
    // A missing key or text only passes over this entry; one that is present but not a string
    // refuses the whole manifest further down.
    if (key == nullptr || value == nullptr) {
        return true; // skipped
    }
    std::string keyText;
    std::string valueText;
    if (!stringOf(key, keyText) || !stringOf(value, valueText) || !isSafeRelativeName(keyText)) {
        return false;
    }
    // emplace keeps an element already there, so of two entries with the same key the first text
    // stays. The flag below is still read from both.
    entries.emplace(keyText, valueText);
    if (const JsonNode* flag = entry->find(filetexts::kManifestFlagMember)) {
        const JsonBoolean* set = flag->asBoolean();
        if (set == nullptr) {
            return false;
        }
        if (set->getValue()) {
            flagged.insert(keyText);
        }
    }
    return true;
}

} // namespace

bool readMountManifestText(MountManifest& manifest, const char* text, size_t length) {
    if (text == nullptr || length == 0) {
        return false;
    }
    std::unique_ptr<JsonNode> document;
    {
        // Reports are silenced for this one parse; the inner block ends the scope before the
        // checks begin.
        JsonQuietErrorsScope quiet;
        document.reset(parseJsonBytes(text, length));
    }
    const JsonObject* root = document != nullptr ? document->asObject() : nullptr;
    if (root == nullptr) {
        return false;
    }
    std::string version;
    std::string note;
    const JsonNode* list = root->find(filetexts::kManifestEntriesMember);
    if (!stringOf(root->find(filetexts::kManifestVersionMember), version) ||
        !stringOf(root->find(filetexts::kManifestTextMember), note) || list == nullptr ||
        !(list->isArray() || list->isObject())) {
        return false;
    }
    std::map<std::string, std::string> entries;
    std::set<std::string> flagged;
    if (const JsonArray* array = list->asArray()) {
        for (int i = 0; i < array->size(); ++i) {
            if (!readEntry(array->get(i), entries, flagged)) {
                return false;
            }
        }
    } else {
        // In the object form the entries are the member values, and the member names are not
        // looked at.
        const JsonObject* members = list->asObject();
        for (int i = 0; i < members->size(); ++i) {
            if (!readEntry(members->childAt(i), entries, flagged)) {
                return false;
            }
        }
    }
    manifest.version = std::move(version);
    manifest.text = std::move(note);
    manifest.entries = std::move(entries);
    manifest.flagged.insert(flagged.begin(), flagged.end());
    return true;
}

void installMountManifestReader() {
    setManifestTextReader(&readMountManifestText);
}

} // namespace ql
