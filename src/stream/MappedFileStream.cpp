#include "stream/MappedFileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Log.h"
#include "core/CrashScope.h"
#include "core/String.h"

namespace ql {

namespace {

// The system error is noted for a crash report (reportFileError: its text, the thread and this source line)
// and printed with the call and the path.
void reportSystemFailure(const char* what, const char* path, int line) {
    const int error = errno;
    reportFileError(String(__FILE__), line);
    reportError(String::format("%s failed for %s: %s", what, path, std::strerror(error)).c_str(), false);
}

// The one byte that empty streams point at, so that an open empty stream has non-null data.
uint8_t gEmptyFileByte = 0;

// The freed stream blocks a thread keeps. Plain data, so that it stays usable while the thread's other
// thread-locals are destroyed; a count below zero keeps none (the thread is ending).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeptBlocks = 0; // every block goes back to the heap, where the sanitizer watches it
#else
constexpr int kKeptBlocks = 4;
#endif
struct KeptBlocks {
    void* blocks[kKeptBlocks > 0 ? kKeptBlocks : 1];
    int count;
    bool owned; // the thread's KeptBlocksOwner is registered
};
thread_local KeptBlocks tKept{};

struct KeptBlocksOwner {
    ~KeptBlocksOwner() {
        while (tKept.count > 0) {
            ::operator delete(tKept.blocks[--tKept.count]);
        }
        tKept.count = -1;
    }
};

} // namespace

void* MappedFileStream::operator new(size_t size) {
    KeptBlocks& kept = tKept;
    if (size == sizeof(MappedFileStream) && kept.count > 0) {
        return kept.blocks[--kept.count];
    }
    return ::operator new(size);
}

void MappedFileStream::operator delete(void* memory) {
    KeptBlocks& kept = tKept;
    if (memory && kept.count >= 0 && kept.count < kKeptBlocks) {
        if (!kept.owned) {
            static thread_local KeptBlocksOwner owner; // frees the kept blocks when the thread ends
            (void)owner;
            kept.owned = true;
        }
        kept.blocks[kept.count++] = memory;
        return;
    }
    ::operator delete(memory);
}

MappedFileStream::MappedFileStream(const char* realPath, unsigned mode, uint64_t length)
    : Stream(realPath ? realPath : "", mode) {
    if (mode & StreamMode::kWrite) {
        openForWriting(realPath, length);
    } else {
        writable_ = (mode & StreamMode::kWritableMapping) != 0;
        mapForReading(openFile(realPath, false));
    }
}

MappedFileStream::MappedFileStream(const char* realPath, unsigned mode, KnownRegularFile)
    : MappedFileStream(realPath, mode, 0) {}

MappedFileStream::MappedFileStream(int folder, const char* relative, SharedPath realPath, unsigned mode,
                                   KnownRegularFile)
    : Stream(std::string(), mode & ~StreamMode::kWrite), sharedPath_(std::move(realPath)) {
    writable_ = (mode & StreamMode::kWritableMapping) != 0;
    const int fd = folder >= 0 && relative && *relative ? ::openat(folder, relative, O_RDONLY | O_CLOEXEC) : -1;
    mapForReading(fd);
}

MappedFileStream::MappedFileStream(OpenDescriptor file, SharedPath realPath, unsigned mode, KnownRegularFile)
    : Stream(std::string(), mode & ~StreamMode::kWrite), sharedPath_(std::move(realPath)) {
    writable_ = (mode & StreamMode::kWritableMapping) != 0;
    mapForReading(file.fd);
}

int MappedFileStream::openFile(const char* realPath, bool writing) {
    if (!realPath || !*realPath) {
        return -1;
    }
    return writing ? ::open(realPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                   : ::open(realPath, O_RDONLY | O_CLOEXEC);
}

void MappedFileStream::holdEmpty() {
    data_ = &gEmptyFileByte;
    contents_ =
        MappedBuffer(nullptr, std::shared_ptr<uint8_t>(&gEmptyFileByte, [](uint8_t*) {}), 0, !writable_, false);
}

void MappedFileStream::mapForReading(int fd) {
    if (fd < 0) {
        return; // the file cannot be opened: the stream stays closed
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        reportSystemFailure("fstat", path(), __LINE__);
        ::close(fd);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd); // a folder or device has no bytes to serve: answered like a missing file
        return;
    }
    size_ = static_cast<uint64_t>(status.st_size);
    if (size_ == 0) {
        ::close(fd);
        holdEmpty(); // an empty file reads as empty
        return;
    }
    const size_t length = static_cast<size_t>(size_);
    void* address = ::mmap(nullptr, length, PROT_READ | (writable_ ? PROT_WRITE : 0), MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED) {
        reportSystemFailure("mmap", path(), __LINE__);
        ::close(fd);
        size_ = 0;
        return;
    }
    ::close(fd); // the mapping stays valid
    if ((mode() & StreamMode::kNoReadAhead) == 0) {
        ::madvise(address, length, MADV_WILLNEED);
    }
    data_ = static_cast<uint8_t*>(address);
    // Marked as a file mapping (the bytes are pages of the file, not a heap copy).
    contents_ = MappedBuffer(nullptr, std::shared_ptr<uint8_t>(data_, [length](uint8_t* p) { ::munmap(p, length); }),
                             size_, !writable_, true);
}

void MappedFileStream::openForWriting(const char* realPath, uint64_t length) {
    writable_ = true;
    const int fd = openFile(realPath, true);
    if (fd < 0) {
        return; // the stream stays closed
    }
    if (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
        reportSystemFailure("ftruncate", path(), __LINE__);
        ::close(fd);
        return;
    }
    if (length == 0) {
        ::close(fd);
        holdEmpty();
        return;
    }
    void* address = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        reportSystemFailure("mmap", path(), __LINE__);
        ::close(fd);
        return;
    }
    ::close(fd);
    size_ = length;
    const size_t unmapLength = static_cast<size_t>(length);
    data_ = static_cast<uint8_t*>(address);
    contents_ = MappedBuffer(nullptr,
                             std::shared_ptr<uint8_t>(data_, [unmapLength](uint8_t* p) { ::munmap(p, unmapLength); }),
                             length, false, true);
}

const MappedBuffer& MappedFileStream::contents() { return contents_; }

uint64_t MappedFileStream::seek(uint64_t offset) {
    position_ = offset < size_ ? offset : size_;
    return position_;
}

uint64_t MappedFileStream::read(void* destination, uint64_t length) {
    if (position_ >= size_) {
        return 0; // at the end (a closed stream has size 0)
    }
    const uint64_t count = length < size_ - position_ ? length : size_ - position_;
    std::memcpy(destination, data_ + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
}

uint64_t MappedFileStream::write(const void* source, uint64_t length) {
    if (!writable_ || position_ >= size_) {
        return 0; // read-only bytes, or at the end
    }
    uint64_t count = length < size_ - position_ ? length : size_ - position_;
    std::memcpy(data_ + position_, source, static_cast<size_t>(count));
    position_ += count;
    return count;
}

} // namespace ql
