#include "core/ZstdStream.h"

// ZSTD_decompressBound, for frames that do not declare their size.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace ql {

namespace {

// Stored texts of ZstdStream.
constexpr const char* kZstdNoSource = "ZstdStream: no content to read";
constexpr const char* kNoContext = "ZstdStream: cannot create the decompression context";
constexpr const char* kBadWindowLimitFormat = "ZstdStream: window limit 2^%d refused: %s";
constexpr const char* kDecodeErrorFormat = "ZstdStream: corrupt content at byte %zu: %s";
constexpr const char* kZstdTruncated = "ZstdStream: compressed content ends inside a frame";
constexpr const char* kNoProgress = "ZstdStream: the decoder made no progress";
constexpr const char* kBeyondSize = "ZstdStream: content larger than its declared or allowed size";
constexpr const char* kSizeMismatch = "content size differs from the frame header";
constexpr const char* kNoMemory = "ZstdStream: no memory for the decoded frame";
constexpr const char* kNoWindowMemory = "ZstdStream: no memory for the decoding window";

// Decompression contexts kept for the next stream, so that loading many files does not build a context
// and its buffers for each one. Contexts whose buffers grew large (a big window) are freed instead.
class ContextPool {
public:
    static constexpr int kMaxKept = 4;
    static constexpr size_t kMaxKeptBytes = 16u << 20;

    ZSTD_DCtx* acquire() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (count_ > 0) {
                return kept_[--count_];
            }
        }
        return ZSTD_createDCtx();
    }

    void release(ZSTD_DCtx* context) {
        if (context == nullptr) {
            return;
        }
        ZSTD_DCtx_reset(context, ZSTD_reset_session_and_parameters);
        if (ZSTD_sizeof_DCtx(context) <= kMaxKeptBytes) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (count_ < kMaxKept) {
                kept_[count_++] = context;
                return;
            }
        }
        ZSTD_freeDCtx(context);
    }

private:
    std::mutex mutex_;
    ZSTD_DCtx* kept_[kMaxKept] = {};
    int count_ = 0;
};

// Buffers for frames decoded in one pass, kept for the next stream: a fresh buffer of a few MB costs a
// page fault per 4 KiB on its first use, which can take as long as the decoding itself. A few buffers, at
// most kMaxKeptBytes together, are kept; a larger one pushes out smaller ones. Buffers of kHugePage and
// more are whole huge pages where the system grants them: the decoder's references back into the frame
// land anywhere in it, and one TLB entry then covers 2 MiB of them instead of 4 KiB.
class FrameBufferPool {
public:
    static constexpr int kMaxKept = 4;
    static constexpr size_t kMaxKeptBytes = 16u << 20;
    static constexpr size_t kGranule = 256u << 10; // sizes are rounded up to this, so that near sizes share
    static constexpr size_t kHugePage = 2u << 20;

    struct Buffer {
        uint8_t* data = nullptr;
        size_t capacity = 0;
    };

    // A buffer of at least size bytes; data is null when there is no memory.
    Buffer acquire(size_t size) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            int best = -1;
            for (int i = 0; i < count_; ++i) {
                if (kept_[i].capacity >= size && (best < 0 || kept_[i].capacity < kept_[best].capacity)) {
                    best = i;
                }
            }
            if (best >= 0) {
                const Buffer buffer = kept_[best];
                keptBytes_ -= buffer.capacity;
                kept_[best] = kept_[--count_];
                return buffer;
            }
        }
        Buffer buffer;
        if (size > SIZE_MAX - kHugePage) {
            return buffer; // no such memory
        }
        const size_t granule = size >= kHugePage ? kHugePage : kGranule;
        const size_t capacity = (size + granule - 1) / granule * granule;
        void* memory = granule == kHugePage ? std::aligned_alloc(kHugePage, capacity) : std::malloc(capacity);
        if (memory != nullptr && granule == kHugePage) {
            ::madvise(memory, capacity, MADV_HUGEPAGE); // advice only: ordinary pages where refused
        }
        buffer.data = static_cast<uint8_t*>(memory);
        buffer.capacity = memory != nullptr ? capacity : 0;
        return buffer;
    }

    void release(Buffer buffer) {
        if (buffer.data == nullptr) {
            return;
        }
        Buffer dropped[kMaxKept + 1];
        int droppedCount = 0;
        if (buffer.capacity <= kMaxKeptBytes) {
            std::lock_guard<std::mutex> lock(mutex_);
            while (count_ == kMaxKept || keptBytes_ + buffer.capacity > kMaxKeptBytes) {
                int smallest = 0;
                for (int i = 1; i < count_; ++i) {
                    if (kept_[i].capacity < kept_[smallest].capacity) {
                        smallest = i;
                    }
                }
                if (count_ == 0 || kept_[smallest].capacity >= buffer.capacity) {
                    break;
                }
                dropped[droppedCount++] = kept_[smallest];
                keptBytes_ -= kept_[smallest].capacity;
                kept_[smallest] = kept_[--count_];
            }
            if (count_ < kMaxKept && keptBytes_ + buffer.capacity <= kMaxKeptBytes) {
                kept_[count_++] = buffer;
                keptBytes_ += buffer.capacity;
                buffer = Buffer();
            }
        }
        std::free(buffer.data);
        for (int i = 0; i < droppedCount; ++i) {
            std::free(dropped[i].data);
        }
    }

