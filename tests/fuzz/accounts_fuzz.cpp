// Account tokens and stored accounts over arbitrary bytes: the claim reader and the accounts reader never
// read outside their input, keep within their caps, and what is read back writes and reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "app/QLIDManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0'));
    const ql::String text(input.c_str());
    const ql::String claim = ql::tokenClaim(text, ql::qlid::kQlidClaim);
    if (claim.length() > static_cast<int>(input.size())) {
        std::abort();
    }
    const std::vector<ql::QLIDAccountEntry> entries = ql::accountsFromJsonText(text);
    if (entries.size() > ql::qlid::kMaxAccounts) {
        std::abort();
    }
    std::vector<ql::QLIDAccountEntry> withEmail;
    for (const ql::QLIDAccountEntry& entry : entries) {
        if (!entry.email.isEmpty()) {
            withEmail.push_back(entry);
        }
    }
    const ql::String stored = ql::accountsToJsonText(withEmail, false);
    // Keys may repeat in outside input; entries read back keep their e-mails in order.
    const std::vector<ql::QLIDAccountEntry> back = ql::accountsFromJsonText(stored);
    if (back.size() != withEmail.size()) {
        std::abort();
    }
    for (size_t i = 0; i < back.size(); ++i) {
        if (!(back[i].email == withEmail[i].email) || !(back[i].qlidToken == withEmail[i].qlidToken)) {
            std::abort();
        }
    }
    return 0;
}
