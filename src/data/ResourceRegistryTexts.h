#pragma once

// The fixed texts of the resource registry, its load batches, the loader and the resource factory, kept
// in one place.

namespace ql::resource_texts {

// A path that starts with this scheme is looked up without it (7 characters).
inline constexpr const char kResourceScheme[] = "data://";
inline constexpr int kResourceSchemeLength = 7;

// Unloading a path that ends with the trigger also unloads its companion: the path without its last
// three characters, followed by the companion suffix ("menu.qc" -> "menu_tex.qc").
inline constexpr const char kCompanionTrigger[] = ".qc";
inline constexpr const char kCompanionSuffix[] = "_tex.qc";
inline constexpr int kCompanionCutLength = 3;

// Numbered files added by ResourceLoadBatch::addNumbered: prefix + n + suffix, n = 0, 1, 2, ...
inline constexpr const char kNumberedFilePrefix[] = "levels/level_";
inline constexpr const char kNumberedFileSuffix[] = ".csv";
inline constexpr int kMaxNumberedFiles = 1000;

// Files picked by ResourceLoadBatch::addDirectory (lower-cased names): ending with the first suffix but
// not the excluded one, or ending with the second suffix.
inline constexpr const char kDirectorySuffix1[] = ".csv";
inline constexpr const char kDirectoryExcludedSuffix[] = ".patch.csv";
inline constexpr const char kDirectorySuffix2[] = ".json";

// Suffixes of the built-in kinds of the resource factory.
inline constexpr const char kCsvSuffix[] = ".csv";
inline constexpr const char kJsonSuffix[] = ".json";
inline constexpr const char kTextSuffix[] = ".txt";

// Messages.
inline constexpr const char kNotRegistered[] = "Resources: %s is not loaded";
inline constexpr const char kNotRegisteredError[] = "Resources: %s is not loaded";
inline constexpr const char kNotYetLoaded[] = "Resources: %s is still loading";
inline constexpr const char kUnknownKind[] = "Resources: no loader for the kind of file %s";
inline constexpr const char kLoadFailed[] = "Resources: loading %s failed: %s";
inline constexpr const char kEmptyPath[] = "Resources: an empty path was not added";
inline constexpr const char kCannotOpen[] = "cannot open the file";
inline constexpr const char kTooLarge[] = "the file is larger than %llu bytes";
inline constexpr const char kReadShort[] = "the file could not be read whole";
inline constexpr const char kCsvTooLarge[] = "the file is larger than a data file may be";
inline constexpr const char kCsvBroken[] = "the file broke a size limit of the CSV reader";
inline constexpr const char kCancelled[] = "the load was cancelled";
inline constexpr const char kUnfinishable[] =
    "Resources: a batch of %d paths cannot finish (%d paths not loaded and nothing is loading)";
inline constexpr const char kBadSuffix[] = "Resources: no kind can be registered for the suffix '%s'";
inline constexpr const char kSuffixTaken[] = "Resources: the suffix '%s' already has a kind";
inline constexpr const char kNotADirectory[] = "Resources: %s is not a folder";
inline constexpr const char kTooManyNumbered[] = "Resources: more than %d numbered files; the rest are not added";

} // namespace ql::resource_texts
