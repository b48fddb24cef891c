// Game links over arbitrary bytes: parking never reads outside the text, parks only within the caps, and
// parsing the same link twice parks the same requests.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "app/PendingLinkRequests.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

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
    return 0;
}
