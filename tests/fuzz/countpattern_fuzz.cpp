// Number patterns from the data tables: the first eight bytes are the value, the rest the pattern. The
// formatter only ever puts the number where "%d" or "%i" stands and turns "%%" into "%"; every other
// byte (a stray "%s", "%n", a width) is copied, so the text is at most a fixed multiple of the pattern's
// length and holds no byte the pattern and the number lack. A count-up text on the same template shows
// the value it reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "ui/ProgressBar.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"

namespace {

using ql::fuzz::check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) {
        return 0;
    }
    int64_t value = 0;
    std::memcpy(&value, data, sizeof value);
    const std::string pattern(reinterpret_cast<const char*>(data) + 8, size - 8);
    const ql::String text = ql::formatCountPattern(ql::String(pattern.c_str()), value);
    const std::string number = std::to_string(value);
    const size_t patternLength = std::strlen(pattern.c_str()); // the text ends at a zero byte
    check(static_cast<size_t>(text.length()) <= (patternLength / 2 + 1) * number.size() + patternLength);
    if (pattern.find('%') == std::string::npos) {
        check(patternLength == 0 ? std::string(text.c_str()) == number : std::string(text.c_str()) == pattern.c_str());
    }
    for (const char* c = text.c_str(); *c != '\0'; ++c) {
        check(pattern.find(*c) != std::string::npos || number.find(*c) != std::string::npos);
    }

    // The same bytes as a count-up text's template with a placeholder taken from the value's low byte.
    const int32_t to = static_cast<int32_t>(value % 100000);
    const std::string placeholder = (value & 1) != 0 ? std::string("<VALUE>") : std::string("%d");
    ql::TextField field;
    ql::CountUpTextAction countUp(&field, 0, to, 100000, ql::String(pattern.c_str()), ql::String(placeholder.c_str()),
                                  ql::String(), 0.5f, nullptr, nullptr, 0);
    for (int frame = 0; frame < 64 && !countUp.step(0.05f); ++frame) {
    }
    check(countUp.lastShown() == to || countUp.value() == static_cast<double>(to));
    return 0;
}
