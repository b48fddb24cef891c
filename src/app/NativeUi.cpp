#include "app/NativeUi.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/DeviceReport.h"
#include "app/GameInstance.h"
#include "core/Log.h"
#include "files/StandardDirectories.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#undef STB_IMAGE_WRITE_IMPLEMENTATION
#undef STB_IMAGE_WRITE_STATIC

namespace ql {

namespace {

constexpr const char* kNativeSiteBase = "https://www.qlgame.example";
constexpr const char* kNativeSiteSeparator = "/";
constexpr int kNativeMaxImageSide = 8192;
constexpr int kNativeJpegQuality = 100;

struct NativeUiState {
    std::vector<std::unique_ptr<NativeAlert>> alerts;
    String pasteboard;
    bool pasteboardHoldsImage = false;
    ShareSheet share;
    StatusBarState statusBar;
    int settingsOpened = 0;
    INativeButtonReceiver* buttonReceiver = nullptr;
};

NativeUiState& nativeUi() {
    static NativeUiState state;
    return state;
}

// A plain file name: not empty, no folder part, not "." or "..".
bool isPlainNativeFileName(const String& name) {
    const std::string text(name.c_str());
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos &&
           text.find('\\') == std::string::npos;
}

} // namespace

NativeAlert* showAlert(IAlertListener* listener, const String& title, const String& message,
                       const String& firstButton, const String& secondButton, const String& thirdButton) {
    auto alert = std::make_unique<NativeAlert>();
    alert->listener = listener;
    alert->title = title;
    alert->message = message;
    alert->buttons.push_back(firstButton);
    for (const String* more : {&secondButton, &thirdButton}) {
        if (more->length() > 0) {
            alert->buttons.push_back(*more);
        }
    }
    NativeAlert* shown = alert.get();
    nativeUi().alerts.push_back(std::move(alert));
    return shown;
}

NativeAlert* showOneButtonAlert(IAlertListener* listener, const String& title, const String& message,
                                const String& buttonText) {
    return showAlert(listener, title, message, buttonText, String(), String());
}

const std::vector<std::unique_ptr<NativeAlert>>& openAlerts() {
    return nativeUi().alerts;
}

bool pressAlertButton(const NativeAlert* alert, int index) {
    auto& alerts = nativeUi().alerts;
    auto found = std::find_if(alerts.begin(), alerts.end(),
                              [alert](const std::unique_ptr<NativeAlert>& open) { return open.get() == alert; });
    if (found == alerts.end() || index < 0 || index >= static_cast<int>((*found)->buttons.size())) {
        return false;
    }
    std::unique_ptr<NativeAlert> pressed = std::move(*found);
    alerts.erase(found); // closed before the listener runs, so that it may show the next alert
    if (pressed->listener != nullptr) {
        pressed->listener->onAlertButton(index);
    }
    return true;
}

void dismissAllAlerts() {
    nativeUi().alerts.clear();
}

void copyToPasteboard(const String& text) {
    nativeUi().pasteboard = text;
    nativeUi().pasteboardHoldsImage = false;
}

String pasteboardText() {
    return nativeUi().pasteboardHoldsImage ? String() : nativeUi().pasteboard;
}

void copyImageToPasteboard() {
    nativeUi().pasteboard = String();
    nativeUi().pasteboardHoldsImage = true;
}

void presentShareSheet(const std::vector<String>& items, bool excludeSome) {
    ShareSheet& sheet = nativeUi().share;
    sheet.items = items;
    sheet.excluded.clear();
    if (excludeSome) {
        sheet.excluded = {String("saveToCameraRoll"), String("assignToContact"), String("print")};
        const float version = static_cast<float>(std::atof(deviceQueryProvider().systemVersion().c_str()));
        if (version >= 7.0f) {
            for (const char* more : {"addToReadingList", "postToFlickr", "postToVimeo", "airDrop"}) {
                sheet.excluded.push_back(String(more));
            }
        }
        if (version >= 9.0f) {
            sheet.excluded.push_back(String("openInIBooks"));
        }
    }
    ++sheet.presented;
}

const ShareSheet& lastShareSheet() {
    return nativeUi().share;
}

bool shareImage(const String& fileName, const uint8_t* pixels, int width, int height) {
    if (!isPlainNativeFileName(fileName) || pixels == nullptr || width <= 0 || height <= 0 ||
        width > kNativeMaxImageSide || height > kNativeMaxImageSide) {
        reportError("shareImage: a plain file name and a picture of 1 to 8192 pixels a side are needed", false);
        return false;
    }
    const std::string path = std::string(getTemporaryDirectory().c_str()) + "/" + fileName.c_str();
    const std::string partial = path + ".part";
    // Written beside the file and renamed, so that a reader never sees half a picture.
    if (stbi_write_jpg(partial.c_str(), width, height, 4, pixels, kNativeJpegQuality) == 0 ||
        std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        reportError("shareImage: the picture could not be written", false);
        return false;
    }
    presentShareSheet({String(("file://" + path).c_str())}, false);
    return true;
}

void setStatusBarStyle(int kind) {
    StatusBarState& bar = nativeUi().statusBar;
    if (kind == 0) {
        bar.hidden = true;
    } else if (kind == 1 || kind == 2) {
        bar.hidden = false;
        bar.light = kind == 2;
    }
    ++bar.updates;
}

const StatusBarState& statusBarState() {
    return nativeUi().statusBar;
}

void openSystemSettings() {
    ++nativeUi().settingsOpened;
}

int systemSettingsOpened() {
    return nativeUi().settingsOpened;
}

bool canOpenExternalUrl(const String& text) {
    return GameInstance::isOpenableUrl(text.trim());
}

bool openExternalUrl(const String& text) {
    const String address = text.trim();
    GameInstance* game = GameInstance::current();
    if (game == nullptr) {
        debugLog("openExternalUrl: no game instance to open the address");
        return false;
    }
    return game->openUrl(address, String());
}

String sitePageAddress(const String& base, const String& path) {
    if (base.endsWith(kNativeSiteSeparator) || path.startsWith(kNativeSiteSeparator)) {
        return base + path;
    }
    if (base.length() > 0) {
        return base + String(kNativeSiteSeparator) + path;
    }
    return path;
}

bool openSitePage(const String& path) {
    static const String base(kNativeSiteBase);
    return openExternalUrl(sitePageAddress(base, path));
}

void setButtonReceiver(INativeButtonReceiver* receiver) {
    nativeUi().buttonReceiver = receiver;
}

void buttonPassthrough() {
    if (INativeButtonReceiver* receiver = nativeUi().buttonReceiver) {
        receiver->onNativeButton();
    }
}

void resetNativeUi() {
    nativeUi() = NativeUiState();
}

} // namespace ql
