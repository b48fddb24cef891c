/*
 * Calls a series of platform services one after another, keeps what each reports in locals and
 * prints it all in one line at the end. Several services expose only their latest state or a
 * running counter, so a result is read right after its call, before the next call replaces it.
 */
#include "main/HomeTourNativeUi.h"

#include <chrono>
#include <ctime>
#include <future>

#include "app/DeviceReport.h"
#include "app/LocalNotifications.h"
#include "app/NativeUi.h"
#include "main/HomeTourLine.h"

void runHomeTourNativeUi(double seconds) {
    ql::setStatusBarStyle(2);
    // Taken after the first style call, so the difference in updates printed later counts the
    // style 5 call alone.
    const ql::StatusBarState light = ql::statusBarState();
    ql::setStatusBarStyle(5); // no such style: the bar stays, an update is still asked for
    const ql::StatusBarState after = ql::statusBarState();
    ql::setStatusBarStyle(1);

    // The counter runs on across calls, so only the difference tells whether this call opened a
    // page.
    const int settingsBefore = ql::systemSettingsOpened();
    ql::openSystemSettings();
    const int settingsOpened = ql::systemSettingsOpened() - settingsBefore;

    // These three only ask whether an address may be opened. The first has spaces around it to
    // show how padding is treated.
    const bool webAddress = ql::canOpenExternalUrl(ql::String("  https://ql.invalid/help  "));
    const bool fileAddress = ql::canOpenExternalUrl(ql::String("file:///etc/passwd"));
    const bool plainAddress = ql::canOpenExternalUrl(ql::String("http://ql.invalid/help"));
    const ql::String sitePage = ql::sitePageAddress(ql::String("https://ql.invalid"), ql::String("news/today"));
    const bool siteOpened = ql::openSitePage(ql::String("news/today"));

    ql::copyToPasteboard(ql::String("QL-WALK-CODE"));
    // Read before the image is copied, since the next check looks at the text left after that.
    const ql::String copied = ql::pasteboardText();
    ql::copyImageToPasteboard();
    const bool imageLeavesNoText = ql::pasteboardText().isEmpty();

    ql::presentShareSheet({ql::String("https://ql.invalid/invite")}, true);
    const size_t leftOut = ql::lastShareSheet().excluded.size();

    std::future<bool> allowed = ql::areNotificationsAllowed();
    // Waits at most one second here. get() would block on an unfinished answer, so it is called
    // only when the future is ready, and "unanswered" is printed otherwise.
    const bool answered = allowed.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    const bool permitted = answered && allowed.get();
    // 7200 seconds puts the reminder two hours ahead, and it is cancelled straight away.
    const int64_t fireTime = static_cast<int64_t>(std::time(nullptr)) + 7200;
    std::unique_ptr<ql::LocalNotificationHandle> reminder =
        ql::scheduleNotificationAt(ql::String("The walk's reminder"), fireTime, ql::String());
    // Cancelling takes the raw pointer and leaves the handle owned here, so the null test in the
    // print still tells whether scheduling returned one.
    ql::cancelLocalNotification(reminder.get());

    printHomeTourLine(seconds,
                      "native services: status bar %s and %s (style 5 kept it, %d update(s)), %d settings page(s), "
                      "outside addresses https %s, file %s, http %s, site page %s %s, pasteboard \"%s\" then %s, "
                      "share sheet leaving out %zu on system %s, notifications %s, a reminder at a fixed time %s",
                      light.hidden ? "hidden" : "shown", light.light ? "light" : "dark",
                      after.updates - light.updates, settingsOpened, webAddress ? "may leave" : "refused",
                      fileAddress ? "may leave" : "refused", plainAddress ? "may leave" : "refused", sitePage.c_str(),
                      siteOpened ? "opened" : "refused", copied.c_str(),
                      imageLeavesNoText ? "no text under an image" : "a text under an image", leftOut,
                      ql::deviceQueryProvider().systemVersion().c_str(),
                      !answered ? "unanswered" : (permitted ? "allowed" : "not allowed"),
                      reminder != nullptr ? "scheduled and cancelled" : "not scheduled");
}
