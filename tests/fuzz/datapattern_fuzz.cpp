// Text patterns of the data tables with typed values: the first byte chooses the value types (bit set: a
// text), the next eight bytes are the number, then a length byte and that many bytes of text; the rest is
// the pattern. The result never grows beyond the pattern and every value used once, and a pattern without
// '%' comes back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ui/DataPattern.h"

namespace {

using ql::fuzz::check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) {
        return 0;
    }
    const uint8_t types = data[0];
    int64_t number = 0;
    std::memcpy(&number, data + 1, sizeof number);
    size_t at = 9;
    const size_t textLength = std::min<size_t>(data[at++], size - 10);
    const std::string text(reinterpret_cast<const char*>(data) + at, textLength);
    at += textLength;
    const std::string pattern(reinterpret_cast<const char*>(data) + at, size - at);

    std::vector<ql::PatternValue> values;
    size_t budget = 0;
    for (int i = 0; i < 8; ++i) {
        if ((types >> i) & 1) {
            values.emplace_back(ql::String(text.c_str()));
            budget += text.size();
        } else {
            values.emplace_back(number);
            budget += 20;
        }
    }
    const ql::String patternText(pattern.c_str());
    const ql::String out = ql::formatDataPattern(patternText, values.data(), static_cast<int>(values.size()));
    check(static_cast<size_t>(out.length()) <= static_cast<size_t>(patternText.length()) + budget);
    if (std::strchr(patternText.c_str(), '%') == nullptr) {
        check(std::strcmp(out.c_str(), patternText.c_str()) == 0);
    }
    return 0;
}