private:
    std::mutex mutex_;
    Buffer kept_[kMaxKept];
    int count_ = 0;
    size_t keptBytes_ = 0;
};

// Never destroyed, as the context pool.
FrameBufferPool& frameBufferPool() {
    static FrameBufferPool* pool = new FrameBufferPool();
    return *pool;
}

// The window that the header of a frame without a declared size asks for (its window descriptor byte);
// UINT64_MAX when the bytes do not start such a frame.
uint64_t undeclaredFrameWindow(const uint8_t* bytes, uint64_t length) {
    constexpr uint8_t kMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};
    if (length < 6 || std::memcmp(bytes, kMagic, 4) != 0 || (bytes[4] & 0x20) != 0) {
        return UINT64_MAX; // not a frame, or a single-segment one (which always declares its size)
    }
    const uint8_t descriptor = bytes[5];
    const uint64_t base = uint64_t{1} << (10 + (descriptor >> 3));
    return base + (base >> 3) * (descriptor & 7u);
}

// Never destroyed: streams may be released during static destruction.
ContextPool& contextPool() {
    static ContextPool* pool = new ContextPool();
    return *pool;
}

} // namespace

ZstdStream::ZstdStream(const MappedBuffer& source, int maxWindowLog, bool logFailures) : source_(source) {
    setFailureLogging(logFailures);
    if (source_.data() == nullptr || source_.length() == 0) {
        contentLimit_ = 0;
        fail(kZstdNoSource);
        return;
    }
    context_ = contextPool().acquire();
    if (context_ == nullptr) {
        contentLimit_ = 0;
        fail(kNoContext);
        return;
    }
    const size_t set = ZSTD_DCtx_setParameter(context_, ZSTD_d_windowLogMax, maxWindowLog);
    if (ZSTD_isError(set)) {
        char text[160];
        std::snprintf(text, sizeof text, kBadWindowLimitFormat, maxWindowLog, ZSTD_getErrorName(set));
        contentLimit_ = 0;
        fail(text);
        return;
    }
    const unsigned long long declared = ZSTD_getFrameContentSize(source_.data(), source_.length());
    if (declared == ZSTD_CONTENTSIZE_ERROR ||
        ZSTD_findFrameCompressedSize(source_.data(), source_.length()) != source_.length()) {
        return; // not exactly one frame: streamed, and the decoder reports what is wrong
    }
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN) {
        contentLimit_ = declared < kMaxContentSize ? declared : kMaxContentSize;
        if (declared > 0 && declared <= kWholeFrameMaxSize && declared <= (uint64_t{1} << maxWindowLog)) {
            wholeFrameSize_ = declared;
            sizeDeclared_ = true;
        }
        return;
    }
    // No declared size: the blocks bound it. The streaming decoder would refuse a window beyond the limit,
    // so such a frame is left to it.
    const unsigned long long bound = ZSTD_decompressBound(source_.data(), source_.length());
    if (bound != ZSTD_CONTENTSIZE_ERROR && bound > 0 && bound <= kWholeFrameMaxSize &&
        undeclaredFrameWindow(source_.data(), source_.length()) <= (uint64_t{1} << maxWindowLog)) {
        wholeFrameSize_ = bound;
    }
}

bool ZstdStream::decodeWholeFrame(uint8_t* out) {
    wholeFrameRead_ = true;
    const size_t size = static_cast<size_t>(wholeFrameSize_);
    const size_t result =
        ZSTD_decompressDCtx(context_, out, size, source_.data(), static_cast<size_t>(source_.length()));
    inputPosition_ = static_cast<size_t>(source_.length());
    if (ZSTD_isError(result) || result > size || (sizeDeclared_ && result != size)) {
        std::memset(out, 0, size); // whatever the decoder wrote before it stopped is not content
        char text[200];
        std::snprintf(text, sizeof text, kDecodeErrorFormat, size_t{0},
                      ZSTD_isError(result) ? ZSTD_getErrorName(result) : kSizeMismatch);
        fail(text);
        return false;
    }
    decoded_ = result;
    return true;
}

ZstdStream::~ZstdStream() {
    contextPool().release(context_);
    clearWindow();
    frameBufferPool().release({wholeFrame_, wholeFrameCapacity_});
    source_ = MappedBuffer();
}

int64_t ZstdStream::getUncompressedSize() const {
    if (source_.data() == nullptr) {
        return -1;
    }
    const unsigned long long declared = ZSTD_getFrameContentSize(source_.data(), source_.length());
    if (declared == ZSTD_CONTENTSIZE_UNKNOWN || declared == ZSTD_CONTENTSIZE_ERROR || declared > INT64_MAX) {
        return -1;
    }
    return static_cast<int64_t>(declared);
}

