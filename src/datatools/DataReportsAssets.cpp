/*
 * Compares the asset and file names found in data tables and display trees with the asset list and
 * the file system, and writes a debug line for each mismatch. The table check and the display-tree
 * check both hand asset names to noteAssetReference, which sorts them into two function-local
 * static sets, one for found names and one for missing names. Those sets outlast a single check,
 * so results add up over many tables and clips. reportUnusedAssets reads the set of found names
 * and therefore has to run after the checks that fill it.
 */
#include "datatools/DataReports.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Log.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/KeyedTable.h"
#include "datatools/DataReportsTexts.h"
#include "files/VirtualFileSystem.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"

// The asset and file-name checks of the data reports (the asset list is the global KeyedTable).

namespace ql {

namespace rt = report_texts;

namespace {

String lowerCase(const String& text) {
    String lower;
    lower.copyConvertedCase(text, 0);
    return lower;
}

} // namespace

std::unordered_set<String>& usedAssets() {
    static std::unordered_set<String> names;
    return names;
}

std::unordered_set<String>& reportedMissingAssets() {
    static std::unordered_set<String> names;
    return names;
}

void noteAssetReference(const String& name, const String& source) {
    String stem = name;
    // The lookup uses the name without its preview suffix: asset_a.preview has 15 characters, so
    // the stem is its first 7, asset_a.
    if (name.endsWith(rt::kAssetPreviewSuffix)) {
        stem = String(name.c_str(), name.length() - rt::kAssetPreviewSuffixLength);
    }
    KeyedTable* assets = getKeyedTable();
    // Without an asset list no name can be found, so each one falls through to the missing branch.
    if (assets != nullptr && assets->contains(stem)) {
        usedAssets().insert(name);
        return;
    }
    // insert().second is true only when the name was not in the set yet, so a missing name gives
    // one line that names its first source, however many tables or clips repeat it.
    if (reportedMissingAssets().insert(name).second) {
        debugLog(String::format(rt::kMissingAsset, name.c_str(), source.c_str()));
    }
}

void reportUnusedAssets() {
    KeyedTable* assets = getKeyedTable();
    if (assets == nullptr) {
        return;
    }
    // Every key of the list, those that other tables added included, in byte order.
    std::vector<String> keys;
    keys.reserve(assets->getIndex().size());
    for (const auto& entry : assets->getIndex()) {
        if (assets->contains(entry.first)) {
            keys.push_back(entry.first);
        }
    }
    // Sorting gives the lines a fixed order, whatever order the index is walked in.
    std::sort(keys.begin(), keys.end(), [](const String& a, const String& b) { return a.view() < b.view(); });
    for (const String& key : keys) {
        if (key.isEmpty() || usedAssets().count(key) != 0) {
            continue;
        }
        bool variant = false;
        // A key made of another listed key plus a variant suffix is not reported, whether or not
        // that base was referenced itself. For asset_a_glow the 5 characters of _glow are cut, and
        // if asset_a is in the list the key is passed over.
        for (const char* suffix : rt::kAssetVariantSuffixes) {
            const int length = static_cast<int>(std::char_traits<char>::length(suffix));
            if (key.endsWith(suffix) && assets->contains(String(key.c_str(), key.length() - length))) {
                variant = true;
                break;
            }
        }
        if (!variant) {
            debugLog(key + rt::kUnusedAsset);
        }
    }
}

void checkTableFileReferences(const CsvTable& table) {
    KeyedTable* assets = getKeyedTable();
    // Names inside the asset list's own table would otherwise count as references to themselves
    // and hide unused assets.
    if (assets != nullptr && assets->getTable() == &table) {
        return;
    }
    const String& fileName = table.getFileName();
    // Row by row, and in each row every element of every text column.
    for (int r = 0; r < table.getRowCount(); ++r) {
        const CsvRow* row = table.getRow(r);
        for (int c = 0; c < table.getColumnCount(); ++c) {
            if (table.getColumnType(c) != CsvColumnType::Text) {
                continue;
            }
            const String& columnName = table.getColumnName(c);
            const bool assetColumn = columnName.equalsIgnoreCase(rt::kAssetColumnName);
            const int count = row->getArraySize(c);
            for (int i = 0; i < count; ++i) {
                const String& value = row->getStringAt(c, i);
                const String lower = lowerCase(value);
                // An asset column passes on its values whatever they start with; another text
                // column passes on only those with the prefix, in upper or lower case. The lookup
                // still gets the value as written, not the lower-case copy.
                if (assetColumn || lower.startsWith(rt::kAssetNamePrefix)) {
                    noteAssetReference(value, fileName);
                }
                if (value.trim().length() != value.length()) {
                    debugLog(String::format(rt::kWhitespace, value.c_str(), fileName.c_str(), columnName.c_str()));
                }
                // The suffix is compared in lower case, but the file is looked up under the
                // value's own spelling. A value such as "a.png " ends with a space and matches no
                // suffix, so it gets the whitespace line and no file lookup.
                for (const char* suffix : rt::kFileSuffixes) {
                    if (lower.endsWith(suffix)) {
                        if (!fileExists(value, false)) {
                            debugLog(String::format(rt::kMissingFile, value.c_str(), fileName.c_str()));
                        }
                        break;
                    }
                }
            }
        }
    }
}

// Walks the tree depth first. Names come from the movie clip that holds a child, not from the
// child itself, so only leaves directly inside a movie clip are tested, and here the prefix must
// match in exact case. The label is handed down unchanged as the source for the messages.
void checkDisplayObjectAssets(const DisplayObject& object, const String& label) {
    if (object.isMovieClip()) {
        const auto& clip = static_cast<const MovieClip&>(object);
        for (int i = 0; i < clip.getInstanceCount(); ++i) {
            const DisplayObject* child = clip.getInstance(i);
            if (child == nullptr) {
                continue;
            }
            if (child->isSprite() && !child->isTextField()) { // text fields are sprites too, but leaves here
                checkDisplayObjectAssets(*child, label);
                continue;
            }
            const String& name = clip.getInstanceName(i);
            if (name.startsWith(rt::kAssetNamePrefix)) {
                noteAssetReference(name, label);
            }
        }
    } else if (object.isSprite()) {
        // A plain sprite gives no instance names to test, so it is only searched for sprites
        // further down.
        const auto& sprite = static_cast<const Sprite&>(object);
        for (int i = 0; i < sprite.getNumChildren(); ++i) {
            const DisplayObject* child = sprite.getChildAt(i);
            if (child != nullptr && child->isSprite()) {
                checkDisplayObjectAssets(*child, label);
            }
        }
    }
}

} // namespace ql
