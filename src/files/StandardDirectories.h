#pragma once

#include <string>

#include "core/String.h"

// The platform's standard places and the mapping of virtual paths onto real ones by the writable root and
// the documents search order (no mount is asked here; VirtualFileSystem::getRealPath maps through mounts).
//
// On Linux:
// - resources (kind 0): the bundle's data folder: the folder given by setResourceDirectoryOption, else the
//   environment variable QL_CONTENT_DIR, else "content" next to the executable;
// - documents (kind 1) and secondary documents (kind 2): $XDG_DATA_HOME (default ~/.local/share) / program
//   name / "documents" or "secondary";
// - caches (kind 3): $XDG_CACHE_HOME (default ~/.cache) / program name;
// - temporary: a private folder of this user under $TMPDIR (default /tmp).
// Kinds 1 to 3 and the temporary folder are created on first use (mode 0700). Each kind is resolved once
// and cached; overrideStandardDirectory fixes a kind (tests point every kind at a scratch folder this
// way, or set the environment variables and call resetStandardDirectories).
//
// Threads: the directory queries are safe from any thread. The path settings (writable root, content
// search folder, the two switches) are set on the main thread during start-up and read afterwards.

namespace ql {

namespace StandardDirectoryKind {
constexpr unsigned kResources = 0;
constexpr unsigned kDocuments = 1;
constexpr unsigned kSecondaryDocuments = 2;
constexpr unsigned kCaches = 3;
} // namespace StandardDirectoryKind

// The folder of a kind (a copy; empty for an unknown kind or a place that cannot be found).
String getStandardDirectory(unsigned kind);
String getResourceDirectory();
String getDocumentsDirectory();
String getSecondaryDocumentsDirectory();
String getCachesDirectory();
// This user's temporary folder (not cached; empty when it cannot be made safely).
String getTemporaryDirectory();

// Start-up options and test hooks.
void setResourceDirectoryOption(const String& directory);
// Fixes the folder of a kind (created when it is a documents or caches kind); an empty path lets the kind
// be resolved again from the environment.
void overrideStandardDirectory(unsigned kind, const String& directory);
// Forgets every cached folder, override and option.
void resetStandardDirectories();

// Creates the folder with its missing parents (mode 0700); errors are ignored.
void createDirectory(const String& path);
void createDirectory(const std::string& path);

// base + path when base ends with the separator or path starts with it; base + separator + path when base
// is not empty; else path.
String joinPath(const String& base, const String& path, char separator = '/');

// The real path of a virtual path by the writable root: a path that starts with the root, or that is
// absolute, is returned unchanged; "file://rest" gives root joined with rest; others are joined to the root.
String resolveVirtualPath(const String& path);
String resolveVirtualPath(const char* path);
// The first existing candidate among the content search folder and (when downloaded content is used) the
// documents folder, else resolveVirtualPath.
String resolveDocumentsPath(const String& path);
// The documents folder joined with the path (no existence test).
String resolveDocumentsFile(const String& path);

// stat succeeds (following links) on a regular file or a folder.
bool pathIsFileOrDirectory(const char* path);
inline bool pathIsFileOrDirectory(const String& path) { return pathIsFileOrDirectory(path.c_str()); }
inline bool pathIsFileOrDirectory(const std::string& path) { return pathIsFileOrDirectory(path.c_str()); }

// The name under the resource folders (kResourceFolder1/kResourceFolder2/name).
String resourcePathOf(const String& name);

// Path settings.
void setWritableRoot(const String& path);
const String& getWritableRoot();
void setContentSearchDirectoryPath(const String& path);
const String& getContentSearchDirectory();
// The name of the program's resource file (empty until set): the document a preload parses first. Main
// thread.
void setResourceFilePath(const String& path);
const String& getResourceFilePath();
// Only the switch; setUseDownloadedContent (VirtualFileSystem.h) also changes the file system.
void setUseDownloadedContentFlag(bool use);
bool useDownloadedContent();
void setRequireDocumentsManifest(bool require);
bool requireDocumentsManifest();
// The start-up switch (the loading mode sets it to 1 as it begins loading): the value is kept, and the
// file system's start-up flag becomes its negation (set while the switch is 0, its value before any call).
void setFileSystemStartupSwitch(int value);
int fileSystemStartupSwitch();
bool fileSystemStartupFlag();

} // namespace ql
