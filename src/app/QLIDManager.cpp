#include "app/QLIDManager.h"

#include "core/Log.h"
#include "render/ImagePixels.h"
#include "render/TextureSlot.h"

namespace ql {

namespace {
QLIDManager* g_qlidManager = nullptr;
} // namespace

QLIDManager* getQLIDManager() { return g_qlidManager; }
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
