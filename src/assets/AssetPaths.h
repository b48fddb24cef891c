#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/String.h"

// Small path helpers of the asset code: suffix tests, resource names
// with options, and a start time tested against a two-second limit.

namespace ql {

// The suffix of object documents (TOML).
constexpr const char* kObjectDocumentSuffix = ".toml";
// The suffix of JSON documents, and of documents holding an object's fields in the compact byte form.
constexpr const char* kJsonDocumentSuffix = ".json";
constexpr const char* kBinaryDocumentSuffix = ".bytes";
// Separates a resource name from its options ("name#option#option").
constexpr char kNameOptionSeparator = '#';

// (The recursive listing of a real folder is listFilesRecursive, files/DirectoryListing.h.)

bool endsWith(const std::string& path, const char* suffix);
bool endsWith(const std::string& path, const std::string& suffix);
bool endsWithSlash(const std::string& path);
bool endsWithDocumentSuffix(const std::string& path);
// The paths whose extension is exactly the object-document suffix.
std::vector<std::string> pathsWithDocumentSuffix(const std::vector<std::string>& paths);

// A resource name split at its option separators: the base, then each option text (an empty text for a
// trailing separator).
struct NameOptions {
    String base;
    std::vector<String> options;
};
NameOptions splitNameOptions(const String& name);

// A start time in ticks, and whether more than two seconds have passed since it.
void setStartTicks(int64_t ticks);
bool hasElapsed2s();

} // namespace ql
