#include "app/QLIDManager.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/random.h>

#include "core/Log.h"
#include "data/KeychainFlags.h"
#include "port/keychain/KeychainCache.h"
#include "render/ImagePixels.h"
#include "render/TextureSlot.h"

namespace ql {

namespace {
QLIDManager* g_qlidManager = nullptr;

// Reads n random bytes from the kernel's generator; false when it cannot answer.
bool qlidRandomBytes(unsigned char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::getrandom(out + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

} // namespace

QLIDManager* getQLIDManager() { return g_qlidManager; }

String QLIDManager::makeDeviceId() {
    constexpr int kAlphabetSize = sizeof kDeviceIdAlphabet - 1;
    static_assert(kAlphabetSize == 62);
    // Bytes of 248 and above are dropped, so every character is equally likely (248 = 4 x 62).
    constexpr int kLimit = 256 - 256 % kAlphabetSize;
    std::string id;
    unsigned char bytes[32];
    for (int round = 0; round < 8 && static_cast<int>(id.size()) < kDeviceIdLength; ++round) {
        if (!qlidRandomBytes(bytes, sizeof bytes)) {
            reportError("account service: no random source for the device identifier", false);
            return String();
        }
        for (const unsigned char b : bytes) {
            if (b < kLimit && static_cast<int>(id.size()) < kDeviceIdLength) {
                id += kDeviceIdAlphabet[b % kAlphabetSize];
            }
        }
    }
    return static_cast<int>(id.size()) == kDeviceIdLength ? String(id.c_str()) : String();
}

bool QLIDManager::isDeviceIdForm(const String& text) {
    if (text.length() != kDeviceIdLength) {
        return false;
    }
    for (const char c : text.view()) {
        if (std::strchr(kDeviceIdAlphabet, c) == nullptr || c == '\0') {
            return false;
        }
    }
    return true;
}

const String& QLIDManager::ensureDeviceId() {
    KeychainCache& keychain = KeychainCache::instance();
    const String stored(keychain.cachedKeychainRead(kDeviceIdEntry).c_str());
    if (isDeviceIdForm(stored)) {
        deviceId_ = stored;
        return deviceId_;
    }
    deviceId_ = makeDeviceId();
    if (!deviceId_.isEmpty()) {
        keychain.cachedKeychainWrite(kDeviceIdEntry, std::string(deviceId_.view()));
    }
    return deviceId_;
}

bool QLIDManager::listAllows(const std::vector<String>& allowed, const String& value) {
    for (const String& entry : allowed) {
        if (entry == kAllowAll || (!value.isEmpty() && entry == value)) {
            return true;
        }
    }
    return false;
}

void QLIDManager::storeSocialFlag(bool on) {
    if (on) {
        writeKeychainEntry(String(kSocialFlagEntry), String(kSocialFlagValue));
    } else {
        deleteKeychainEntry(String(kSocialFlagEntry));
    }
}

bool QLIDManager::isSocialEnabled() { return readKeychainEntry(String(kSocialFlagEntry)) == kSocialFlagValue; }

bool QLIDManager::checkEnvironmentChange(const String& environment) {
    KeychainCache& keychain = KeychainCache::instance();
    const std::string old = keychain.cachedKeychainRead(kEnvironmentEntry);
    const bool changed = !old.empty() && old != environment.view();
    keychain.cachedKeychainWrite(kEnvironmentEntry, std::string(environment.view()));
    return changed;
}
void setQLIDManager(QLIDManager* manager) { g_qlidManager = manager; }

void QLIDManager::setLanguage(const String& code) {
    if (code == "JP") {
        language_ = String("ja");
    } else if (code == "CN") {
        language_ = String("zh-Hans");
    } else {
        language_ = code;
    }
}

void QLIDManager::openWindow(const String& viewName) {
    if (!viewName.isEmpty()) {
        pendingViewText = String();
    }
    if (!enabled) {
        return;
    }
    if (viewName != kDirectView && !isReady()) {
        debugLog("account service: the window is not ready yet");
        return;
    }
    ++windowOpens_;
    presentWindow(viewName);
    onWindowOpened();
}

void QLIDManager::setImageHolder(const String& key, std::unique_ptr<TextureSlot>* holder) {
    imageHolders_[std::string(key.view())] = holder;
}

void QLIDManager::onImageLoaded(const uint8_t* pixels, uint64_t byteCount, int width, int height, const String& key) {
    auto found = imageHolders_.find(std::string(key.view()));
    if (found == imageHolders_.end() || found->second == nullptr) {
        return;
    }
    auto slot = std::make_unique<TextureSlot>();
    if (width > 0 && height > 0 && byteCount == static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4) {
        const MappedBuffer thumbnail =
            makeCentredThumbnail(pixels, byteCount, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        if (!thumbnail.empty()) {
            slot->createFromPixels(64, 64, 4, thumbnail, 1, 1);
        }
    } else {
        reportError(String::format("account image: %llu bytes for %d x %d pixels",
                                   static_cast<unsigned long long>(byteCount), width, height));
    }
    std::unique_ptr<TextureSlot>& holder = *found->second;
    if (holder != nullptr) {
        holder->destroy();
    }
    holder = std::move(slot);
}

} // namespace ql
