#pragma once

#include <map>
#include <mutex>
#include <string>

#include "port/keychain/Keychain.h"

namespace ql {

// A keychain kept in one file that only this user may read (mode 0600, in a folder of mode 0700 when
// the store creates it). The caller chooses the path (the program puts it under its data folder).
//
// The file is read on first use. Every change rewrites it atomically: the whole store goes to a new
// file beside it (created 0600), which is flushed and then renamed over the old one, so that a crash
// leaves either the old or the new store. A file that is not a store (wrong header, bad lengths, too
// large) is moved aside to <path>.corrupt and the store starts empty; a store file that others could
// read has its mode narrowed to 0600 when it is read.
//
// Format: the line "QLKEYCHAIN 1", then per entry the line "<name bytes>:<value bytes>" followed by
// the name, the value and a line feed. Names and values are any bytes (at most kMaxNameBytes and
// kMaxValueBytes, at most kMaxEntries entries, the file at most kMaxFileBytes).
//
// A value may be as large as the largest body a server message can carry (a purchase record holds the
// store's receipt, which has no size of its own); the file's bound stays the bound on what a read of a
// stored file may allocate.
class FileKeychain : public IKeychain {
public:
    static constexpr size_t kMaxNameBytes = 1024;
    static constexpr size_t kMaxValueBytes = 16 * 1024 * 1024;
    static constexpr size_t kMaxEntries = 4096;
    static constexpr size_t kMaxFileBytes = 32 * 1024 * 1024;

    explicit FileKeychain(std::string path);

    bool read(const std::string& name, std::string& value) override;
    bool contains(const std::string& name) override;
    bool write(const std::string& name, const std::string& value) override;
    bool remove(const std::string& name) override;

    const std::string& path() const { return path_; }
    // Why the last failed operation failed (never holds a value); empty after a success.
    std::string lastError();

    // The file text of a set of entries, and its parse (false for anything that is not a valid store).
    static std::string serialize(const std::map<std::string, std::string>& entries);
    static bool parse(const std::string& text, std::map<std::string, std::string>& entries);

private:
    // Reads the file on first use (call locked).
    void ensureLoaded();
    // Writes the entries to the file atomically (call locked); false leaves the old file in place.
    bool save(const std::map<std::string, std::string>& entries);

    std::mutex mutex_;
    const std::string path_;
    std::map<std::string, std::string> entries_;
    bool loaded_ = false;
    std::string lastError_;
};

} // namespace ql
