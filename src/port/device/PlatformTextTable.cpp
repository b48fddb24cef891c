#include "port/device/PlatformTextTable.h"

#include <sys/utsname.h>

#include "port/device/DeviceInfo.h"

namespace ql {

const PlatformTextEntry* PlatformTextTable::find(std::string_view name) const {
    for (const PlatformTextEntry& entry : entries_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

void PlatformTextTable::set(const std::string& name, const std::string& text, const std::string& shortText) {
    if (name.empty()) {
        return;
    }
    const std::string& shortForm = shortText.empty() ? text : shortText;
    for (PlatformTextEntry& entry : entries_) {
        if (entry.name == name) {
            entry.text = text;
            entry.shortText = shortForm;
            return;
        }
    }
    entries_.push_back(PlatformTextEntry{name, text, shortForm});
}

void PlatformTextTable::fillFromDevice(IDeviceInfo& device) {
    const std::string model = device.modelIdentifier();
    set(platform_text::kDevice, model.empty() ? std::string("Desktop") : model, "Desktop");
    std::string system = "Linux";
    std::string release;
    struct utsname names {};
    if (::uname(&names) == 0) {
        if (names.sysname[0] != '\0') {
            system = names.sysname;
        }
        release = names.release;
    }
    set(platform_text::kSystem, release.empty() ? system : system + " " + release, system);
    set(platform_text::kStore, "Desktop Store", "Store");
}

PlatformTextTable& platformTextTable() {
    static PlatformTextTable table = [] {
        PlatformTextTable made;
        made.fillFromDevice(getDeviceInfo());
        return made;
    }();
    return table;
}

} // namespace ql
