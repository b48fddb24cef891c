/*
 * Serves one file as a byte stream in one of two ways. A non-empty file opened for writing, or a
 * large one opened for reading, is mapped in the constructor. A small one opened for reading keeps
 * its descriptor, and read() takes bytes straight from it until contents() or write() loads the
 * whole file into memory. After that both kinds work through data_, which points into the memory
 * contents_ owns. fd_ is the switch between the two states: zero or above means not loaded yet.
 */
#include "assets/stream/MappedFileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

// errno is copied before any other call, since formatting could overwrite it.
void reportSystemFailure(const char* what, const char* path) {
    int error = errno;
    reportError(String::format("%s failed for %s: %s", what, path, std::strerror(error)).c_str(), false);
}

// Files up to this size are read rather than mapped: a mapping costs more than the copy for them
// (mapping, a fault per page, unmapping).
constexpr uint64_t kReadWholeLimit = 8u << 20;

// The one byte that empty streams point at, so that an open empty stream has non-null data.
uint8_t gEmptyFileByte = 0;

// pread until `length` bytes or the end of the file; the count read, or -1 on an error.
int64_t readAt(int fd, uint8_t* destination, uint64_t length, uint64_t offset) {
    uint64_t done = 0;
    // One pread may return less than asked, so the loop carries on from `done`; 0 means the file
    // ended early.
    while (done < length) {
        ssize_t got = ::pread(fd, destination + done, static_cast<size_t>(length - done), static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<uint64_t>(got);
    }
    return static_cast<int64_t>(done);
}

} // namespace

MappedFileStream::MappedFileStream(const char* realPath, unsigned mode, uint64_t length)
    : Stream(realPath ? realPath : "", mode) {
    if (!realPath || !*realPath) {
        return;
    }
    const bool writing = (mode & StreamMode::kWrite) != 0;
    writable_ = writing || (mode & StreamMode::kWritableMapping) != 0;

    int fd = writing ? ::open(realPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                     : ::open(realPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file goes unreported for a reader, which is left with a stream that has no
        // data.
        if (writing || errno != ENOENT) {
            reportSystemFailure("open", realPath);
        }
        return;
    }

    uint64_t fileLength = length;
    if (writing) {
        // O_TRUNC has emptied the file, so this extends it with zeros to the full length. The
        // mapping relies on that: touching pages beyond a file's end raises SIGBUS.
        if (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
            reportSystemFailure("ftruncate", realPath);
            ::close(fd);
            return;
        }
    } else {
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            reportSystemFailure("fstat", realPath);
            ::close(fd);
            return;
        }
        if (!S_ISREG(status.st_mode)) {
            ::close(fd); // a folder or device has no bytes to serve
            return;
        }
        fileLength = static_cast<uint64_t>(status.st_size);
    }

    if (fileLength == 0) {
        ::close(fd);
        data_ = &gEmptyFileByte;
        contents_ = MappedBuffer(nullptr, std::shared_ptr<uint8_t>(&gEmptyFileByte, [](uint8_t*) {}), 0, !writable_,
                                 false);
        return;
    }
    size_ = fileLength;

    if (!writing && fileLength <= kReadWholeLimit) {
        fd_ = fd;
        return;
    }

    const int protection = PROT_READ | (writable_ ? PROT_WRITE : 0);
    // A shared mapping carries writes to the file. A private one keeps them in this process's
    // memory, so a read-only descriptor is enough even with kWritableMapping.
    const int flags = writing ? MAP_SHARED : MAP_PRIVATE;
    void* address = ::mmap(nullptr, static_cast<size_t>(fileLength), protection, flags, fd, 0);
    if (address == MAP_FAILED) {
        reportSystemFailure("mmap", realPath);
        ::close(fd);
        size_ = 0;
        return;
    }
    ::close(fd);
    if ((mode & (StreamMode::kNoReadAhead | StreamMode::kWrite)) == 0) {
        ::madvise(address, static_cast<size_t>(fileLength), MADV_WILLNEED);
    }
    // Captured by value below, because the mapping can outlive this stream through copies of
    // contents_.
    const size_t unmapLength = static_cast<size_t>(fileLength);
    data_ = static_cast<uint8_t*>(address);
    contents_ = MappedBuffer(nullptr,
                             std::shared_ptr<uint8_t>(data_, [unmapLength](uint8_t* p) { ::munmap(p, unmapLength); }),
                             fileLength, !writable_, false);
}

MappedFileStream::~MappedFileStream() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Call with fd_ open. It closes the descriptor and resets fd_ on success and failure alike, so the
// file is loaded at most once. A failed allocation is treated as a read error, and either leaves
// the size at 0.
bool MappedFileStream::load() {
    uint8_t* bytes = new (std::nothrow) uint8_t[size_];
    std::shared_ptr<uint8_t> owned(bytes, [](uint8_t* p) { delete[] p; });
    int64_t got = bytes ? readAt(fd_, bytes, size_, 0) : -1;
    ::close(fd_);
    fd_ = -1;
    if (got < 0) {
        reportError(String::format("cannot read %s", path()).c_str(), false);
        size_ = 0;
        position_ = 0;
        return false;
    }
    size_ = static_cast<uint64_t>(got); // the file may have become shorter since it was opened
    // If the file shrank from 500 to 300 bytes, a position of 400 becomes 300, so it stays within
    // the data.
    if (position_ > size_) {
        position_ = size_;
    }
    data_ = bytes;
    contents_ = MappedBuffer(nullptr, std::move(owned), size_, !writable_, false);
    return true;
}

const MappedBuffer& MappedFileStream::contents() {
    if (fd_ >= 0) {
        load();
    }
    return contents_;
}

uint64_t MappedFileStream::seek(uint64_t offset) {
    position_ = offset < size_ ? offset : size_;
    return position_;
}

uint64_t MappedFileStream::read(void* destination, uint64_t length) {
    if (!isOpen() || position_ >= size_) {
        return 0;
    }
    // The test above keeps `size_ - position_` from wrapping; with 10 bytes left, a request for 64
    // is cut to 10.
    uint64_t count = length < size_ - position_ ? length : size_ - position_;
    if (fd_ >= 0) {
        int64_t got = readAt(fd_, static_cast<uint8_t*>(destination), count, position_);
        if (got <= 0) {
            return 0;
        }
        position_ += static_cast<uint64_t>(got);
        return static_cast<uint64_t>(got);
    }
    std::memcpy(destination, data_ + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
}

uint64_t MappedFileStream::write(const void* source, uint64_t length) {
    if (!writable_ || !isOpen()) {
        return 0;
    }
    // A small file opened with kWritableMapping is changed in its loaded copy; the file on disk
    // stays as it was.
    if (fd_ >= 0 && !load()) {
        return 0;
    }
    if (position_ >= size_) {
        return 0;
    }
    // Writing does not extend the stream: bytes past the end are dropped, and the returned count
    // shows how many fitted.
    uint64_t count = length < size_ - position_ ? length : size_ - position_;
    std::memcpy(data_ + position_, source, static_cast<size_t>(count));
    position_ += count;
    return count;
}

} // namespace ql
