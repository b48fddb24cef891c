#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "stream/Stream.h"

// Files may begin with a signature block: the four bytes "Sig:" and a 64-byte Ed25519 signature of the
// rest of the file. Opening a stream for reading checks for the block and hides it from the reader.

namespace ql {

constexpr size_t kSignatureTagSize = 4;
constexpr size_t kSignatureBlockSize = 68;
constexpr size_t kSignaturePublicKeySize = 32;

// Answers whether `signed` bytes (the 64-byte signature followed by the contents) carry a valid signature.
using SignatureVerifier = std::function<bool(const uint8_t* bytesAfterTag, uint64_t length)>;
// Called with the path when a signature check fails.
using SignatureFailureHandler = std::function<void(const char* path)>;

// Installs the failure hook (process-wide; the default does nothing). A null handler is reported and the
// current one stays.
void setSignatureFailureHandler(SignatureFailureHandler handler);
// Installs the verifier; null restores the default (Ed25519 against the added public keys).
void setSignatureVerifier(SignatureVerifier verifier);
// Adds a public key that the default verifier accepts signatures of.
void addSignaturePublicKey(const uint8_t key[kSignaturePublicKeySize]);
// Forgets every added public key.
void clearSignaturePublicKeys();

// The default verifier: the first 64 bytes are an Ed25519 signature of the rest under one of the added
// public keys (none added: never valid).
bool verifyEd25519Signature(const uint8_t* bytesAfterTag, uint64_t length);

// Checks the stream in `handle` for a signature block:
// - no "Sig:" tag (or fewer than 4 bytes): passes unless `required`; the stream is unchanged;
// - with `required`, a tag without a whole 68-byte block or a signature the verifier rejects: fails; the
//   stream is unchanged;
// - otherwise the stream is wrapped in an offset view from byte 68 (empty for a tagged file shorter than the
//   block) and the check passes.
bool checkSignedStream(StreamPtr& handle, bool required);

// A failure handler that reports the path (reportError).
void reportSignatureFailure(const char* path);

// Calls the installed failure handler.
void signalSignatureFailure(const char* path);

} // namespace ql
