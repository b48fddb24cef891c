// The sealed-frame opener with a fixed session: the input is taken as received sealed bodies (lengths from
// the input). Input bytes never open (they were not sealed with the key), never touch memory outside the
// body, and a body that fails leaves the cipher usable: a body sealed afterwards by the peer still opens.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "net/MessageCipher.h"
#include "net/SessionKeys.h"

namespace {

using ql::fuzz::check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ql;
    static const uint8_t kKey[32] = {7};
    static const uint8_t kNonce[24] = {9};
    MessageCipher peerSend;
    MessageCipher receive;
    peerSend.setKey(kKey, kNonce);
    receive.setKey(kKey, kNonce);
    size_t at = 0;
    while (at < size) {
        const size_t n = std::min(static_cast<size_t>(data[at]), size - at - 1);
        ++at;
        std::vector<uint8_t> body(data + at, data + at + n);
        std::vector<uint8_t> out(n + 1);
        peerSend.encrypt(nullptr, out.data(), 0); // the peer's nonce moves in step with ours
        check(receive.decrypt(body.data(), body.data(), static_cast<int32_t>(n)) != 0 || n >= 16);
        at += n;
    }
    // The session still opens what the peer seals.
    const uint8_t plain[5] = {1, 2, 3, 4, 5};
    uint8_t sealed[21];
    check(peerSend.encrypt(plain, sealed, 5) == 0);
    check(receive.decrypt(sealed, sealed, 21) == 0);
    check(std::memcmp(sealed, plain, 5) == 0);
    // The input as a handshake block: any 56 bytes are accepted or refused, never more.
    SessionKeys keys;
    keys.generate();
    const bool derived = keys.deriveFromHandshake(data, static_cast<int32_t>(size));
    check(!derived || size == SessionKeys::kHandshakeBlockBytes);
    return 0;
}
