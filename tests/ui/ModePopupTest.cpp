/*
 * Drives several popups directly, without a popup manager: buttons are pressed by calling
 * onButtonPressed, and time passes through update. Texts are read back from the popup's named
 * fields, while outcomes are seen through flags, counters and recorded calls. The download popup
 * reports through static flags, so its tests reset them on entry and on exit. The map-edit and
 * section-list popups instead reach the game through callbacks, which the tests fill with lambdas
 * over local variables; those locals are declared before the popup so that they outlive it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/ModePopup.h"
#include "ui/PopupParts.h"
#include "ui/SectionListPopup.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// A missing field gives "(none)", so a failed comparison tells it apart from a field that is there
// but empty.
std::string modePopupTestField(const Popup& popup, const char* name) {
    const TextField* field = findPopupField(popup, name);
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("(none)");
}

TEST(ModePopup, EachModeSetsItsTextsAndFlags) {
    // The flags belong to the class, not to the popup, so a value left by another test would
    // otherwise reach the checks below.
    ModePopup::resetFlags();
    ModePopup popup;
    ASSERT_NE(popup.getClip(), nullptr);
    popup.wait();
    EXPECT_EQ(popup.mode(), mode_popup::kWaitingMode);
    EXPECT_EQ(modePopupTestField(popup, "title"), "Download"); // one title for every mode
    EXPECT_FALSE(ModePopup::finishedFlag());
    EXPECT_FALSE(ModePopup::valueShownFlag());
    EXPECT_TRUE(popup.isOpenOrIdle());

    popup.showValue(256000 + 1023); // bytes: whole kilobytes shown
    EXPECT_EQ(popup.mode(), mode_popup::kValueMode);
    EXPECT_EQ(popup.value(), 256000 + 1023);
    // 257023 / 1024 is just under 251; the fraction is dropped, giving 250.
    EXPECT_EQ(modePopupTestField(popup, "message"), "Download 250 KB?");
    EXPECT_TRUE(ModePopup::valueShownFlag());
    EXPECT_FALSE(ModePopup::finishedFlag());
    EXPECT_TRUE(popup.isOpenOrIdle());

    popup.finish();
    EXPECT_EQ(popup.mode(), mode_popup::kFinishedMode);
    EXPECT_EQ(modePopupTestField(popup, "message"), "All set.");
    EXPECT_TRUE(ModePopup::finishedFlag());
    EXPECT_FALSE(popup.isOpenOrIdle());
    ModePopup::resetFlags();
}

TEST(ModePopup, DownloadNoticesShowProgressAndErrors) {
    ModePopup::resetFlags();
    int pauses = 0;
    // The hook holds a reference to the local counter, so it has to be cleared before this test
    // returns.
    ModePopup::setPauseHook([&] { ++pauses; });
    ModePopup popup;
    ASSERT_NE(popup.button(0), nullptr);
    EXPECT_FALSE(popup.progressShown());
    struct Case {
        int files;
        long long done, total;
        int frame;
        const char* message;
    };
    // The bar has eleven frames: round(share x 10).
    const Case cases[] = {{3, 0, 10240, 0, "3 file(s)\n0 of 10 KB"},
                          {3, 5 * 1024 + 100, 10240, 5, "3 file(s)\n5 of 10 KB"},
                          {2, 1024 * 96, 1024 * 100, 10, "2 file(s)\n96 of 100 KB"},
                          {1, 4096, 0, 0, "1 file(s)\n4 of 0 KB"},          // no total: an empty bar
                          {1, 8192, 4096, 10, "1 file(s)\n8 of 4 KB"}};     // past the total: full
    // 5220 of 10240 bytes is a share of 0.51, so frame 5; 96 of 100 KB gives 9.6, which rounds up
    // to 10 where truncation would give 9. With a total of 0 the share can't be divided out and
    // the frame stays 0. 8192 of 4096 would be frame 20 and is held at 10, while the text still
    // shows the real numbers.
    for (const Case& c : cases) {
        popup.onDownloadProgress(c.files, c.done, c.total);
        EXPECT_EQ(popup.mode(), mode_popup::kProgressMode);
        EXPECT_EQ(popup.progressFrame(), c.frame) << c.done;
        EXPECT_TRUE(popup.progressShown());
        EXPECT_FALSE(popup.button(0)->isEnabled());
        EXPECT_EQ(modePopupTestField(popup, "message"), c.message);
    }
    const struct {
        int code;
        const char* message;
    } errors[] = {{3, "popup.mode.error.3"}, {8, "popup.mode.error.8"}, {9, "The download failed: 9"}};
    // Codes 3 and 8 each show a text key as it stands; 9 falls to the general sentence with the
    // code put in. An error also undoes the progress state: the bar goes and the button works
    // again.
    for (const auto& e : errors) {
        popup.onDownloadError(e.code);
        EXPECT_EQ(popup.mode(), mode_popup::kErrorMode);
        EXPECT_EQ(modePopupTestField(popup, "message"), e.message);
        EXPECT_FALSE(popup.progressShown());
        EXPECT_TRUE(popup.button(0)->isEnabled());
    }
    EXPECT_TRUE(ModePopup::downloadFailedFlag());
    popup.applyMode(7); // no such mode: nothing changes
    EXPECT_EQ(modePopupTestField(popup, "message"), "The download failed: 9");
    popup.wait();
    // One call in total, after five progress notices, three errors, an ignored mode and wait().
    EXPECT_EQ(pauses, 1);
    popup.onDownloadFinished();
    EXPECT_TRUE(ModePopup::finishedFlag());
    EXPECT_FALSE(popup.isOpenOrIdle());
    ModePopup::setPauseHook(nullptr);
    ModePopup::resetFlags();
}

TEST(ModePopup, ItsFrameUpdateRaisesTheFinishedFlagAndCloses) {
    ModePopup::resetFlags();
    ModePopup popup;
    // A single frame is enough for a popup that was given no mode. The tests above don't call
    // update, so there the flag can be tied to finish() or onDownloadFinished().
    popup.update(1.0f / 60.0f);
    EXPECT_TRUE(ModePopup::finishedFlag());
    EXPECT_TRUE(popup.isFinished());
    ModePopup::resetFlags();
}

// Stands in for the map-edit mode. submission() hands out lambdas that capture this, so the object
// must stay where it is and outlive the popup using them. Their order follows the submission's
// members: is the mode current, is the map sent, mark it sent, set a state, send a message.
struct MapEditTestMode {
    bool current = true;
    bool sent = false;
    std::vector<int> states;
    std::vector<int> messages;
    MapEditSubmission submission() {
        return {[this] { return current; }, [this] { return sent; }, [this] { sent = true; },
                [this](int state) { states.push_back(state); }, [this](int type) { messages.push_back(type); }};
    }
};

TEST(MapEditPopup, TheMainButtonSendsTheMapOnceWhileTheModeHoldsIt) {
    const struct {
        bool current;
        bool sentBefore;
        size_t messages;
    } cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
    // The rows are: current and unsent, which sends; already sent; and not the current mode. In
    // the first row the first press marks the map as sent through the callback, and the second
    // press reads that mark back.
    for (const auto& c : cases) {
        MapEditTestMode mode;
        mode.current = c.current;
        mode.sent = c.sentBefore;
        MapEditPopup popup(mode.submission());
        ASSERT_NE(popup.mainButton(), nullptr);
        EXPECT_EQ(popup.getPopupKind(), map_edit_popup::kKind);
        EXPECT_FALSE(popup.animatesOpen());
        popup.onButtonPressed(*popup.mainButton());
        popup.onButtonPressed(*popup.mainButton()); // sent now: nothing more goes out
        ASSERT_EQ(mode.messages.size(), c.messages) << c.current << c.sentBefore;
        if (c.messages > 0) {
            EXPECT_EQ(mode.messages[0], map_edit_popup::kSendMessageType);
            EXPECT_EQ(mode.states, std::vector<int>{map_edit_popup::kSendingState});
            EXPECT_TRUE(mode.sent);
        }
        EXPECT_TRUE(popup.isOpenOrIdle()); // the main button never closes it
    }
}

TEST(MapEditPopup, ItsSecondTextFollowsTheSentFlagAndOnlyItsTwoLabelledButtonsShow) {
    const struct {
        bool sent;
        const char* message;
    } cases[] = {{false, "Send the arena for review?"}, {true, "Your arena is waiting for review."}};
    for (const auto& c : cases) {
        MapEditTestMode mode;
        // mode.sent stays false in both rows, so the text has to come from the constructor's
        // second argument and not from the callback.
        MapEditPopup popup(mode.submission(), c.sent);
        EXPECT_EQ(modePopupTestField(popup, "title"), "Your arena");
        EXPECT_EQ(modePopupTestField(popup, "message"), c.message);
        const TextField* send = findButtonField(popup.mainButton(), "ok_label");
        const TextField* later = findButtonField(popup.laterButton(), "cancel_label");
        ASSERT_TRUE(send != nullptr && later != nullptr);
        EXPECT_STREQ(send->getText().c_str(), "Send");
        EXPECT_STREQ(later->getText().c_str(), "Later");
        MovieClip* content = popup.content() != nullptr ? popup.content()->getClip() : nullptr;
        ASSERT_NE(content, nullptr);
        const DisplayObject* close = content->getChildByName("close_btn");
        ASSERT_NE(close, nullptr);
        EXPECT_FALSE(close->isVisible()) << "its two buttons are the way out";
        ASSERT_NE(popup.mainButton(), nullptr);
        EXPECT_TRUE(popup.mainButton()->isVisible());
        EXPECT_FALSE(popup.closesOnOutsideTap());
        EXPECT_FALSE(popup.keepsHomeElementsVisible());
    }
}

TEST(MapEditPopup, AnyOtherButtonClosesWithoutSending) {
    // Current and unsent, the state in which the main button would send, so the empty message list
    // below comes from the choice of button.
    MapEditTestMode mode;
    MapEditPopup popup(mode.submission());
    ASSERT_NE(popup.closeButton(), nullptr);
    popup.onButtonPressed(*popup.closeButton());
    EXPECT_FALSE(popup.isOpenOrIdle());
    EXPECT_TRUE(mode.messages.empty());
    EXPECT_FALSE(mode.sent);
}

TEST(StaticPopup, KeepsItsKindAndStaysAsMadeThroughFrames) {
    StaticPopup popup(String("Maintenance"), String("Back soon."));
    EXPECT_EQ(popup.getPopupKind(), static_popup::kKind);
    EXPECT_EQ(modePopupTestField(popup, "message"), "Back soon.");
    const float scale = popup.getScaleX();
    for (int i = 0; i < 30; ++i) popup.update(0.1f);
    EXPECT_TRUE(popup.isOpenOrIdle());
    // Compared exactly: after 30 updates, 3 seconds in all, no animation may have touched the
    // scale.
    EXPECT_EQ(popup.getScaleX(), scale);
    // Here the kind is the caller's own number, handed back unchanged.
    IdlePopup idle(70, String("Idle"), String("Nothing to do."));
    EXPECT_EQ(idle.getPopupKind(), 70);
    idle.update(0.5f);
    EXPECT_TRUE(idle.isOpenOrIdle());
}

TEST(SectionListPopup, HeaderSectionsComeFirstOutsideTheMapEditMode) {
    for (bool mapEdit : {false, true}) {
        int headersMade = 0;
        SectionListSource source;
        source.mapEditCurrent = [mapEdit] { return mapEdit; };
        source.homeValue = [] { return 31; };
        // Adds 3 per call, so a final count of 3 means the headers were made once, and 0 that they
        // were not asked for.
        source.headerSections = [&headersMade] {
            std::vector<std::unique_ptr<SectionWidget>> made;
            for (int i = 0; i < 3; ++i) made.push_back(std::make_unique<SectionWidget>(100 + i, String("Header")));
            headersMade += 3;
            return made;
        };
        SectionListPopup popup(source);
        ASSERT_NE(popup.scrollView(), nullptr);
        EXPECT_EQ(popup.getPopupKind(), section_list_popup::kKind);
        EXPECT_FALSE(popup.scrollView()->getScrollX());
        EXPECT_TRUE(popup.scrollView()->getScrollY());
        // The six sections are the same in both modes; headers are not counted among them.
        ASSERT_EQ(popup.sections().size(), 6u);
        const int kinds[] = {1, 2, 3, 4, 13, 14};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(popup.sections()[i]->kind(), kinds[i]);
        const float height = popup.sections()[0]->sectionHeight();
        ASSERT_GT(height, 0.0f);
        // Headers: three rows and a gap of 10 before the sections; in the map-edit mode none.
        const float firstY = mapEdit ? 5.0f : 5.0f + 3 * (height + 10.0f) + 10.0f;
        // With a height of 50 the first section sits at 5 + 3 * 60 + 10 = 195, or at 5 in the
        // map-edit mode. The sum takes a header row to be as high as the first section.
        EXPECT_FLOAT_EQ(popup.sections()[0]->getY(), firstY) << mapEdit;
        EXPECT_FLOAT_EQ(popup.sections()[1]->getY(), firstY + height + 10.0f);
        // Where a seventh section would go: 195 + 6 * 60 = 555 for the same height.
        EXPECT_FLOAT_EQ(popup.nextSectionY(), firstY + 6 * (height + 10.0f));
        EXPECT_EQ(headersMade, mapEdit ? 0 : 3);
        // In the map-edit mode the value is 30 although homeValue offers 31.
        EXPECT_EQ(popup.headerValue(), mapEdit ? 30 : 31);
        // Centred across the view.
        const float viewWidth = popup.scrollView()->getClipRect().right;
        // Rounded down to a whole position: 301 across with a section of 200 gives 50.5, so 50.
        EXPECT_FLOAT_EQ(popup.sections()[0]->getX(), std::floor((viewWidth - popup.sections()[0]->sectionWidth()) * 0.5f));
    }
}

TEST(SectionListPopup, ConfirmAppliesOutsideTheMapEditModeAndEveryPressCloses) {
    const struct {
        bool mapEdit;
        bool confirm;
        int applied;
    } cases[] = {{false, true, 1}, {true, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        int applied = 0, refreshed = 0;
        // headerSections is left unset here, so the popup also has to open without that callback.
        SectionListSource source;
        source.mapEditCurrent = [&c] { return c.mapEdit; };
        source.homeValue = [] { return 12; }; // outside 30..32: the header value stays 30
        source.applySelection = [&applied] { ++applied; };
        source.markHomeForRefresh = [&refreshed] { ++refreshed; };
        SectionListPopup popup(source);
        EXPECT_EQ(popup.headerValue(), 30);
        Button* button = c.confirm ? popup.confirmButton() : popup.closeButton();
        ASSERT_NE(button, nullptr);
        popup.onButtonPressed(*button);
        popup.onButtonPressed(*button); // closing: acts once
        EXPECT_EQ(applied, c.applied);
        // Applying and marking the home for refresh go together: both happen once or neither does.
        EXPECT_EQ(refreshed, c.applied);
        EXPECT_FALSE(popup.isOpenOrIdle());
    }
}

} // namespace
} // namespace ql::test
