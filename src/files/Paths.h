#pragma once

#include <string>

#include "core/String.h"

// Path strings of the virtual file system, its mounts and the caches: byte strings (UTF-8, not validated)
// with '/' as separator ('\\' is accepted on input and turned into '/'). An archive path holds the archive
// marker (":/") at index 1 or more, as in "res:/textures/a.png": its key ("res:", the text before the first
// '/') names a mount and the rest is the path inside it.
//
// These functions never fail and never touch the disk, except currentDirectory, makeAbsolutePath (which
// calls it) and the two cache-path functions (standard directories). Safe from any thread.
//
// normalizePath keeps a leading ".." (there is nothing to go up from), so it does not make a path safe:
// names that come from outside are checked with isSafeRelativeName (stream/PackReader.h) before
// they become file paths.

namespace ql {

// In place: backslashes become '/', "." components and repeated separators go, ".." removes the component
// before it where there is one (never an archive path's key), a leading '/' and a trailing '/' survive.
// A path without "./", "//" or ".." is only scanned. A relative path that reduces to nothing becomes empty.
void normalizePath(std::string& path);
std::string normalizedPath(std::string path);

bool isArchivePath(const std::string& path);
// An archive path, or a path beginning with '/'.
bool isAbsolutePath(const std::string& path);
// The text before the first '/' of an archive path (the whole path when it has none); empty otherwise.
std::string archiveKey(const std::string& path);
// The text after the first '/' of an archive path (the whole path when it has none); other paths unchanged.
std::string pathInArchive(const std::string& path);

// b when a is empty; a + b when a ends with '/'; else a + '/' + b.
std::string appendPath(const std::string& a, const std::string& b);
// normalizePath of the same join.
std::string appendPathNormalized(const std::string& a, const std::string& b);
std::string appendPathNormalized(const std::string& a, const char* b);
void appendPathInPlace(std::string& a, const std::string& b);
void appendPathInPlaceNormalized(std::string& a, const std::string& b);
// The first bytes of s equal p.
bool hasPrefix(const char* s, const std::string& p);

// Byte-prefix test (not by component): with the same absoluteness base is a prefix of path; otherwise
// both are made absolute first. An empty base matches.
bool pathStartsWith(const std::string& path, const std::string& base);
// Whole-component prefix test: path is base itself or lies inside it ("/x/a" holds "/x/a/b", not "/x/ab");
// absoluteness is handled as in pathStartsWith. An empty base matches.
bool pathIsWithin(const std::string& path, const std::string& base);
// The rest of path after base (and after the separator that follows base, when base does not end with
// '/'); path unchanged when it does not start with base. When one is relative it is made absolute first.
std::string relativePath(const std::string& path, const std::string& base);
// path when absolute, else appendPath(currentDirectory(), path).
std::string makeAbsolutePath(const std::string& path);
// The working folder, normalised (empty when it cannot be read). It is read once and kept: every relative
// path that meets an absolute mount asks for it. A program that changes its working folder calls
// refreshCurrentDirectory afterwards.
std::string currentDirectory();
void refreshCurrentDirectory();

// The text up to and including the last '/'; empty when there is none.
std::string directoryOf(const std::string& path);
// path becomes directoryOf(path) + name.
void replaceFileName(std::string& path, const std::string& name);
// The text after the last '/' (or, without one, after the last '\\'; else the whole path), normalised.
std::string fileName(const std::string& path);
// From the last '.' (included) to the end; empty without '.'.
std::string extension(const std::string& path);
// The text before the last '.' anywhere in the path (a dot in a folder name counts); the whole path
// without '.'.
std::string removeExtension(const std::string& path);
// path becomes removeExtension(path), then '.' unless ext begins with '.', then ext.
void replaceExtension(std::string& path, const std::string& ext);
// removeExtension(fileName(path)) with every '.' turned into '_'.
std::string identifierFromPath(const std::string& path);
// path with '/' appended unless it ends with one (an empty path stays empty).
std::string withTrailingSlash(const std::string& path);
// The path cut before the last occurrence of suffix (unchanged for an empty or absent suffix), then the
// text after its last '/'.
std::string fileStem(const std::string& path, const std::string& suffix);

// Where a cached derivative of a file lives: under the caches folder's kCacheFolder, by the path made
// relative to the resource folder when it lies inside it.
std::string cachePathOf(const char* path);
// The same under kStringCacheFolder; an absolute path is made relative to the resource folder or, failing
// that, to the documents folder.
String cachePathOfString(const char* path);

// The real (operating-system) path of the data root, whose folders the data checker lists. Set once at
// start-up (the client sets it to the data set's folder); empty until then. Main thread.
void setDataRootPath(const String& realPath);
const String& getDataRootPath();

// Whether a path matches a pattern by the file system's path rule: false for an empty pattern; true when
// the path starts with the pattern or the pattern is the path followed by the folder separator; otherwise,
// when either text holds the scheme marker ("://"), the same two tests on the texts after their markers
// (a text without one is taken whole).
bool pathMatches(const String& path, const String& pattern);

} // namespace ql
