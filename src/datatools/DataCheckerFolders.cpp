// The data checker's look at the data folders on disk (letter case, forbidden sequences, twin files),
// the path-matching self-test (of files/Paths.h pathMatches), and the image forms they stand on.

#include <algorithm>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "datatools/DataChecker.h"
#include "datatools/DataCheckerTexts.h"
#include "files/StandardDirectories.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

// Folders nest at most this deep in the character walk (a loop of links cannot keep it going).
constexpr int kMaxFolderDepth = 32;

// One listed entry. The name is bare, without its folder, so callers join it to a path themselves.
// directory stays false for links and for entries whose type could not be read.
struct FolderEntry {
    std::string name;
    bool directory = false;
};

// The entries of a folder without "." and "..", in the order the system lists them; false when the
// folder cannot be listed. Links are not followed: a link to a folder
// counts as a file.
bool listFolder(const String& realPath, std::vector<FolderEntry>& entries) {
    DIR* dir = ::opendir(realPath.c_str());
    if (dir == nullptr) {
        return false;
    }
    const std::string base(realPath.view());
    while (const dirent* entry = ::readdir(dir)) {
        // The name is copied at once because the next readdir call may overwrite the entry it
        // points into.
        const std::string name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        bool directory = false;
        // The listing usually carries the type, which spares a stat call for each entry. Some file
        // systems answer DT_UNKNOWN; lstat then decides, and it is lstat rather than stat so that
        // a link to a folder is still taken as a file.
        if (entry->d_type == DT_DIR) {
            directory = true;
        } else if (entry->d_type == DT_UNKNOWN) {
            struct stat st{};
            const std::string full = base + checker_texts::kPathSeparatorText + name;
            directory = ::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back(FolderEntry{name, directory});
    }
    ::closedir(dir);
    return true;
}

String textOf(const std::string& text) {
    return String(text.c_str(), static_cast<int>(text.size()));
}

// Walks relative folder paths and resolves each one against the data root again. A folder that
// cannot be listed ends its branch silently, without an error.
void checkFileNameCharactersAt(DataChecker& checker, const String& folder, bool recurse, int depth) {
    const String real = checker.realFolderPath(folder);
    std::vector<FolderEntry> entries;
    if (!listFolder(real, entries)) {
        return;
    }
    const std::string_view sequence(checker_texts::kForbiddenNameSequence);
    for (const FolderEntry& entry : entries) {
        // rfind with start 0 looks at the beginning of the name only, so this is a prefix test. A
        // skipped folder is not entered either, so nothing below it is looked at.
        if (entry.name.rfind(checker_texts::kHiddenEntryPrefix, 0) == 0) {
            continue;
        }
        const bool forbidden = entry.name.find(sequence) != std::string::npos;
        if (entry.directory) {
            if (forbidden) {
                checker.addError(String::format(checker_texts::kForbiddenFolderFormat, entry.name.c_str(), real.c_str()),
                                 nullptr, check_category::kForbiddenSequence);
            }
            // A folder with a forbidden name is still entered, so bad names inside it are reported
            // too. The start folder has depth 0; a folder at depth 32 is still listed, but its
            // subfolders are not.
            if (recurse && depth < kMaxFolderDepth) {
                checkFileNameCharactersAt(checker, folder + checker_texts::kPathSeparatorText + textOf(entry.name), true,
                                          depth + 1);
            }
        } else if (forbidden) {
            checker.addError(String::format(checker_texts::kForbiddenFileFormat, entry.name.c_str(), real.c_str()),
                             nullptr, check_category::kForbiddenSequence);
        }
    }
}

} // namespace

// Asks the virtual file system, whereas the folder checks here list the real disk. An empty path
// is answered with false without asking.
bool dataFileExists(const String& path) {
    return !path.isEmpty() && VirtualFileSystem::instance()->exists(path.c_str());
}

String DataChecker::realFolderPath(const String& folder) const {
    const String separator(checker_texts::kPathSeparatorText);
    const String root = getDataRootPath().replace(String(checker_texts::kSeparatorAlternativeText), separator);
    // An empty folder gives the root with a separator after it.
    const String joined = joinPath(root, folder, checker_texts::kPathSeparatorText[0]);
    // This replacement runs after the join, so it also covers text that came in with the folder or
    // arose where root and folder meet.
    return joined.replace(String(checker_texts::kSeparatorCleanupText), separator);
}

