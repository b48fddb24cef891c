#pragma once

#include <cstddef>
#include <string>

// The downloaded copies of the application's own files, as the data checks after a content update see
// them: a downloaded copy is the file of the same virtual path in the secondary default mount (the
// documents folder), which shadows the primary mount's own copy while downloaded content is in use.
//
// When a downloaded document turns out older than the application's own one (the application was updated
// after the download), it is merged with the own document when the merge switch is on, and discarded
// otherwise or when the merge fails, so that the application falls back to its own copy.
//
// Main thread.

namespace ql {

class JsonNode;

// The merge switch (off by default: an older downloaded document is discarded).
void setMergeDownloadedData(bool merge);
bool isMergeDownloadedDataEnabled();

// The real path of the downloaded copy of a virtual path; empty when the secondary mount has none.
std::string downloadedCopyPath(const std::string& virtualPath);

// Removes the downloaded copy of a virtual path. True when there is none afterwards (also when there was
// none); a failed removal is reported.
bool discardDownloadedFile(const std::string& virtualPath);

// Merges the downloaded JSON document of a virtual path with the application's own document (its text):
// members of the own document replace those of the downloaded one, objects present in both are merged
// member by member, members only the downloaded one has are kept. The result replaces the downloaded copy
// atomically. False, the downloaded copy unchanged, when there is no downloaded copy, either text is not a
// JSON object, the downloaded file exceeds kMaxMergedDocumentBytes or cannot be read, or the write fails.
constexpr size_t kMaxMergedDocumentBytes = 16u << 20;
bool mergeDownloadedDocument(const std::string& virtualPath, const char* ownText, size_t ownLength);
// The same with the own document already parsed (false when it is not an object).
bool mergeDownloadedDocument(const std::string& virtualPath, const JsonNode& own);

} // namespace ql
