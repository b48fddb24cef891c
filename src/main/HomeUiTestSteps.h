#pragma once

#include "app/BuiltInUiTests.h"
#include "app/UiTest.h"
#include "core/String.h"

namespace ql {
class Button;
class DisplayObject;
class GameInstance;
class HomeLayoutScreen;
} // namespace ql

// The steps the home screen's UI tests share: the home screen found on the stage, its side menu opened, a
// home button pressed by a tap through hit testing (the press seen by the home), the popups of the home's
// entry closed, and a popup on top closed by a tap on its close button. Each runs on the test thread.
class HomeUiTestSteps : public ql::UiTest {
public:
    HomeUiTestSteps(const ql::String& name, ql::GameInstance& game, ql::UiTestDone onDone);

    // Hands the log's summary and whether the test did not fail to the runner's callback.
    void onDone() override;

protected:
    // Waits for the home (its group action button shown), closes the popups of its entry, then waits for
    // the home's buttons to take touches again. False when the home did not come up.
    bool enterHome();
    // The home screen now on the stage (the home's refresh may have made a new one). Main thread.
    ql::HomeLayoutScreen* homeScreen();
    // A button of the side menu is covered while the menu is shut (every press on the home shuts it
    // again): the side menu button opens it by a tap. True when the role's button can be reached now.
    bool openSideMenuFor(int role);
    // Presses the button by a tap through hit testing; true when the home screen took the press.
    bool pressHomeButton(ql::Button* button, const char* name);
    // Taps the role's home button (the side menu opened first where it hangs there) and waits for a popup
    // of the kind on top; true when it came.
    bool openFromHome(int role, int kind);
    // Polls until a popup of the kind is on top (the opener named in the check); on a time-out notes what
    // is on top and what the home saw.
    bool waitOpened(const char* opener, int kind);
    // The kind of the popup on top that is neither closing nor finished; -1 for none.
    int topKind();
    // Whether a popup of the kind is open and neither closing nor finished.
    bool kindOpen(int kind);
    // Polls until no popup of the kind is left open.
    bool waitKindClosed(int kind, const ql::String& message);
    // The popups the home shows one after another as it is entered (offers, notices, news) cover its
    // buttons; each is closed as by its close button until none has come for a while.
    void closeEntryPopups();
    // Taps the popup's close button where it can be hit; else closes the popup directly (noted).
    void closeTopPopup(const char* opener, int kind);
    // Whether no popup is left over the home.
    bool noPopupOpen();
    // What the stage finds under the object's centre, deepest first (four levels), for a note.
    ql::String touchTargetsUnder(ql::DisplayObject* object);
    // Whether a tap at the object's centre reaches it: the stage's deepest target there is the object or
    // hangs under it.
    bool tapReaches(ql::DisplayObject* object);
    // The device's back key, as the shell hands it to the game (the popup on top takes it first).
    void pressBackKey();

private:
    ql::Button* timedRewardButton();
    int homePresses();

    ql::GameInstance& game_;
    ql::UiTestDone onDone_;
};
