// Game links over arbitrary bytes: parking never reads outside the text, parks only within the caps, and
// parsing the same link twice parks the same requests. The same bytes as a tag another player sent: read
// back, a tag that gives an id is written again as the same id; as a text put into a share link: the
// escaped part holds only unreserved characters and '%' with two hex digits; as a tag typed into the
// player-tag entry: nothing but blanks is empty, else the trimmed text upper-cased is the tag read, and
// the text typed in lower case is read alike.
#include <cstddef>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "app/HomeSharedQueries.h"
#include "app/PendingLinkRequests.h"
#include "app/ShareLinks.h"
#include "files/TextPaths.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

namespace {

// What a submit of the player-tag entry made of the text: nothing typed, not a tag, or a tag (sent or not:
// without a connection nothing goes out).
enum class TypedTag { kEmpty, kInvalid, kTag, kOther };

TypedTag submitTyped(const ql::String& typed) {
    switch (ql::submitPlayerTag(typed)) {
    case ql::PlayerTagSubmit::kEmpty:
        return TypedTag::kEmpty;
    case ql::PlayerTagSubmit::kInvalid:
        return TypedTag::kInvalid;
    case ql::PlayerTagSubmit::kSent:
    case ql::PlayerTagSubmit::kNotSent:
        return TypedTag::kTag;
    default:
        return TypedTag::kOther; // the account reset needs a running home: never here
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs are tried as they are and behind the game's scheme (where every action is reached).
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0'));
    for (const std::string& link : {input, "qlgame://" + input}) {
        ql::PendingLinkRequests& requests = ql::PendingLinkRequests::instance();
        requests.clearAll();
        const bool parked = requests.parkLink(ql::String(link.c_str()), false);
        if (parked && (link.size() > static_cast<size_t>(ql::PendingLinkRequests::kMaxLinkLength) ||
                       requests.redeemCode.length() > 512 || requests.pageText.length() > 512)) {
            std::abort();
        }
        const std::string code = requests.redeemCode.c_str();
        requests.clearAll();
        if (requests.parkLink(ql::String(link.c_str()), false) != parked || code != requests.redeemCode.c_str()) {
            std::abort();
        }
        requests.clearAll();
        requests.handled.clear();
    }
    const ql::String text(input.c_str());
    const ql::PlayerTagCodec codec;
    int32_t high = -1;
    int32_t low = -1;
    codec.decodeTag(text, high, low);
    if (high != -1 || low != -1) {
        int32_t againHigh = -1;
        int32_t againLow = -1;
        codec.decodeTag(ql::makeTagForId(ql::LongId(high, low)), againHigh, againLow);
        if (againHigh != high || againLow != low) {
            std::abort();
        }
    }
    {
        // Typed into the player-tag entry (no home, no popups, no connection: the submit only reads it).
        ql::String upper;
        upper.copyConvertedCase(text.trim(), 1);
        int32_t typedHigh = -1;
        int32_t typedLow = -1;
        codec.decodeTag(upper, typedHigh, typedLow);
        const TypedTag want = upper.isEmpty()                      ? TypedTag::kEmpty
                              : typedHigh < 0 || typedLow < 0 ? TypedTag::kInvalid
                                                              : TypedTag::kTag;
        if (submitTyped(text) != want) {
            std::abort();
        }
        ql::String lower;
        lower.copyConvertedCase(text, 0);
        if (submitTyped(lower) != want) {
            std::abort();
        }
    }
    const std::string escaped(ql::urlEscape(text).c_str());
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_';
        if (!plain && (c != '%' || i + 2 >= escaped.size() || !std::isxdigit(static_cast<unsigned char>(escaped[i + 1])) ||
                       !std::isxdigit(static_cast<unsigned char>(escaped[i + 2])))) {
            std::abort();
        }
        if (c == '%') {
            i += 2;
        }
    }
    (void)ql::makeCodeLink(text);
    (void)ql::makeIdLink(nullptr, text);
    return 0;
}
