// Reads the input as the thirteen entries of a saved control layout (lines, in the entries' order; a line
// "!" is an absent entry) through the layout reader. Whatever the texts, the reader returns, every read
// value is finite and within what seven digits of hundredths can say, and what the writer stores from a
// read layout reads back the same.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "battle_view/state/ControlLayout.h"

namespace {

using namespace ql;

using ql::fuzz::check;

bool controlLayoutFuzzInRange(float v) { return std::isfinite(v) && std::fabs(v) <= 100000.0f; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::map<std::string, std::string> entries;
    size_t at = 0;
    for (int32_t i = 0; i < kSavedLayoutEntryCount && at <= size; ++i) {
        size_t end = at;
        while (end < size && data[end] != '\n') {
            ++end;
        }
        const std::string line(reinterpret_cast<const char*>(data) + at, end - at);
        if (line != "!") {
            entries[savedLayoutEntryName(i).c_str()] = line;
        }
        at = end + 1;
    }
    SavedLayoutStore store;
    store.has = [&](const String& name) { return entries.count(name.c_str()) != 0; };
    store.read = [&](const String& name) {
        const std::string& text = entries[name.c_str()];
        return String(text.data(), static_cast<int>(text.size()));
    };
    std::map<std::string, std::string> written;
    store.write = [&](const String& name, const String& value) {
        written[name.c_str()] = std::string(value.c_str(), static_cast<size_t>(value.length()));
        return true;
    };
    const SavedControlLayout saved = readSavedLayout(store);
    ControlLayoutState layout;
    layout.mirrored = saved.mirrored;
    if (saved.screenSize) {
        check(controlLayoutFuzzInRange(saved.screenSize->x) && controlLayoutFuzzInRange(saved.screenSize->y));
    }
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        check(controlLayoutFuzzInRange(saved.scales[i]));
        if (saved.positions[i]) {
            check(controlLayoutFuzzInRange(saved.positions[i]->x) && controlLayoutFuzzInRange(saved.positions[i]->y));
            layout.slots[i].x = saved.positions[i]->x;
            layout.slots[i].y = saved.positions[i]->y;
        }
        layout.slots[i].scale = saved.scales[i];
    }
    // The written layout reads back as it was.
    check(writeSavedLayout(store, layout, 1024.0f, 576.0f, saved.deviceIdentity));
    entries = written;
    const SavedControlLayout again = readSavedLayout(store);
    check(again.mirrored == saved.mirrored);
    for (int32_t i = 0; i < kControlSlotCount; ++i) {
        check(again.positions[i].has_value());
        check(std::fabs(again.positions[i]->x - layout.slots[i].x) <= 0.02f);
        check(std::fabs(again.scales[i] - layout.slots[i].scale) <= 0.02f);
    }
    return 0;
}
