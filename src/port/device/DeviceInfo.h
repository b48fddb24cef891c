#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ql {

// The main screen as the shell sees it: its size in pixels, pixels per point, the refresh rate (0: the
// display does not say) and whether touches report pressure.
struct ScreenInfo {
    int width = 0;
    int height = 0;
    float scale = 1.0f;
    int refreshRate = 0;
    bool forceTouch = false;
};

// Facts about the device that start-up checks and the language choice read. Knows nothing of the game.
// Implementations are safe to use from several threads at once.
class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;

    // The device's model identifier (a short system text); empty when unknown.
    virtual std::string modelIdentifier() = 0;
    // The device's memory in MiB; 0 when unknown.
    virtual int64_t memoryMiB() = 0;
    // The name of the active render back end; empty when none is running.
    virtual std::string rendererName() = 0;
    // The user's first preferred language as a code like "en" or "pt_BR"; empty when none is set.
    virtual std::string preferredLanguage() = 0;
    // The main screen (the shell tells it); all zero until then.
    virtual ScreenInfo screen() { return ScreenInfo{}; }
    // The name of the cellular carrier; empty without one (a desktop has none).
    virtual std::string carrierName() { return std::string(); }
    // The region of the user's locale as a two-letter code like "BR"; empty when none is set.
    virtual std::string countryCode() { return std::string(); }
};

// Where shared texts go: the platform's pasteboard, its alert and its share sheet.
class IShareTarget {
public:
    virtual ~IShareTarget() = default;
    virtual void copyToPasteboard(const std::string& text) = 0;
    virtual void showAlert(const std::string& title, const std::string& message) = 0;
    // The items offered: a text, or a text and an address.
    virtual void showShareSheet(const std::vector<std::string>& items) = 0;
};

// A share target that keeps what it was given. The desktop has no share sheet: with a clipboard hook (the
// shell's window installs one) the pasteboard text, and a sheet's items joined by spaces, go to the system
// clipboard instead, ready to be pasted anywhere. Main thread only.
class RecordingShareTarget final : public IShareTarget {
public:
    void copyToPasteboard(const std::string& text) override;
    void showAlert(const std::string& title, const std::string& message) override;
    void showShareSheet(const std::vector<std::string>& items) override;
    // The system clipboard (null: none; the pasteboard text is only kept).
    void setClipboardHook(bool (*hook)(const std::string& text)) { clipboard_ = hook; }

    std::string pasteboard;
    std::vector<std::string> alerts;    // "title: message"
    std::vector<std::string> sheetItems; // the last sheet's items
    int sheetsShown = 0;

private:
    bool (*clipboard_)(const std::string& text) = nullptr;
};

// The share target in use (not owned; null restores the process-wide RecordingShareTarget).
IShareTarget& shareTarget();
void setShareTarget(IShareTarget* target);
RecordingShareTarget& defaultShareTarget();

// The active device facts. Until others are installed this is the process-wide LinuxDeviceInfo.
IDeviceInfo& getDeviceInfo();

// Installs device facts (not owned; they must outlive their use). Null restores the default.
void setDeviceInfo(IDeviceInfo* info);

} // namespace ql
