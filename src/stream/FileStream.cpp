/*
 * Reads and writes a stream through a C file handle, and gives streams without in-memory bytes a
 * one-time cached copy of their contents. The constructor settles what the other calls rely on:
 * the handle is null after a failure, and the size is taken once, when opening for reading. Later
 * calls test the handle first, so a closed stream answers 0 or an error without reaching the C
 * library.
 */
#include "stream/FileStream.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "core/Log.h"
#include "core/CrashScope.h"
#include "core/String.h"

namespace ql {

const MappedBuffer& CachedContentsStream::contents() {
    if (contentsRead_ || !isOpen()) {
        return contentsRead_ ? contents_ : emptyMappedBuffer();
    }
    // Set before the work, so an empty stream or a failed allocation is not tried again: later
    // calls return the same empty buffer. A closed stream has returned above without setting it.
    contentsRead_ = true;
    uint64_t length = size();
    if (length == 0) {
        return contents_;
    }
    uint8_t* buffer = new (std::nothrow) uint8_t[length];
    if (!buffer) {
        reportError(String::format("no memory for the %llu bytes of %s", static_cast<unsigned long long>(length),
                                   path()).c_str(),
                    false);
        return contents_;
    }
    std::shared_ptr<uint8_t> bytes(buffer, [](uint8_t* p) { delete[] p; });
    uint64_t saved = position();
    seek(0);
    uint64_t got = read(buffer, length);
    seek(saved);
    // The length is what was read, not what was asked for: a file of 100 bytes cut to 60 after
    // opening gives 60.
    contents_ = MappedBuffer(nullptr, std::move(bytes), got, false, false);
    return contents_;
}

FileStream::FileStream(const char* realPath, unsigned mode) : CachedContentsStream(realPath ? realPath : "", mode) {
    const bool writing = (mode & StreamMode::kWrite) != 0;
    if (!realPath || !*realPath) {
        return;
    }
    file_ = std::fopen(realPath, writing ? "wbe" : "rbe");
    if (!file_) {
        // Kept before reporting, since the reporting calls may change errno.
        int error = errno;
        reportFileError(String(__FILE__), __LINE__);
        reportError(String::format("cannot open %s: %s", realPath, std::strerror(error)).c_str(), false);
        return;
    }
    if (!writing) {
        struct stat status {};
        const bool statFailed = ::fstat(::fileno(file_), &status) != 0;
        if (statFailed) {
            reportFileError(String(__FILE__), __LINE__);
        }
        // On Linux fopen can open a folder for reading without an error, so the file type is
        // tested here.
        if (statFailed || !S_ISREG(status.st_mode)) {
            reportError(String::format("cannot read %s: not a readable file", realPath).c_str(), false);
            std::fclose(file_);
            file_ = nullptr;
            return;
        }
        size_ = static_cast<uint64_t>(status.st_size);
    }
}

FileStream::~FileStream() {
    if (file_) {
        std::fclose(file_);
    }
}

uint64_t FileStream::position() const {
    if (!file_) {
        return 0;
    }
    off_t at = ::ftello(file_);
    return at < 0 ? 0 : static_cast<uint64_t>(at);
}

uint64_t FileStream::seek(uint64_t offset) {
    if (!file_ || offset > static_cast<uint64_t>(INT64_MAX)) {
        return static_cast<uint64_t>(-1);
    }
    // The step through int64_t turns a failing -1 into all ones, the same value as the refusal
    // above.
    return static_cast<uint64_t>(static_cast<int64_t>(::fseeko(file_, static_cast<off_t>(offset), SEEK_SET)));
}

uint64_t FileStream::read(void* destination, uint64_t length) {
    if (!file_) {
        return 0;
    }
    return std::fread(destination, 1, static_cast<size_t>(length), file_);
}

uint64_t FileStream::write(const void* source, uint64_t length) {
    if (!file_ || !isWritable()) {
        return 0;
    }
    return std::fwrite(source, 1, static_cast<size_t>(length), file_);
}

bool FileStream::flush() { return file_ && std::fflush(file_) == 0; }

} // namespace ql
