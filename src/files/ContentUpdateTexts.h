#pragma once

#include <cstddef>
#include <cstdint>

// The stored texts and limits of the downloads, the content manifest, the content index, the content
// update and the group content folders. One place, so that a change of any of them is made here only.

namespace ql::contenttexts {

// --- downloads (DownloadQueue.h) ---
// Upper bound on any one download when the request names none.
constexpr uint64_t kDefaultMaxDownloadBytes = 512ull << 20;
constexpr const char* kDownloadFailedFormat = "download failed (%d): %s%s%s";
constexpr const char* kDownloadRefusedFormat = "download refused, slot busy: %s";

// --- content manifest (ContentManifest.h) ---
// The manifest file name is filetexts::kContentManifestName (FileTexts.h).
// The version member; the digest of each file uses the same name.
constexpr const char* kVersionMember = "sha";
constexpr const char* kMinimumVersionMember = "minVersion";
constexpr const char* kFilesMember = "files";
constexpr const char* kNameMember = "name";
constexpr const char* kDigestMember = "sha";
constexpr const char* kDownloadableMember = "download";
constexpr const char* kFirstPhaseMember = "first";
constexpr const char* kSkipMember = "skip";
constexpr const char* kAlwaysMember = "always";
constexpr const char* kSizeMember = "size";
// The content index's own member names.
constexpr const char* kIndexNameMember = "name";
constexpr const char* kIndexDigestMember = "sha";
constexpr const char* kIndexIncludeMember = "download";
constexpr const char* kDefaultVersion = "0";
constexpr const char* kVersionSeparator = ".";
// Limits on a manifest from outside.
constexpr size_t kMaxManifestBytes = 64u << 20;
constexpr size_t kMaxManifestFiles = 500000;
constexpr size_t kMaxNameBytes = 1024;
constexpr size_t kMaxVersionBytes = 128;
// At most this many type-mismatch lines are written for one manifest.
constexpr int kMaxMemberReports = 20;
constexpr const char* kManifestMissingFormat = "content manifest %s is missing or unreadable";
constexpr const char* kManifestRefusedFormat = "content manifest %s refused: %s";
constexpr const char* kManifestNoVersion = "content manifest has no version";
constexpr const char* kMemberTypeFormat = "content manifest: member %s of entry %zu is not a %s";
constexpr const char* kNameRefusedFormat = "content manifest: refused file name in entry %zu";
constexpr const char* kDigestRefusedFormat = "content manifest: refused digest of %s";
constexpr const char* kMinimumVersionFormat = "content version too old: %s is below the minimum %s";
constexpr const char* kNotInIndexFormat = "content index: %s is not in the manifest";

// --- content update (ResourceReloader.h, ContentBatch.h) ---
// Address prefix: base address, a separator unless the base ends with one, the manifest version.
constexpr const char* kAddressFormat = "%s%s%s";
constexpr const char* kAddressSeparator = "/";
// Names holding the marker belong to the high-resolution variant: the optional phase fetches them only
// when the variant is in use or the file is marked "always".
constexpr const char* kVariantMarker = "_hd.";
constexpr const char* kVariantFrom1 = ".png";
constexpr const char* kVariantTo1 = "_hd.png";
constexpr const char* kVariantFrom2 = ".ktx";
constexpr const char* kVariantTo2 = "_hd.ktx";
// The on-demand folder: joinPath(base, folder).
constexpr const char* kOnDemandBase = "caches:";
constexpr const char* kOnDemandFolder = "on-demand";
constexpr size_t kManifestTextCapacity = 262144;
constexpr const char* kEventStarted = "started";
// The failure names the transfer's status (the HTTP status, or the client's code when none arrived).
constexpr const char* kEventFailedFormat = "failed (status %d)";
constexpr const char* kEventFinished = "finished";
constexpr const char* kOriginFormats[5] = {
    "content (first phase) %s: %s", "content (second phase) %s: %s", "content (on demand) %s: %s",
    "content (group) %s: %s", "content %s: %s"};
constexpr const char* kEmptyNameText = "content update: empty file name";
constexpr const char* kUnsafeNameFormat = "content update: refused file name %s";
constexpr const char* kDuplicateAddressFormat = "content update: %s queued twice";
constexpr const char* kNoDestinationFormat = "content update: no real folder for %s";
constexpr const char* kRefusedAddressFormat = "content update: refused address (https only): %s";
constexpr const char* kManifestWriteFailed = "content update: cannot store the content manifest";
constexpr const char* kNextAddressFormat = "content update: phase failed, trying address %d";
constexpr const char* kRetryFormat = "content update: phase failed on every address, retry %u";
constexpr const char* kGivenUp = "content update: phase given up";
constexpr const char* kProgressFormat = "%s: %d/%d";
constexpr const char* kPhaseBatchName = "phase";
constexpr const char* kOnDemandBatchName = "on demand";
constexpr const char* kGroupBatchFormat = "group %d";
constexpr const char* kPausedFormat = "content update %s";
constexpr const char* kPausedText = "paused";
constexpr const char* kResumedText = "resumed";

// --- group content folders (GroupFolder.h) ---
// Content directory: the real path of kContentBase followed directly by kContentFolder.
constexpr const char* kContentBase = "caches:/";
constexpr const char* kContentFolder = "group-content";
// The key under which the content directory is reached, and the folder base of group file paths.
constexpr const char* kGroupContentKey = "groups:";
constexpr const char* kFolderBase = "groups:/";
constexpr char kFolderSeparator = '/';
constexpr const char* kFolderSeparatorText = "/";
constexpr const char* kContentMountName = "group-content";
constexpr const char* kGroupOneFolder = "models";
constexpr const char* kGroupZeroFolder = "effects";
constexpr const char* kRejectedFolderTexts[3] = {"..", "/", "\\"};
constexpr const char* kKeptFileNames[2] = {".keep", ".nomedia"};
constexpr const char* kTriggerSuffix = ".sc";
constexpr const char* kCompanionSuffix = "tex";
constexpr const char* kFirstCacheSubdirectory = "shaders";
constexpr const char* kSecondCacheSubdirectory = "thumbnails";
constexpr const char* kBadFolderNameFormat = "group folder: invalid name %s";
constexpr const char* kDuplicateGroupFormat = "group folder: group %d registered twice";
constexpr const char* kDuplicateFolderFormat = "group folder: folder %s registered twice";
constexpr const char* kNoFolderFormat = "group folder: no folder for group %d";
constexpr const char* kEmptyFileName = "group folder: empty file name";
constexpr const char* kRefusedFileFormat = "group folder: refused file name %s";

} // namespace ql::contenttexts
