#pragma once

// The fixed texts of the start-up preloads and the version file check, kept in one place.

namespace ql::startup_texts {

// The version file: a JSON object with the version text of the data set under kVersionKey, e.g.
//   { "version": "3.12.7" }
inline constexpr const char versionFile[] = "data/version.json";
inline constexpr const char kVersionKey[] = "version";
// Version texts are up to three decimal parts joined by the separator: a.b.c, each part below 2^21.
inline constexpr const char kVersionSeparator[] = ".";

// The four files every start loads before anything is shown.
inline constexpr const char* kPreloadFiles[4] = {
    "data/startup_settings.csv",
    "data/startup_languages.csv",
    "data/common_texts.csv",
    versionFile,
};

// Messages.
inline constexpr const char kMerged[] = "Version file: merging the downloaded %s took %.1f ms (%s)";
inline constexpr const char kMergeOk[] = "merged";
inline constexpr const char kMergeFailed[] = "failed, discarded";
inline constexpr const char kDiscarded[] = "Version file: the downloaded %s is %s and was discarded";
inline constexpr const char kUnreadable[] = "unreadable";
inline constexpr const char kOlder[] = "older than the application's own";

} // namespace ql::startup_texts
