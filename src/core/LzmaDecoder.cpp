/*
 * Runs the LZMA SDK decoder on a dictionary owned here and hands out slices of it. start() builds
 * a whole State and installs it only when every allocation worked. Each decode() makes room in the
 * dictionary, runs the library up to a computed limit and checks the outcome before it reports
 * bytes. A failure is stored in the State and repeated until the next start().
 */
#include "core/LzmaDecoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "lzma/LzmaDec.h"

namespace ql {

namespace {

// The decoder's tables come from array new and go back through array delete.
void* allocateBytes(void*, size_t size) {
    // The library is C code that expects a null pointer on failure, so no exception may come out
    // of here.
    return new (std::nothrow) uint8_t[size];
}
void freeBytes(void*, void* address) {
    delete[] static_cast<uint8_t*>(address);
}
ISzAlloc arrayAllocator = {allocateBytes, freeBytes};

constexpr size_t kMinDictionary = 4096; // the decoder's own minimum

} // namespace

struct LzmaDecoder::State {
    CLzmaDec decoder;
    std::unique_ptr<uint8_t[]> dictionary;
    size_t capacity = 0;  // allocated dictionary bytes
    size_t limit = 0;     // the most the dictionary may grow to
    uint32_t remaining = 0;
    Status failure = Status::Ok; // a final failure, once one happened

    State() { LzmaDec_Construct(&decoder); }
    ~State() {
        LzmaDec_FreeProbs(&decoder, &arrayAllocator);
        decoder.dic = nullptr; // ours, freed with `dictionary`
    }
};

LzmaDecoder::LzmaDecoder() = default;
LzmaDecoder::~LzmaDecoder() = default;

bool LzmaDecoder::start(const uint8_t* properties, uint32_t uncompressedSize) {
    release();
    CLzmaProps decoded;
    if (properties == nullptr || LzmaProps_Decode(&decoded, properties, LZMA_PROPS_SIZE) != SZ_OK) {
        return false;
    }
    std::unique_ptr<State> state(new (std::nothrow) State());
    if (state == nullptr || LzmaDec_AllocateProbs(&state->decoder, properties, LZMA_PROPS_SIZE, &arrayAllocator) != SZ_OK) {
        return false;
    }
    // A declared dictionary of 8 MiB with 200000 bytes of output gives a limit of 200000; the
    // capacity then grows from 65536 to 131072 to 200000.
    state->limit = std::max<size_t>(std::min<size_t>(decoded.dicSize, uncompressedSize), kMinDictionary);
    state->capacity = std::min(state->limit, kInitialDictionary);
    state->dictionary.reset(new (std::nothrow) uint8_t[state->capacity]);
    if (state->dictionary == nullptr) {
        return false;
    }
    state->decoder.dic = state->dictionary.get();
    state->decoder.dicBufSize = state->capacity;
    LzmaDec_Init(&state->decoder);
    state->remaining = uncompressedSize;
    state_ = std::move(state);
    return true;
}

void LzmaDecoder::release() {
    state_.reset();
}

uint32_t LzmaDecoder::remaining() const {
    return state_ != nullptr ? state_->remaining : 0;
}

size_t LzmaDecoder::dictionaryCapacity() const {
    return state_ != nullptr ? state_->capacity : 0;
}

LzmaDecoder::Piece LzmaDecoder::decode(const uint8_t* input, size_t inputSize, size_t maxBytes) {
    Piece piece;
    if (state_ == nullptr) {
        return piece; // NotReady
    }
    State& s = *state_;
    if (s.failure != Status::Ok) {
        piece.status = s.failure;
        return piece;
    }
    if (s.remaining == 0) {
        piece.status = Status::End;
        return piece;
    }
    piece.status = Status::Ok;
    if (maxBytes == 0) {
        return piece;
    }
    if (input == nullptr) {
        inputSize = 0;
    }
    CLzmaDec& d = s.decoder;
    if (d.dicPos == s.capacity) {
        if (s.capacity < s.limit) {
            // No wrap has happened yet (the ring only wraps at the limit), so the history is [0, dicPos).
            const size_t grown = std::min(s.limit, std::max(s.capacity * 2, kInitialDictionary));
            std::unique_ptr<uint8_t[]> bigger(new (std::nothrow) uint8_t[grown]);
            if (bigger == nullptr) {
                s.failure = piece.status = Status::NoMemory;
                return piece;
            }
            std::memcpy(bigger.get(), s.dictionary.get(), d.dicPos);
            s.dictionary = std::move(bigger);
            s.capacity = grown;
            // The library works through its own pointer and size, so both must follow the new
            // block. dicPos stays, as the history keeps its offsets.
            d.dic = s.dictionary.get();
            d.dicBufSize = grown;
        } else {
            // At full size the ring starts over. Matches reach back one dictionary at most, so the
            // bytes being overwritten are no longer needed.
            d.dicPos = 0;
        }
    }
    const size_t start = d.dicPos;
    // A slice has to be contiguous: at position 60000 of 65536, a request for 20000 gets at most
    // 5536.
    const size_t want = std::min({maxBytes, static_cast<size_t>(s.remaining), s.capacity - start});
    // Only the last piece has to stop where the stream can end. An earlier limit may fall inside a
    // match, which the library resumes on the next call.
    const ELzmaFinishMode mode = want == s.remaining ? LZMA_FINISH_END : LZMA_FINISH_ANY;
    SizeT used = inputSize;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    const SRes result = LzmaDec_DecodeToDic(&d, start + want, input, &used, mode, &status);
    // A position that moved backwards becomes want + 1, which the next check rejects, instead of
    // wrapping round to a huge count.
    const size_t produced = d.dicPos >= start ? d.dicPos - start : want + 1;
    if (result != SZ_OK || produced > want || used > inputSize) {
        s.failure = piece.status = Status::Corrupt;
        return piece;
    }
    s.remaining -= static_cast<uint32_t>(produced);
    piece.bytes = s.dictionary.get() + start;
    piece.produced = produced;
    piece.consumed = used;
    // A piece cut short by missing input still carries its bytes and counts; the call after it
    // returns the status alone.
    if (produced < want) {
        if (status == LZMA_STATUS_NEEDS_MORE_INPUT || status == LZMA_STATUS_FINISHED_WITH_MARK) {
            s.failure = piece.status = Status::Truncated;
        } else {
            s.failure = piece.status = Status::Corrupt; // stopped short for no reason the decoder gives
        }
    }
    return piece;
}

} // namespace ql
