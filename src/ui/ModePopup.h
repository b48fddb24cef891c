#pragma once

#include <cstdint>
#include <functional>

#include "core/String.h"
#include "ui/Popup.h"

// Four small popups of the shared parts.
//
// The mode popup: the download question whose texts follow its mode: 1 a notice, 2 the size to download
// (the value, in bytes, shown in whole kilobytes), 3 the progress (file count, done and total kilobytes,
// the progress bar at done / total, both buttons disabled), 4 waiting (the game is asked to pause), 5 an
// error (codes above 8 by number, the others by their own key; the bar hidden, the buttons enabled with
// their labels), 6 finished. Another mode changes nothing. Finishing closes it and raises the
// process-wide "finished" flag; showing a value raises the "value shown" flag. The downloader's notices
// come in through onDownloadProgress, onDownloadError (also the "failed" flag) and onDownloadFinished.
// Its frame update raises the finished flag and closes it at once: the popup lives for one frame unless
// it is covered.
//
// The map-edit popup (kind 83): its main button sends the edited map once. While the map-edit mode is
// current and holds a map that has not been sent, the waiting state is reset into its sending state, the
// send message (12108, no fields) goes out and the map is marked as sent; other buttons close the popup.
//
// The static popup (kind 9) and the idle popup: shown as they were made; their frame update does nothing
// (no opening animation, no model).

namespace ql {

class Button;
class TextField;

namespace mode_popup {
inline constexpr const char kExport[] = "mode_popup";
inline constexpr int kFinishedMode = 6;
inline constexpr int kWaitingMode = 4;
inline constexpr int kValueMode = 2;
inline constexpr int kNoticeMode = 1;
inline constexpr int kProgressMode = 3;
inline constexpr int kErrorMode = 5;
// Error codes up to this one have a text of their own ("popup.mode.error.<code>").
inline constexpr int kLastNamedError = 8;
inline constexpr const char kProgressClip[] = "progress";
inline constexpr const char* kButtons[2] = {"ok_btn", "cancel_btn"};
} // namespace mode_popup

namespace map_edit_popup {
inline constexpr int kKind = 83;
inline constexpr const char kExport[] = "map_edit_popup";
inline constexpr const char kMainButton[] = "ok_btn";
inline constexpr int kSendMessageType = 12108;
inline constexpr int kSendingState = 4;
} // namespace map_edit_popup

namespace static_popup {
inline constexpr int kKind = 9;
inline constexpr const char kExport[] = "static_popup";
} // namespace static_popup

class ModePopup : public Popup {
public:
    ModePopup();
    ~ModePopup() override;

    // Mode 6: texts of the mode, the popup closes, the finished flag is raised.
    void finish();
    // Mode 4: texts of the mode.
    void wait();
    // Mode 2: the value kept and named in the texts, the value-shown flag raised.
    void showValue(int value);
    // Title and message (and the progress bar and buttons) for the mode.
    void applyMode(int mode);
    // The downloader's notices.
    void onDownloadProgress(int files, int64_t doneBytes, int64_t totalBytes);
    void onDownloadError(int code);
    void onDownloadFinished();
    // The progress bar's frame (-1 without the bar) and whether it shows.
    int progressFrame() const;
    bool progressShown() const;
    Button* button(int i) const { return i >= 0 && i < 2 ? buttons_[i] : nullptr; }
    // Asked when mode 4 shows: the game pauses (none by default).
    static void setPauseHook(std::function<void()> hook);

    // Raises the finished flag and closes.
    void update(float dt) override;

    int mode() const { return mode_; }
    int value() const { return value_; }
    TextField* messageField() const;

    // The two process-wide flags (main thread only) and their reset for a new run.
    static bool finishedFlag();
    static bool valueShownFlag();
    static bool downloadFailedFlag();
    static void resetFlags();

private:
    void setButtonsEnabled(bool enabled);
    int mode_ = 0;
    int value_ = 0;
    int files_ = 0;
    int64_t doneBytes_ = 0;
    int64_t totalBytes_ = 0;
    int errorCode_ = 0;
    Button* buttons_[2] = {nullptr, nullptr}; // owned by the popup's clip widget
};

// What the map-edit popup reaches through the mode that is current.
struct MapEditSubmission {
    // The map-edit mode is current and holds its map data object.
    std::function<bool()> hasMap;
    // The map's sent mark.
    std::function<bool()> isSent;
    std::function<void()> markSent;
    // Resets the waiting state and puts it into `state`.
    std::function<void(int state)> enterState;
    // Sends a message of the type without fields.
    std::function<void(int type)> send;
};

// Asks to send the arena of the map-edit mode for review: a title and a second text chosen by whether the
// arena was sent already (then it says the arena waits for review), the two labelled buttons alone (the
// content's close button hidden), and its clip played once. Kind 83.
class MapEditPopup : public Popup {
public:
    explicit MapEditPopup(MapEditSubmission submission, bool sent = false);
    ~MapEditPopup() override;

    void onButtonPressed(Button& button) override;
    bool animatesOpen() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }
    bool keepsHomeElementsVisible() const override { return false; }

    Button* mainButton() const { return main_; }
    Button* laterButton() const { return later_; }
    // Whether the last press of the main button sent the map.
    bool sentByPress() const { return sentByPress_; }

private:
    MapEditSubmission submission_;
    Button* main_ = nullptr;
    Button* later_ = nullptr;
    bool sentByPress_ = false;
};

class StaticPopup : public Popup {
public:
    StaticPopup(const String& title, const String& message);
    ~StaticPopup() override;
    void update(float) override {}
};

class IdlePopup : public Popup {
public:
    IdlePopup(int kind, const String& title, const String& message);
    ~IdlePopup() override;
    void update(float) override {}
};

} // namespace ql
