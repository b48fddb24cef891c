#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// A developer's check of the content: every data file below a folder is searched for quoted references
// to resource files, and each reference is looked up among the files the game can open (the virtual
// file system). What is missing is logged once, with the file that named it first. Linked files and
// folders count as what they link to; a link back into a folder the scan is inside is not followed.
// Main thread only; nothing in the running game calls it.

namespace ql {

namespace resource_scan {
// The data files searched (lower-cased names ending so), the folders passed over (names starting so,
// which also passes over "." and ".."), the separator text a path may carry in place of '/', the start
// of a quoted reference and the ending taken off a reference before its look-up (8 characters).
inline constexpr char kExtension[] = ".csv";
inline constexpr char kSkippedFolderPrefix[] = ".";
inline constexpr char kForeignSeparator[] = "\\";
inline constexpr char kReferencePrefix[] = "textures/";
inline constexpr char kReferenceEnding[] = ".preview";
// A line is read in pieces of at most this many bytes.
inline constexpr int kPieceBytes = 1023;
} // namespace resource_scan

class ResourceReferenceScan {
public:
    // Every data file of root/subpath and of the folders below it (subpath empty or ending with '/').
    void scanReferences(const std::string& root, const std::string& subpath);
    // One data file (a file that cannot be opened is logged and passed over).
    void scanFile(const std::string& path);
    // One reference as written in a file: its ending taken off, then looked up.
    void recordReference(const std::string& reference, const std::string& path);

    const std::set<std::string>& found() const { return found_; }
    const std::set<std::string>& missing() const { return missing_; }
    int filesScanned() const { return filesScanned_; }

private:
    // `way` holds the real paths of the folders being scanned, outermost first.
    void scanFolder(const std::string& root, const std::string& subpath, std::vector<std::filesystem::path>& way);

    std::set<std::string> found_;
    std::set<std::string> missing_;
    int filesScanned_ = 0;
};

} // namespace ql
