#include "stream/SignedStream.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "stream/StreamWrapper.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

constexpr uint8_t kSignatureTag[kSignatureTagSize] = {'S', 'i', 'g', ':'};

struct SignatureState {
    std::mutex mutex;
    SignatureFailureHandler failureHandler;
    SignatureVerifier verifier;
    std::vector<std::array<uint8_t, kSignaturePublicKeySize>> keys;
};

SignatureState& state() {
    static SignatureState* instance = new SignatureState();
    return *instance;
}

} // namespace

void setSignatureFailureHandler(SignatureFailureHandler handler) {
    if (!handler) {
        reportError("", true);
        return;
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    state().failureHandler = std::move(handler);
}

void setSignatureVerifier(SignatureVerifier verifier) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().verifier = std::move(verifier);
}

void addSignaturePublicKey(const uint8_t key[kSignaturePublicKeySize]) {
    std::array<uint8_t, kSignaturePublicKeySize> copy;
    std::memcpy(copy.data(), key, kSignaturePublicKeySize);
    std::lock_guard<std::mutex> lock(state().mutex);
    state().keys.push_back(copy);
}

void clearSignaturePublicKeys() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().keys.clear();
}

bool verifyEd25519Signature(const uint8_t* bytesAfterTag, uint64_t length) {
    if (!bytesAfterTag || length < crypto_sign_BYTES || sodium_init() < 0) {
        return false;
    }
    std::vector<std::array<uint8_t, kSignaturePublicKeySize>> keys;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        keys = state().keys;
    }
    for (const auto& key : keys) {
        if (crypto_sign_verify_detached(bytesAfterTag, bytesAfterTag + crypto_sign_BYTES, length - crypto_sign_BYTES,
                                        key.data()) == 0) {
            return true;
        }
    }
    return false;
}

void reportSignatureFailure(const char* path) {
    reportError(String::format("signature check failed for %s", path ? path : ""));
}

void signalSignatureFailure(const char* path) {
    SignatureFailureHandler handler;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        handler = state().failureHandler;
    }
    if (handler) {
        handler(path ? path : "");
    }
}

bool checkSignedStream(StreamPtr& handle, bool required) {
    if (!Stream::isOpen(handle)) {
        return !required;
    }
    Stream& stream = *handle;
    const uint64_t size = stream.size();
    bool tagged = false;
    if (size >= kSignatureTagSize) {
        // Peek at the tag without taking the whole contents (which, for a file read on demand or a
        // compressed pack entry, would read or decode everything now).
        const uint64_t here = stream.position();
        uint8_t head[kSignatureTagSize] = {};
        stream.seek(0);
        tagged = stream.read(head, kSignatureTagSize) == kSignatureTagSize &&
                 std::memcmp(head, kSignatureTag, kSignatureTagSize) == 0;
        stream.seek(here);
    }
    if (!tagged) {
        return !required;
    }
    if (required) {
        // A tag without a whole block carries no signature: it cannot pass a required check.
        if (size < kSignatureBlockSize) {
            return false;
        }
        const MappedBuffer& bytes = stream.contents();
        if (bytes.length() < kSignatureBlockSize) {
            return false;
        }
        SignatureVerifier verifier;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            verifier = state().verifier;
        }
        const uint8_t* afterTag = bytes.data() + kSignatureTagSize;
        const uint64_t length = bytes.length() - kSignatureTagSize;
        if (!(verifier ? verifier(afterTag, length) : verifyEd25519Signature(afterTag, length))) {
            return false;
        }
    }
    handle->seek(kSignatureBlockSize);
    wrapInOffsetView(handle, kSignatureBlockSize);
    return true;
}

} // namespace ql
