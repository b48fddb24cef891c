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
        openForReading(realPath, true);
    }
}

MappedFileStream::MappedFileStream(const char* realPath, unsigned mode, KnownRegularFile)
    : Stream(realPath ? realPath : "", mode) {
    if (mode & StreamMode::kWrite) {
        openForWriting(realPath, 0);
    } else {
        openForReading(realPath, false);
    }
}

MappedFileStream::MappedFileStream(int folder, const char* relative, SharedPath realPath, unsigned mode,
                                   KnownRegularFile)
    : Stream(std::string(), mode & ~StreamMode::kWrite), sharedPath_(std::move(realPath)) {
    writable_ = (mode & StreamMode::kWritableMapping) != 0;
    if (openFileAt(folder, relative, path())) {
        sizeKnown_ = false; // taken at the first use
    }
}

MappedFileStream::MappedFileStream(OpenDescriptor file, SharedPath realPath, unsigned mode, KnownRegularFile)
    : Stream(std::string(), mode & ~StreamMode::kWrite), sharedPath_(std::move(realPath)) {
    writable_ = (mode & StreamMode::kWritableMapping) != 0;
    fd_ = file.fd;
    sizeKnown_ = fd_ < 0; // taken at the first use
}

MappedFileStream::~MappedFileStream() { closeFile(); }

bool MappedFileStream::openFile(const char* realPath, bool writing) {
    if (!realPath || !*realPath) {
        return false;
    }
    fd_ = writing ? ::open(realPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                  : ::open(realPath, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        if (writing || errno != ENOENT) {
            reportSystemFailure("open", realPath, __LINE__);
        }
        return false;
    }
    return true;
}

bool MappedFileStream::openFileAt(int folder, const char* relative, const char* realPath) {
    if (folder < 0 || !relative || !*relative) {
        return false;
    }
    fd_ = ::openat(folder, relative, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno != ENOENT) {
            reportSystemFailure("open", realPath && *realPath ? realPath : relative, __LINE__);
        }
        return false;
    }
    return true;
}

void MappedFileStream::openForReading(const char* realPath, bool checkKind) {
    writable_ = (mode() & StreamMode::kWritableMapping) != 0;
    if (!openFile(realPath, false)) {
        return;
    }
    if (!checkKind) {
        sizeKnown_ = false; // taken at the first use
        return;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        reportSystemFailure("fstat", realPath, __LINE__);
        closeFile();
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        closeFile(); // a folder or device has no bytes to serve
        return;
    }
    size_ = static_cast<uint64_t>(status.st_size);
    if (size_ == 0) {
        holdBytes();
    }
}

void MappedFileStream::openForWriting(const char* realPath, uint64_t length) {
    writable_ = true;
    if (!openFile(realPath, true)) {
        return;
    }
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        reportSystemFailure("ftruncate", realPath, __LINE__);
        closeFile();
        return;
    }
    size_ = length;
    if (length == 0) {
        holdBytes();
        return;
    }
    void* address = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    closeFile();
    if (address == MAP_FAILED) {
        reportSystemFailure("mmap", realPath, __LINE__);
        size_ = 0;
        return;
    }
    const size_t unmapLength = static_cast<size_t>(length);
    data_ = static_cast<uint8_t*>(address);
    contents_ = MappedBuffer(nullptr,
                             std::shared_ptr<uint8_t>(data_, [unmapLength](uint8_t* p) { ::munmap(p, unmapLength); }),
                             length, false, true);
}

void MappedFileStream::closeFile() const {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool MappedFileStream::learnSize() const {
    if (sizeKnown_) {
        return isOpen();
    }
    sizeKnown_ = true;
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        reportSystemFailure("fstat", path(), __LINE__);
        closeFile();
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reportError(String::format("%s is no longer a regular file", path()).c_str(), false);
        closeFile();
        return false;
    }
    size_ = static_cast<uint64_t>(status.st_size);
    return true;
}

uint64_t MappedFileStream::size() const {
    learnSize();
    return size_;
}

void MappedFileStream::shrankTo(uint64_t available) const {
    reportError(String::format("%s became shorter while open (%llu of %llu bytes)", path(),
                               static_cast<unsigned long long>(available), static_cast<unsigned long long>(size_))
                    .c_str(),
                false);
    size_ = available;
}

bool MappedFileStream::holdBytes() {
    if (fd_ < 0) {
        return data_ != nullptr;
    }
    if (!learnSize()) {
        return false;
    }
    if (size_ == 0) {
        closeFile();
        data_ = &gEmptyFileByte;
        contents_ = MappedBuffer(nullptr, std::shared_ptr<uint8_t>(&gEmptyFileByte, [](uint8_t*) {}), 0, !writable_,
                                 false);
        return true;
    }
    return map();
}

bool MappedFileStream::map() {
    // The length now, not the one taken earlier: pages past the end of the file cannot be read.
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        reportSystemFailure("fstat", path(), __LINE__);
        closeFile();
        return false;
    }
    if (static_cast<uint64_t>(status.st_size) < size_) {
        shrankTo(static_cast<uint64_t>(status.st_size));
        if (position_ > size_) {
            position_ = size_;
        }
        if (size_ == 0) {
            return holdBytes();
        }
    }
    const size_t length = static_cast<size_t>(size_);
    void* address = ::mmap(nullptr, length, PROT_READ | (writable_ ? PROT_WRITE : 0), MAP_PRIVATE, fd_, 0);
    closeFile();
    if (address == MAP_FAILED) {
        reportSystemFailure("mmap", path(), __LINE__);
        size_ = 0;
        position_ = 0;
        return false;
    }
    if ((mode() & StreamMode::kNoReadAhead) == 0) {
        ::madvise(address, length, MADV_WILLNEED);
    }
    data_ = static_cast<uint8_t*>(address);
    // Marked as a file mapping (the bytes are pages of the file, not a heap copy).
    contents_ = MappedBuffer(nullptr, std::shared_ptr<uint8_t>(data_, [length](uint8_t* p) { ::munmap(p, length); }),
                             size_, !writable_, true);
    return true;
}

const MappedBuffer& MappedFileStream::contents() {
    holdBytes();
    return contents_;
}

uint64_t MappedFileStream::seek(uint64_t offset) {
    const uint64_t total = size();
    position_ = offset < total ? offset : total;
    return position_;
}

uint64_t MappedFileStream::read(void* destination, uint64_t length) {
    if (!holdBytes() || position_ >= size_) {
        return 0; // closed, at the end, or the file was found shorter when mapped
    }
    const uint64_t count = length < size_ - position_ ? length : size_ - position_;
    std::memcpy(destination, data_ + position_, static_cast<size_t>(count));
    position_ += count;
    return count;
}

uint64_t MappedFileStream::write(const void* source, uint64_t length) {
    if (!writable_ || !isOpen() || !holdBytes()) {
        return 0;
    }
    if (position_ >= size_) {
        return 0;
    }
    uint64_t count = length < size_ - position_ ? length : size_ - position_;
    std::memcpy(data_ + position_, source, static_cast<size_t>(count));
    position_ += count;
    return count;
}

} // namespace ql
