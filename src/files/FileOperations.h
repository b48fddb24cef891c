#pragma once

#include <cstddef>
#include <string>

#include "core/String.h"

// Small file operations shared by downloads, the content update and the document savers. Every function
// here is a free function on real (file-system) paths unless it says otherwise; none throws. Failures are
// reported through reportError or debugLog and the result tells the caller.
//
// Threads: excludeFromBackup and writeFileAtomically may be called from any thread (they touch only the
// files they are given); the others belong to the main thread.

namespace ql {

// Writes `length` bytes to `path` so that a reader never sees a partial file: the bytes go to a new
// temporary file in the same folder, which is flushed to the disk (fsync) and renamed over the target.
// When anything fails the temporary file is removed, the target is left exactly as it was (or absent),
// the failure is reported and the result is false. A null `bytes` is allowed only with length 0.
// The folder must exist; it is not created here.
bool writeFileAtomically(const char* path, const void* bytes, size_t length);
inline bool writeFileAtomically(const std::string& path, const void* bytes, size_t length) {
    return writeFileAtomically(path.c_str(), bytes, length);
}
inline bool writeFileAtomically(const String& path, const void* bytes, size_t length) {
    return writeFileAtomically(path.c_str(), bytes, length);
}

// Marks a file as not to be backed up: sets the desktop's common backup attribute (extended attribute
// kBackupAttributeName, value "false") on it, which backup tools that follow the freedesktop attribute
// convention honour. Never reports: a file that is absent, or a file system without user attributes,
// simply stays unmarked (files we can rebuild or download again are then backed up, nothing is lost).
void excludeFromBackup(const String& path);
// Whether excludeFromBackup's mark is on the file.
bool isExcludedFromBackup(const String& path);

// Removes every plain file (and every empty sub-folder) directly inside `directory`. Sub-folders that hold
// anything stay, and nothing is descended into. A folder that cannot be opened is left alone; failures
// are ignored.
void clearDirectory(const String& directory);

// clearDirectory of getTemporaryDirectory().
void clearTemporaryDirectory();

// Removes `name` from the documents folder. An absent file is no error; a failed removal is reported.
// A name that would leave the documents folder (absolute, "..", backslash) is refused and reported.
void removeDocumentsFile(const char* name);

// Writes the content manifest text into the documents folder (its name is kContentManifestName) through
// writeFileAtomically; the folder is created first and the file is excluded from backup. True when the
// whole text (its byte length) reached the disk; on failure the previous manifest stays untouched.
bool writeManifestText(const String& text);

// When the documents folder holds `name`, whether the SHA-1 of its bytes, as hexadecimal text, equals
// `digest` ignoring case. False when the file is absent or cannot be read, or when the name would leave
// the documents folder.
bool documentsFileHasDigest(const char* name, const char* digest);

// Lower-case hexadecimal SHA-1 of a byte range (40 digits).
std::string sha1Hex(const void* data, size_t length);

} // namespace ql
