#pragma once

#include <functional>

#include "core/String.h"
#include "ui/Popup.h"

// Four small popups of the shared parts.
//
// The mode popup: a question whose texts follow its mode. Finishing (mode 6) closes it and raises the
// process-wide "finished" flag; waiting (mode 4) only changes its texts; showing a value (mode 2) keeps the
// value, names it in the texts and raises the "value shown" flag. Its frame update raises the finished
// flag and closes it at once: the popup lives for one frame unless it is covered.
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
    // Title and message for the current mode.
    void applyMode(int mode);

    // Raises the finished flag and closes.
    void update(float dt) override;

    int mode() const { return mode_; }
    int value() const { return value_; }
    TextField* messageField() const;

    // The two process-wide flags (main thread only) and their reset for a new run.
    static bool finishedFlag();
    static bool valueShownFlag();
    static void resetFlags();

private:
    int mode_ = 0;
    int value_ = 0;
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

class MapEditPopup : public Popup {
public:
    explicit MapEditPopup(MapEditSubmission submission);
    ~MapEditPopup() override;

    void onButtonPressed(Button& button) override;
    bool animatesOpen() const override { return false; }
    bool closesOnOutsideTap() const override { return false; }
    bool keepsHomeElementsVisible() const override { return false; }

    Button* mainButton() const { return main_; }
    // Whether the last press of the main button sent the map.
    bool sentByPress() const { return sentByPress_; }

private:
    MapEditSubmission submission_;
    Button* main_ = nullptr;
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
