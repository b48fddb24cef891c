/*
 * Holds the account text and the two native callbacks in one process-wide state, filled at log-in
 * and reset as a whole. The data callback packs its bytes into the "data" field of a catalogue
 * message.
 */
#include "app/LoginCallbacks.h"

#include "net/CatalogueMessage.h"

namespace ql {

namespace {

struct LoginCallbackState {
    String accountText;
    NativeLogCallback log = nullptr;
    NativeDataCallback data = nullptr;
};

LoginCallbackState& state() {
    static LoginCallbackState s;
    return s;
}

// A null text becomes an empty one, because formatting a null pointer with %s is undefined.
void formatAndDiscard(const char* first, const char* second, int32_t value) {
    const String line = String::format("%s %s %d", first != nullptr ? first : "", second != nullptr ? second : "", value);
    (void)line;
}

bool sendDataBlock(const uint8_t* bytes, size_t length) {
    // A null pointer is accepted only with length 0, which sends an empty block. The limit is
    // inclusive: 65536 bytes pass, 65537 are refused.
    if ((bytes == nullptr && length > 0) || length > kMaxNativeDataBytes) {
        return false;
    }
    return sendCatalogueMessage(kNativeDataMessageType, [&](FieldRecord& fields) {
        FieldValue& block = fields.at("data");
        block.present = true;
        block.bytes.assign(reinterpret_cast<const char*>(bytes), reinterpret_cast<const char*>(bytes) + length);
    });
}

} // namespace

void installLoginCallbacks(const LongId& account) {
    LoginCallbackState& s = state();
    s.accountText = formatLongId(account);
    s.log = &formatAndDiscard;
    s.data = &sendDataBlock;
}

void clearLoginCallbacks() { state() = LoginCallbackState{}; }

const String& loggedInAccountText() { return state().accountText; }

NativeLogCallback nativeLogCallback() { return state().log; }

NativeDataCallback nativeDataCallback() { return state().data; }

} // namespace ql
