#pragma once

#include <cstddef>

// The stored texts of the files layer: names of folders, mounts, files and manifest members, separators
// and path markers. One place, so that a change of any of them is made here only.

namespace ql::filetexts {

// Program name under which the documents and caches areas live.
constexpr const char* kProgramName = "ql-client";

// Standard directories (StandardDirectories.h).
constexpr const char* kContentDirEnvironment = "QL_CONTENT_DIR"; // the bundle's data folder, when set
constexpr const char* kDataFolderName = "content";               // next to the executable
constexpr const char* kDataFolderFormat = "/%s";                  // applied to kDataFolderName after the executable's folder
constexpr const char* kDocumentsSubfolder = "/documents";         // kind 1, after the documents base
constexpr const char* kSecondaryDocumentsSubfolder = "/secondary"; // kind 2
constexpr const char* kPathSeparator = "/";
// A virtual path that begins with kPathPrefix is joined to the writable root; when it begins with the
// 7-byte kSkippedPrefix, those bytes are dropped first.
constexpr const char* kPathPrefix = "file://";
constexpr const char* kSkippedPrefix = "file://";
constexpr size_t kSkippedPrefixLength = 7;

// The content manifest in the documents folder.
constexpr const char* kContentManifestName = "content-manifest.json";
// The extended attribute that tells backup tools whether to copy a file, and the value that excludes it.
constexpr const char* kBackupAttributeName = "user.xdg.robots.backup";
constexpr const char* kBackupExcludedValue = "false";

// Path strings (Paths.h).
constexpr const char* kArchiveMarker = ":/"; // "key:/path" names the mount "key:"
constexpr const char* kCurrentDirectoryText = ".";
constexpr const char* kParentDirectoryText = "..";
constexpr const char* kNormalizeFastPath1 = "./";
constexpr const char* kNormalizeFastPath2 = "//";
constexpr const char* kNormalizeFastPath3 = "..";
constexpr const char* kCacheFolder = "cache";          // cachePathOf
constexpr const char* kStringCacheFolder = "text-cache"; // cachePathOfString

// Virtual file system (VirtualFileSystem.h).
constexpr const char* kPrimaryMountName = "res:";
constexpr const char* kSecondaryMountName = "docs:";
constexpr const char* kCachesKey = "caches:";
constexpr const char* kSecondaryDocumentsKey = "saves:";
constexpr const char* kTemporaryKey = "tmp:";
constexpr const char* kPackExtension = ".qlp";   // four characters
constexpr const char* kPackSideFileSuffix = ".key"; // four characters, after the pack's path
constexpr const char* kSideFileKeyMember = "key";     // 64 hexadecimal digits (32 bytes)
constexpr const char* kSideFileNonceMember = "nonce"; // 32 hexadecimal digits (16 bytes)
constexpr size_t kSideFileKeyDigits = 64;
constexpr size_t kSideFileNonceDigits = 32;

// Mount manifests (MountManifest.h).
constexpr const char* kMountManifestName = "mount-manifest.json";
constexpr const char* kManifestVersionMember = "version";
constexpr const char* kManifestTextMember = "text";
constexpr const char* kManifestEntriesMember = "entries";
constexpr const char* kManifestKeyMember = "key";
constexpr const char* kManifestFlagMember = "flagged";
constexpr const char* kNoManifestReader = "Mount manifest: no manifest reader is installed; the manifest is refused";

// Resources (resourcePathOf).
constexpr const char* kResourceFolder1 = "assets";
constexpr const char* kResourceFolder2 = "resources";

// The scheme marker and the separator character of the path rule (pathMatches).
inline constexpr const char kSchemeMarker[] = "://";
inline constexpr char kPathRuleSeparator = '/';

} // namespace ql::filetexts
