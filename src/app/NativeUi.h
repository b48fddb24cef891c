#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"

// The platform's own user interface as the game uses it: native alerts with up to three buttons, the
// general pasteboard, the share sheet, the status bar, the system settings page, outside addresses and
// the site's pages, and native button presses. On Linux these are stand-ins that keep what was asked
// (the alerts shown, the pasteboard text, the last share sheet, the status bar) so that the client and its
// tests can look and answer; outside addresses leave only through GameInstance::openUrl (https and the
// game's own links). Main thread only.

namespace ql {

// Receives an alert's answer: 0 for the first button, 1 for the second, 2 for the third.
class IAlertListener {
public:
    virtual ~IAlertListener() = default;
    virtual void onAlertButton(int index) = 0;
};

// One native alert being shown. Button 0 is the cancel button and always there.
struct NativeAlert {
    IAlertListener* listener = nullptr; // not owned; may be null
    String title;
    String message;
    std::vector<String> buttons;
};

// Shows an alert: the first button always, the second and third only when their text is not empty. The
// alert stays open until one of its buttons is pressed or dismissAllAlerts runs.
NativeAlert* showAlert(IAlertListener* listener, const String& title, const String& message,
                       const String& firstButton, const String& secondButton, const String& thirdButton);
// An alert with the one (cancel) button and no further buttons.
NativeAlert* showOneButtonAlert(IAlertListener* listener, const String& title, const String& message,
                                const String& buttonText);
// The alerts being shown, oldest first.
const std::vector<std::unique_ptr<NativeAlert>>& openAlerts();
// A press on a button of an open alert: the listener hears the index, then the alert closes. false (and
// nothing happens) for an alert that is not open or a button it does not have.
bool pressAlertButton(const NativeAlert* alert, int index);
// Closes every open alert without an answer.
void dismissAllAlerts();

// The general pasteboard: a text, or an image (then its text is empty).
void copyToPasteboard(const String& text);
String pasteboardText();
void copyImageToPasteboard();

// A share sheet as presented.
struct ShareSheet {
    std::vector<String> items;        // texts and file addresses
    std::vector<String> excluded;     // the activities left out
    int presented = 0;                // how many sheets were presented
};
// Presents the sheet; excludeSome leaves out saving to the camera roll, assigning to a contact and
// printing, from system 7 also the reading list, Flickr, Vimeo and AirDrop, from 9 also iBooks.
void presentShareSheet(const std::vector<String>& items, bool excludeSome);
const ShareSheet& lastShareSheet();
// Writes the pixels (4 bytes a pixel, rows of width x 4 bytes) as a JPEG of quality 100 into the
// temporary folder under fileName and shares its address. A name that is empty or not a plain file name
// (a folder part, "." or "..") or a picture that does not fit is refused (false, nothing written).
bool shareImage(const String& fileName, const uint8_t* pixels, int width, int height);

// The status bar: 0 hidden; 1 shown, dark; 2 shown, light; every call asks for an update.
struct StatusBarState {
    bool hidden = false;
    bool light = false;
    int updates = 0;
};
void setStatusBarStyle(int kind);
const StatusBarState& statusBarState();

// Opens the game's page of the system settings (counted here).
void openSystemSettings();
int systemSettingsOpened();

// An outside address (blanks around it dropped): opened through the game instance's link opener when it
// is https or the game's own link, refused otherwise (false).
bool openExternalUrl(const String& text);
bool canOpenExternalUrl(const String& text);
// The site's base address joined with the path by one separator, opened as openExternalUrl does.
bool openSitePage(const String& path);
// The address openSitePage opens for path (the base empty: the path alone).
String sitePageAddress(const String& base, const String& path);

// Native button presses go to the receiver (not owned; null: none).
class INativeButtonReceiver {
public:
    virtual ~INativeButtonReceiver() = default;
    virtual void onNativeButton() = 0;
};
void setButtonReceiver(INativeButtonReceiver* receiver);
void buttonPassthrough();

// Forgets every stand-in's state (tests).
void resetNativeUi();

} // namespace ql