// Looks at one folder only: subfolders are neither entered nor judged by their own names. A folder
// that cannot be listed yields no findings.
void DataChecker::checkLowerCaseFileNames(const String& folder) {
    const String real = realFolderPath(folder);
    std::vector<FolderEntry> entries;
    if (!listFolder(real, entries)) {
        return;
    }
    for (const FolderEntry& entry : entries) {
        if (entry.directory) {
            continue;
        }
        const String name = textOf(entry.name);
        // "hero.png" equals its lower-case form and passes at once. "Hero.png" goes on to the
        // exemption test, which gets the path relative to the data root, not the real path used in
        // the message.
        if (lowerCaseText(name) == name || isExemptFromLowerCase(joinPath(folder, name, checker_texts::kPathSeparatorText[0]))) {
            continue;
        }
        addError(String::format(checker_texts::kUpperCaseFileFormat, name.c_str(), real.c_str()), nullptr,
                 check_category::kUpperCaseFileName);
    }
}

void DataChecker::checkFileNameCharacters(const String& folder, bool recurse) {
    checkFileNameCharactersAt(*this, folder, recurse, 0);
}

// Each file sets a bit under its stem: 1 for suffixA, 2 for suffixB. A stem ending with 3 has both
// files; 1 or 2 means its twin is absent.
void DataChecker::checkTwinFiles(const String& folder, const String& suffixA, const String& suffixB) {
    const String lowerA = lowerCaseText(suffixA);
    const String lowerB = lowerCaseText(suffixB);
    const String real = realFolderPath(folder);
    std::vector<FolderEntry> entries;
    if (!listFolder(real, entries)) {
        return;
    }
    // The ordered map makes the errors come out by stem, whatever order the system listed the
    // files in.
    std::map<String, int> marks;
    for (const FolderEntry& entry : entries) {
        if (entry.directory) {
            continue;
        }
        const String name = textOf(entry.name);
        const String lower = lowerCaseText(name);
        int mark = 0;
        int cut = 0;
        // suffixA is tried first, so a name that ends with both suffixes counts for A alone.
        if (lower.endsWith(lowerA)) {
            mark = 1;
            cut = lowerA.getCharacterCount();
        } else if (lower.endsWith(lowerB)) {
            mark = 2;
            cut = lowerB.getCharacterCount();
        } else {
            continue;
        }
        // Suffixes are matched without regard to case, but the stem keeps its case: "Hero" and
        // "hero" are separate stems. A new stem starts at 0, and setting the same bit twice
        // changes nothing.
        marks[name.substring(0, name.getCharacterCount() - cut)] |= mark;
    }
    for (const auto& [stem, mark] : marks) {
        if (mark == 3) {
            continue;
        }
        const String& present = mark == 1 ? suffixA : suffixB;
        const String& missing = mark == 1 ? suffixB : suffixA;
        addError(String::format(checker_texts::kUnpairedFileFormat, stem.c_str(), real.c_str(), present.c_str(),
                                missing.c_str()),
                 nullptr, check_category::kUnpairedTwinFile);
    }
}

void DataChecker::selfTestPathMatching() {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(checker_texts::kPathMatchPairCount);
    for (const checker_texts::PathPair& pair : checker_texts::kPathMatchPairs) {
        pairs.emplace_back(pair.path, pair.pattern);
    }
    std::sort(pairs.begin(), pairs.end());
    // unique drops only neighbouring duplicates, so the sort has to come first. Pairs are held as
    // std::string so that both steps compare text.
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    for (const auto& [path, pattern] : pairs) {
        if (!pathMatches(textOf(path), textOf(pattern))) {
            addError(String::format(checker_texts::kPathPairMismatchFormat, path.c_str(), pattern.c_str()), nullptr);
        }
    }
    // Here the sense is reversed: a match is the error.
    for (const checker_texts::PathPair& pair : checker_texts::kPathNonMatchPairs) {
        if (pathMatches(String(pair.path), String(pair.pattern))) {
            addError(String::format(checker_texts::kPathPairMatchFormat, pair.path, pair.pattern), nullptr);
        }
    }
}

} // namespace ql
