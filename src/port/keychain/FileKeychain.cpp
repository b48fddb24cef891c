/*
 * Keeps a map of named byte strings in memory and mirrors it to one file. The calls that read or
 * change entries take mutex_ and run ensureLoaded, which fills entries_ from the file the first
 * time; lookups are then answered from memory. A change is made on a copy of the map, save writes
 * that copy out in full, and the copy is swapped into entries_ only after the save succeeded, so a
 * failed save leaves entries_ as it was. serialize and parse define the file text and touch no
 * object state.
 */
#include "port/keychain/FileKeychain.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/PosixIo.h"

namespace ql {

namespace {

constexpr char kHeader[] = "QLKEYCHAIN 1\n";
// sizeof counts the terminating zero, so one is taken off: 13 bytes, the line feed included.
constexpr size_t kHeaderLength = sizeof(kHeader) - 1;

// "/a/b" gives "/a", "/a" gives "/", and a bare file name gives the empty text, which makeFolders
// takes as nothing to create.
std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Creates the folder and its missing parents with mode 0700.
void makeFolders(const std::string& folder) {
    if (folder.empty()) {
        return;
    }
    struct stat st{};
    if (::stat(folder.c_str(), &st) == 0) {
        return;
    }
    // Parents come first because mkdir makes only the last folder of a path. A folder that is
    // still missing afterwards shows up in save, where mkstemp fails.
    makeFolders(parentOf(folder));
    ::mkdir(folder.c_str(), 0700);
}

// Reads decimal digits at text[pos...] up to the stop byte; false for no digits, a non-digit or a value
// above limit.
bool readNumber(const std::string& text, size_t& pos, char stop, size_t limit, size_t& value) {
    value = 0;
    size_t digits = 0;
    while (pos < text.size() && text[pos] != stop) {
        const char c = text[pos];
        // At most nine digits, leading zeros included, keep value below 1000000000, so the
        // multiplication cannot overflow before the limit is checked.
        if (c < '0' || c > '9' || digits >= 9) {
            return false;
        }
        value = value * 10 + static_cast<size_t>(c - '0');
        ++digits;
        ++pos;
    }
    // The loop also ends when the text runs out, so a number without its stop byte is refused
    // here.
    if (digits == 0 || pos >= text.size() || value > limit) {
        return false;
    }
    ++pos; // the stop byte
    return true;
}

} // namespace

FileKeychain::FileKeychain(std::string path) : path_(std::move(path)) {}

// The lengths stand in front of the bytes, so names and values may hold colons, line feeds or
// zeros without escaping. An entry "ab" with value "xyz" becomes "2:3", a line feed, "abxyz" and a
// line feed.
std::string FileKeychain::serialize(const std::map<std::string, std::string>& entries) {
    std::string text(kHeader);
    for (const auto& [name, value] : entries) {
        text += std::to_string(name.size());
        text += ':';
        text += std::to_string(value.size());
        text += '\n';
        text += name;
        text += value;
        text += '\n';
    }
    return text;
}

// All or nothing: entries is emptied on each failure, even after good entries were read. A text of
// just the header is a valid empty store.
bool FileKeychain::parse(const std::string& text, std::map<std::string, std::string>& entries) {
    entries.clear();
    if (text.size() > kMaxFileBytes || text.compare(0, kHeaderLength, kHeader) != 0) {
        return false;
    }
    size_t pos = kHeaderLength;
    while (pos < text.size()) {
        size_t nameLength = 0;
        size_t valueLength = 0;
        if (entries.size() >= kMaxEntries || !readNumber(text, pos, ':', kMaxNameBytes, nameLength) ||
            !readNumber(text, pos, '\n', kMaxValueBytes, valueLength)) {
            entries.clear();
            return false;
        }
        // Both lengths are capped, so the sum cannot overflow.
        if (text.size() - pos < nameLength + valueLength + 1 || text[pos + nameLength + valueLength] != '\n') {
            entries.clear();
            return false;
        }
        // A name that occurs twice keeps its later value.
        entries[text.substr(pos, nameLength)] = text.substr(pos + nameLength, valueLength);
        // With "ab" and "xyz" as the first entry, the length line fills bytes 13 to 16, the name
        // starts at 17, the value at 19, the closing line feed is at 22 and pos moves to 23.
        pos += nameLength + valueLength + 1;
    }
    return true;
}

void FileKeychain::ensureLoaded() {
    if (loaded_) {
        return;
    }
    // Set whatever the outcome, so the file is read at most once per object and later changes made
    // to it from outside are not picked up.
    loaded_ = true;
    entries_.clear();
    // O_NOFOLLOW makes the open fail when the path itself is a symbolic link; O_CLOEXEC keeps the
    // descriptor out of programs the process starts.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // A missing file is the normal first run: the store is empty and no error is recorded.
        if (errno != ENOENT) {
            lastError_ = "keychain: cannot open " + path_ + ": " + std::strerror(errno);
        }
        return;
    }
    struct stat st{};
    std::string text;
    // The open descriptor is examined, not the path, so the checks concern the very file that is
    // read. The size is tested before it decides how much text allocates.
    bool readable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kMaxFileBytes;
    if (readable) {
        if ((st.st_mode & 077) != 0) {
            ::fchmod(fd, 0600);
        }
        text.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        // read may deliver less than asked, so it is repeated. If the file ends early, the text is
        // cut to what arrived and parse judges that.
        while (done < text.size()) {
            const ssize_t n = ::read(fd, &text[done], text.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        text.resize(done);
    }
    ::close(fd);
    if (!readable || !parse(text, entries_)) {
        // Keep the unreadable file for inspection and start over with an empty store.
        const std::string aside = path_ + ".corrupt";
        ::rename(path_.c_str(), aside.c_str());
        lastError_ = "keychain: " + path_ + " is not a keychain file; moved to " + aside;
        entries_.clear();
    }
}

bool FileKeychain::save(const std::map<std::string, std::string>& entries) {
    const std::string text = serialize(entries);
    if (text.size() > kMaxFileBytes) {
        lastError_ = "keychain: the store would exceed its size limit";
        return false;
    }
    makeFolders(parentOf(path_));
    // The new file sits in the same folder, since rename replaces atomically only within one file
    // system. mkstemp overwrites the six X in place, hence the writable, zero-terminated copy.
    std::string temporary = path_ + ".XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data()); // mode 0600
    if (fd < 0) {
        lastError_ = "keychain: cannot create a file beside " + path_ + ": " + std::strerror(errno);
        return false;
    }
    temporary.assign(name.data());
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAllToFd(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    // Closed even when writing failed, so the descriptor does not leak; a failing close counts as
    // a failed write.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        lastError_ = "keychain: cannot write " + path_ + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool FileKeychain::read(const std::string& name, std::string& value) {
    std::lock_guard<std::mutex> hold(mutex_);
    ensureLoaded();
    auto found = entries_.find(name);
    if (found == entries_.end()) {
        value.clear();
        return false;
    }
    value = found->second;
    return true;
}

bool FileKeychain::contains(const std::string& name) {
    std::lock_guard<std::mutex> hold(mutex_);
    ensureLoaded();
    return entries_.count(name) != 0;
}

bool FileKeychain::write(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> hold(mutex_);
    ensureLoaded();
    // A full store still accepts a new value for a name it already holds; only an additional name
    // is refused.
    if (name.size() > kMaxNameBytes || value.size() > kMaxValueBytes ||
        (entries_.size() >= kMaxEntries && entries_.count(name) == 0)) {
        lastError_ = "keychain: entry too large or store full";
        return false;
    }
    auto found = entries_.find(name);
    // An unchanged value succeeds without rewriting the file.
    if (found != entries_.end() && found->second == value) {
        lastError_.clear();
        return true;
    }
    std::map<std::string, std::string> changed = entries_;
    changed[name] = value;
    if (!save(changed)) {
        return false;
    }
    entries_.swap(changed);
    lastError_.clear();
    return true;
}

bool FileKeychain::remove(const std::string& name) {
    std::lock_guard<std::mutex> hold(mutex_);
    ensureLoaded();
    if (entries_.count(name) == 0) {
        return false;
    }
    std::map<std::string, std::string> changed = entries_;
    changed.erase(name);
    if (!save(changed)) {
        return false;
    }
    entries_.swap(changed);
    lastError_.clear();
    return true;
}

// Returns a copy, because another thread may replace lastError_ once the lock is released.
std::string FileKeychain::lastError() {
    std::lock_guard<std::mutex> hold(mutex_);
    return lastError_;
}

} // namespace ql