bool ZstdStream::decodeNextWindow() {
    if (context_ == nullptr) {
        return false;
    }
    if (wholeFrameSize_ > 0) {
        return decodeFramePiece();
    }
    if (window_ == nullptr) {
        window_.reset(new (std::nothrow) uint8_t[kWindowSize]);
        if (window_ == nullptr) {
            fail(kNoWindowMemory);
            return false;
        }
    }
    const size_t produced = decodeInto(window_.get(), static_cast<size_t>(kWindowSize));
    if (produced == 0) {
        return false;
    }
    setWindow(window_.get(), static_cast<int32_t>(produced));
    return true;
}

bool ZstdStream::decodeFramePiece() {
    if (!wholeFrameRead_) {
        wholeFrameRead_ = true;
        const FrameBufferPool::Buffer buffer = frameBufferPool().acquire(static_cast<size_t>(wholeFrameSize_));
        wholeFrame_ = buffer.data;
        wholeFrameCapacity_ = buffer.capacity;
        if (wholeFrame_ == nullptr) {
            fail(kNoMemory);
            return false;
        }
        const size_t begun = ZSTD_decompressBegin(context_);
        if (ZSTD_isError(begun)) {
            char text[200];
            std::snprintf(text, sizeof text, kDecodeErrorFormat, size_t{0}, ZSTD_getErrorName(begun));
            fail(text);
            return false;
        }
        frameOpen_ = true;
    }
    if (!frameOpen_) {
        return false; // the frame is complete
    }
    // Blocks are decoded one after another into the frame's buffer, each next to the one before (the
    // history the next blocks refer to), until a piece of at least kFramePieceSize bytes is ready: the copy
    // out of it is then served from the cache the decoder just wrote. The piece that ends the content also
    // takes the frame's checksum, so that a frame which fails it fails before its last byte is served.
    const uint8_t* const source = source_.data();
    const size_t sourceSize = static_cast<size_t>(source_.length());
    const size_t size = static_cast<size_t>(wholeFrameSize_);
    const size_t start = static_cast<size_t>(decoded_);
    size_t end = start;
    for (;;) {
        const size_t wanted = ZSTD_nextSrcSizeToDecompress(context_);
        if (wanted == 0) {
            frameOpen_ = false;
            break;
        }
        if (end - start >= kFramePieceSize && end != size && ZSTD_nextInputType(context_) != ZSTDnit_checksum) {
            break;
        }
        if (wanted > sourceSize - inputPosition_) {
            fail(kZstdTruncated);
            return false;
        }
        const size_t result =
            ZSTD_decompressContinue(context_, wholeFrame_ + end, size - end, source + inputPosition_, wanted);
        if (ZSTD_isError(result)) {
            char text[200];
            std::snprintf(text, sizeof text, kDecodeErrorFormat, inputPosition_, ZSTD_getErrorName(result));
            fail(text);
            return false;
        }
        inputPosition_ += wanted;
        end += result; // within the buffer: the decoder writes no more than the room it is given
    }
    if (!frameOpen_ && sizeDeclared_ && end != size) {
        char text[200];
        std::snprintf(text, sizeof text, kDecodeErrorFormat, inputPosition_, kSizeMismatch);
        fail(text);
        return false;
    }
    if (end == start) {
        return false; // the end of the content
    }
    decoded_ = end;
    setWindow(wholeFrame_ + start, static_cast<int32_t>(end - start));
    return true;
}

uint64_t ZstdStream::decodeDirect(uint8_t* out, uint64_t n) {
    if (wholeFrameSize_ > 0) { // the first read has room for the whole frame (see decodesDirectly)
        return decodeWholeFrame(out) ? decoded_ : 0;
    }
    return decodeInto(out, static_cast<size_t>(n));
}

size_t ZstdStream::decodeInto(uint8_t* out, size_t capacity) {
    if (context_ == nullptr || (inputPosition_ >= source_.length() && !frameOpen_)) {
        return 0; // no decoder, or every frame is complete: the end of the content
    }
    ZSTD_inBuffer input{source_.data(), static_cast<size_t>(source_.length()), inputPosition_};
    ZSTD_outBuffer output{out, capacity, 0};
    for (;;) {
        const size_t before = input.pos;
        const size_t result = ZSTD_decompressStream(context_, &output, &input);
        inputPosition_ = input.pos;
        if (ZSTD_isError(result)) {
            char text[200];
            std::snprintf(text, sizeof text, kDecodeErrorFormat, before, ZSTD_getErrorName(result));
            fail(text);
            return 0;
        }
        frameOpen_ = result != 0;
        if (output.pos > 0) {
            break;
        }
        if (input.pos == input.size) {
            if (frameOpen_) {
                fail(kZstdTruncated);
            }
            return 0;
        }
        if (input.pos == before) {
            fail(kNoProgress);
            return 0;
        }
    }
    decoded_ += output.pos;
    if (decoded_ > contentLimit_) {
        std::memset(out, 0, output.pos); // not handed out: the content broke its bound
        fail(kBeyondSize);
        return 0;
    }
    return output.pos;
}

} // namespace ql
