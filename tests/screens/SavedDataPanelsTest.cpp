/*
 * Presses the buttons of the saved-data dialog and the connection dialog and compares the mode,
 * the closing, the shown texts and the outside actions that result. The fixture swaps the shared
 * set of actions for lambdas that append a line to one list, so a press that would delete a file,
 * restart or quit only leaves a text, and the order of those texts is checked too. One test puts
 * the real file deletion back, with the documents folder pointed at a temporary one. Set-up
 * creates the popup manager before a panel is built, and tear-down brings the former actions back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "screens/SavedDataPanels.h"
#include "files/StandardDirectories.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class SavedDataPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PopupManager::createInstance();
        // The call hands back the set it replaces, which TearDown installs again. The lambdas
        // capture this fixture, so they must not stay installed once it is gone.
        previous = setSavedDataActions({[this](const String& name) {
                                            calls.push_back("delete " + std::string(name.c_str()));
                                            return true;
                                        },
                                        [this] { calls.push_back("reset record"); },
                                        [this] { calls.push_back("restart"); },
                                        [this] { calls.push_back("quit"); }});
    }
    void TearDown() override {
        setSavedDataActions(previous);
        PopupManager::destroyInstance();
    }

    // The saved-data texts with a reset that is recorded.
    std::unique_ptr<PanelTextProvider> texts() {
        // Passes titles, messages and labels through to the real provider and replaces only the
        // box sizes and the reset.
        struct Recording final : PanelTextProvider {
            std::unique_ptr<PanelTextProvider> inner = makeSavedDataTexts();
            std::vector<std::string>* calls = nullptr;
            String title(int mode) const override { return inner->title(mode); }
            String message(int mode) const override { return inner->message(mode); }
            String buttonLabel(int mode, int button) const override { return inner->buttonLabel(mode, button); }
            std::pair<float, float> boxSize(int field) const override {
                // Only field 1 gets a size; the box test below finds these 300 by 120 on the
                // message field.
                return field == 1 ? std::pair<float, float>{300.0f, 120.0f} : std::pair<float, float>{0.0f, 0.0f};
            }
            // Not passed on to the inner provider, so the reset shows up in the list without the
            // real one running.
            void reset() override { calls->push_back("provider reset"); }
        };
        auto provider = std::make_unique<Recording>();
        // The provider moves into a panel, but the list stays the fixture's and outlives the
        // panels the tests keep on their stacks.
        provider->calls = &calls;
        return provider;
    }

    // Calls the panel's handler directly, with no touch involved. 'f' is the first button, and
    // whatever else is passed counts as the second.
    static void press(ModeDialogPanel& panel, char which) {
        panel.onButtonPressed(*(which == 'f' ? panel.firstButton() : panel.secondButton()));
    }
    // A missing field gives "(none)", so the comparison fails with a readable text and no null
    // pointer is followed.
    static std::string label(const Button* button, const char* field) {
        const TextField* f = findButtonField(button, field);
        return f != nullptr ? f->getText().c_str() : "(none)";
    }
    // Either state counts, so a panel that is still on its way out passes as closed.
    static bool closed(const Panel& panel) { return panel.isClosing() || panel.isClosed(); }

    SavedDataActions previous;
    std::vector<std::string> calls;
};

TEST_F(SavedDataPanelsTest, TheSavedDataDialogWalksItsScreensAndActsOnTheLastPress) {
    const struct {
        const char* name;
        int startMode; // 0: as opened (mode 5)
        // One character for each press, in order. From mode 5, "sf" goes to 6 and back to 5, while
        // "ss" goes to 6 and then quits with the panel left open.
        const char* presses;
        int mode;
        bool closed;
        std::vector<std::string> calls;
        const char* title;
    } cases[] = {
        {"opened: delete the progress", 0, "f", 5, true, {"delete run-state.json", "restart"}, "Saved progress"},
        {"to the confirmation", 0, "s", 6, false, {}, "End the game"},
        {"back from the confirmation", 0, "sf", 5, false, {}, "Saved progress"},
        {"end the game keeping it", 0, "ss", 6, false, {"quit"}, "End the game"},
        {"delete the downloaded data", 1, "f", 1, true, {"delete content-manifest.json", "restart"}, "Downloaded data"},
        {"reset everything", 1, "ss", 2, true, {"provider reset", "delete content-manifest.json", "quit"}, "Reset everything"},
        {"repair", 3, "f", 3, true, {"delete content-manifest.json", "reset record", "restart"}, "Repair data"},
        {"end without repairing", 3, "ss", 4, false, {"quit"}, "End the game"},
        {"an unknown mode does nothing", 9, "fs", 9, false, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the fixture's list, so what an earlier row recorded has to go before this
        // one is compared.
        calls.clear();
        SlotPanel panel(texts());
        ASSERT_NE(panel.getClip(), nullptr);
        EXPECT_EQ(panel.getPopupKind(), 79);
        EXPECT_EQ(panel.mode(), SlotPanel::kStartMode);
        // Rows with 0 skip the call, so they also test the mode the panel opens in by itself.
        if (c.startMode != 0) {
            panel.setMode(c.startMode);
        }
        for (const char* p = c.presses; *p != '\0'; ++p) {
            press(panel, *p);
        }
        EXPECT_EQ(panel.mode(), c.mode);
        EXPECT_EQ(closed(panel), c.closed);
        EXPECT_EQ(calls, c.calls);
        // Read after the last press, so the title must have followed the mode: one 's' from mode 5
        // already shows "End the game".
        EXPECT_EQ(std::string(findPopupField(panel, "title")->getText().c_str()), c.title);
    }
}

TEST_F(SavedDataPanelsTest, TheSavedDataDialogShowsTheProviderTextsInItsBoxes) {
    SlotPanel panel(texts());
    EXPECT_EQ(std::string(findPopupField(panel, "message")->getText().c_str()),
              "Delete the progress saved on this device? The game starts again.");
    // The provider gives a width and a height, not a position, so the edges are compared by their
    // differences.
    const QuadRect box = findPopupField(panel, "message")->getBox();
    EXPECT_FLOAT_EQ(box.right - box.left, 300.0f);
    EXPECT_FLOAT_EQ(box.bottom - box.top, 120.0f);
    EXPECT_EQ(label(panel.firstButton(), "ok_label"), "Delete");
    EXPECT_EQ(label(panel.secondButton(), "cancel_label"), "More");
    // The same two buttons must take new labels with the mode: Delete and More in mode 5 become
    // Back and End in mode 6.
    press(panel, 's');
    EXPECT_EQ(label(panel.firstButton(), "ok_label"), "Back");
    EXPECT_EQ(label(panel.secondButton(), "cancel_label"), "End");
    EXPECT_FALSE(panel.closesOnOutsideTap());
}

// The game's own actions: the first screens delete the saved file of their mode from the documents folder and
// nothing else.
TEST_F(SavedDataPanelsTest, TheFirstScreensDeleteTheirSavedFileFromTheDocumentsFolder) {
    const SavedDataActions defaults = defaultSavedDataActions();
    // Replaces the fixture's recording set. Only the deletion is real; restart and the record
    // reset still just record, and quit stays as it was before set-up, which a first press in
    // modes 5, 1 and 3 does not reach.
    SavedDataActions actions = previous;
    actions.deleteSavedFile = defaults.deleteSavedFile;
    actions.restart = [this] { calls.push_back("restart"); };
    actions.resetRecord = [this] { calls.push_back("reset record"); };
    setSavedDataActions(actions);
    const struct {
        int mode;
        const char* deleted;
    } cases[] = {{5, SlotPanel::kRunStateFile}, {1, SlotPanel::kContentRecordFile}, {3, SlotPanel::kContentRecordFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir documents;
        // Has to come before the press, so that the real deletion looks for its file in this
        // folder.
        overrideStandardDirectory(StandardDirectoryKind::kDocuments, String(documents.path().c_str()));
        for (const char* name : {SlotPanel::kRunStateFile, SlotPanel::kContentRecordFile, "keep.txt"}) {
            // The stream is a temporary, so the file is written and closed at the end of the
            // statement, before the panel tries to delete it.
            std::ofstream(documents.path() + "/" + name) << "saved";
        }
        SlotPanel panel(texts());
        panel.setMode(c.mode);
        press(panel, 'f');
        for (const char* name : {SlotPanel::kRunStateFile, SlotPanel::kContentRecordFile, "keep.txt"}) {
            // A file must exist exactly when it is not the one named in the row. In mode 5 the
            // run-state file is gone, while the content record and keep.txt remain.
            EXPECT_EQ(pathIsFileOrDirectory(documents.path() + "/" + name), std::string(name) != c.deleted) << name;
        }
        // Ends the override while the temporary folder still exists; the next row makes its own.
        resetStandardDirectories();
    }
}

// Kind 79 asked for by its number: the saved-data dialog with the game's texts, at its first screen, staying on
// outside taps.
TEST_F(SavedDataPanelsTest, KindSeventyNineOpensTheSlotPanelOnItsFirstScreen) {
    // Clears an earlier registration first, so the panel made below can only come from the call
    // that follows.
    PopupKindRegistry::instance().unregisterKind(SlotPanel::kKind);
    registerSlotPanelKind();
    std::unique_ptr<Popup> popup = PopupKindRegistry::instance().create(79);
    // The cast pointer only borrows the panel; popup keeps owning it until the test ends.
    auto* panel = dynamic_cast<SlotPanel*>(popup.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPopupKind(), 79);
    EXPECT_EQ(panel->mode(), 5);
    EXPECT_EQ(std::string(findPopupField(*panel, "title")->getText().c_str()), "Saved progress");
    EXPECT_EQ(label(panel->firstButton(), "ok_label"), "Delete");
    EXPECT_FALSE(panel->closesOnOutsideTap());
    press(*panel, 's');
    EXPECT_EQ(panel->mode(), 6);
    EXPECT_FALSE(closed(*panel));
    PopupKindRegistry::instance().unregisterKind(SlotPanel::kKind);
}

TEST_F(SavedDataPanelsTest, ClosingTheSavedDataDialogClosesItsSubView) {
    SlotPanel panel(texts());
    Popup view;
    // The sub-view is a local the test owns, so its state can still be read after the panel has
    // closed.
    panel.setSubView(&view);
    panel.close();
    EXPECT_TRUE(closed(view));
    EXPECT_TRUE(closed(panel));
}

TEST_F(SavedDataPanelsTest, TheConnectionDialogActsByItsMode) {
    const struct {
        const char* name;
        int wait; // -1: no wait shown
        bool problem;
        char press;
        int mode;
        bool closed;
        std::vector<std::string> calls;
        const char* message;
    } cases[] = {
        {"dismissed with the first", -1, false, 'f', 6, true, {}, "The connection is back."},
        {"dismissed with the second", -1, false, 's', 6, true, {}, "The connection is back."},
        {"waiting: quit", 30, false, 'f', 5, false, {"quit"}, "Trying again in 30 s."},
        {"waiting: details", 30, false, 's', 5, false, {}, "game.example will be tried again in 30 s."},
        {"problem: quit", -1, true, 'f', 3, false, {"quit"}, "Error 7 (attempt 2 of 5)."},
        {"problem: the second does nothing", -1, true, 's', 3, false, {}, "Error 7 (attempt 2 of 5)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        ConnectionModePanel panel(makeConnectionDialogTexts(), {String("game.example"), String("b"), String("c")});
        ASSERT_NE(panel.getClip(), nullptr);
        EXPECT_EQ(panel.getPopupKind(), 170);
        if (c.wait >= 0) {
            // A row that calls neither this nor showProblem keeps the dialog as built, which ends
            // in mode 6 and closes on either button. Waiting puts it in mode 5, where neither
            // button closes it.
            panel.showWait(c.wait);
        }
        if (c.problem) {
            // The arguments are the error, the attempt and the number of attempts: 7, 2, 5 reads
            // "Error 7 (attempt 2 of 5).".
            panel.showProblem(7, 2, 5);
        }
        press(panel, c.press);
        EXPECT_EQ(panel.mode(), c.mode);
        EXPECT_EQ(closed(panel), c.closed);
        EXPECT_EQ(calls, c.calls);
        // Compared after the press, because the details button changes only this text: the mode
        // stays 5, but the message now names the first string, game.example.
        EXPECT_EQ(std::string(findPopupField(panel, "message")->getText().c_str()), c.message);
    }
}

TEST_F(SavedDataPanelsTest, EachConnectionDialogReplacesTheGamesRecordOfItsTexts) {
    ConnectionModePanel first(makeConnectionDialogTexts(), {String("one"), String("two"), String("three")});
    ASSERT_NE(connectionDialogRecord(), nullptr);
    EXPECT_EQ((*connectionDialogRecord())[2], String("three"));
    // Built while the first dialog is still alive. The record must be replaced as a whole: "four"
    // stands at index 0, and "three" must not linger at index 2.
    ConnectionModePanel second(makeConnectionDialogTexts(), {String("four"), String(), String()});
    EXPECT_EQ((*connectionDialogRecord())[0], String("four"));
    EXPECT_EQ((*connectionDialogRecord())[2], String());
}

} // namespace
} // namespace ql::test
