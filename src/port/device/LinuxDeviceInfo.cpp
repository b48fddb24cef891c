#include "port/device/LinuxDeviceInfo.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/utsname.h>

namespace ql {

namespace {

std::atomic<IDeviceInfo*> installed{nullptr};

IShareTarget* installedShareTarget = nullptr;

// At most 64 KiB of a small system file; empty when unreadable.
std::string readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::string();
    }
    std::string text(64 * 1024, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') {
        --end;
    }
    return text.substr(begin, end - begin);
}

} // namespace

LinuxDeviceInfo& linuxDeviceInfo() {
    static LinuxDeviceInfo info;
    return info;
}

IDeviceInfo& getDeviceInfo() {
    IDeviceInfo* info = installed.load(std::memory_order_acquire);
    return info != nullptr ? *info : linuxDeviceInfo();
}

void RecordingShareTarget::copyToPasteboard(const std::string& text) {
    pasteboard = text;
    if (clipboard_ != nullptr) clipboard_(text);
}

void RecordingShareTarget::showAlert(const std::string& title, const std::string& message) {
    alerts.push_back(title + ": " + message);
}

void RecordingShareTarget::showShareSheet(const std::vector<std::string>& items) {
    sheetItems = items;
    ++sheetsShown;
    if (clipboard_ != nullptr) {
        std::string joined;
        for (const std::string& item : items) {
            if (!joined.empty()) joined += ' ';
            joined += item;
        }
        clipboard_(joined);
    }
}

RecordingShareTarget& defaultShareTarget() {
    static RecordingShareTarget target;
    return target;
}

IShareTarget& shareTarget() { return installedShareTarget != nullptr ? *installedShareTarget : defaultShareTarget(); }

void setShareTarget(IShareTarget* target) { installedShareTarget = target; }

void setDeviceInfo(IDeviceInfo* info) {
    installed.store(info, std::memory_order_release);
}

LinuxDeviceInfo::LinuxDeviceInfo(std::string procRoot, std::string sysRoot)
    : procRoot_(std::move(procRoot)), sysRoot_(std::move(sysRoot)) {}

std::string LinuxDeviceInfo::modelIdentifier() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!modelRead_) {
        modelRead_ = true;
        model_ = trimmed(readSmallFile(sysRoot_ + "/devices/virtual/dmi/id/product_name"));
        if (model_.empty()) {
            struct utsname names{};
            if (::uname(&names) == 0) {
                model_ = names.machine;
            }
        }
    }
    return model_;
}

int64_t LinuxDeviceInfo::memoryMiB() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!memoryRead_) {
        memoryRead_ = true;
        memoryMiB_ = parseMemInfoMiB(readSmallFile(procRoot_ + "/meminfo"));
    }
    return memoryMiB_;
}

std::string LinuxDeviceInfo::rendererName() {
    std::lock_guard<std::mutex> hold(mutex_);
    return renderer_;
}

void LinuxDeviceInfo::setRendererName(const std::string& name) {
    std::lock_guard<std::mutex> hold(mutex_);
    renderer_ = name;
}

std::string LinuxDeviceInfo::preferredLanguage() {
    if (const char* list = std::getenv("LANGUAGE"); list != nullptr && *list != '\0') {
        const std::string first = std::string(list).substr(0, std::string(list).find(':'));
        const std::string code = languageOfLocale(first);
        if (!code.empty()) {
            return code;
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return languageOfLocale(value);
        }
    }
    return std::string();
}

ScreenInfo LinuxDeviceInfo::screen() {
    std::lock_guard<std::mutex> hold(mutex_);
    return screen_;
}

void LinuxDeviceInfo::setScreen(const ScreenInfo& screen) {
    std::lock_guard<std::mutex> hold(mutex_);
    screen_ = screen;
}

std::string LinuxDeviceInfo::countryCode() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0') {
            return regionOfLocale(value);
        }
    }
    return std::string();
}

std::string LinuxDeviceInfo::regionOfLocale(const std::string& value) {
    const std::string code = languageOfLocale(value);
    const size_t underscore = code.find('_');
    return underscore == std::string::npos ? std::string() : code.substr(underscore + 1);
}

int64_t LinuxDeviceInfo::parseMemInfoMiB(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 9, "MemTotal:") != 0) {
            continue;
        }
        int64_t kib = 0;
        size_t digits = 0;
        for (size_t i = 9; i < line.size(); ++i) {
            const char c = line[i];
            if (c == ' ' || c == '\t') {
                if (digits > 0) {
                    break;
                }
                continue;
            }
            if (c < '0' || c > '9' || digits >= 15) {
                return 0;
            }
            kib = kib * 10 + (c - '0');
            ++digits;
        }
        return digits > 0 ? kib / 1024 : 0;
    }
    return 0;
}

std::string LinuxDeviceInfo::languageOfLocale(const std::string& value) {
    std::string code = value.substr(0, value.find_first_of(".@"));
    if (code == "C" || code == "POSIX") {
        return std::string();
    }
    return code;
}

} // namespace ql
