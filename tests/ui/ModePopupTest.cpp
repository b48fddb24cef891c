#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/ModePopup.h"
#include "ui/PopupParts.h"
#include "ui/SectionListPopup.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

std::string modePopupTestField(const Popup& popup, const char* name) {
    const TextField* field = findPopupField(popup, name);
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("(none)");
}

TEST(ModePopup, EachModeSetsItsTextsAndFlags) {
    ModePopup::resetFlags();
    ModePopup popup;
    ASSERT_NE(popup.getClip(), nullptr);
    popup.wait();
    EXPECT_EQ(popup.mode(), mode_popup::kWaitingMode);
    EXPECT_EQ(modePopupTestField(popup, "title"), "Please wait");
    EXPECT_FALSE(ModePopup::finishedFlag());
    EXPECT_FALSE(ModePopup::valueShownFlag());
    EXPECT_TRUE(popup.isOpenOrIdle());

    popup.showValue(250);
    EXPECT_EQ(popup.mode(), mode_popup::kValueMode);
    EXPECT_EQ(popup.value(), 250);
    EXPECT_EQ(modePopupTestField(popup, "message"), "You got 250.");
    EXPECT_TRUE(ModePopup::valueShownFlag());
    EXPECT_FALSE(ModePopup::finishedFlag());
    EXPECT_TRUE(popup.isOpenOrIdle());

    popup.finish();
    EXPECT_EQ(popup.mode(), mode_popup::kFinishedMode);
    EXPECT_EQ(modePopupTestField(popup, "title"), "Done");
    EXPECT_TRUE(ModePopup::finishedFlag());
    EXPECT_FALSE(popup.isOpenOrIdle());
    ModePopup::resetFlags();
}

TEST(ModePopup, ItsFrameUpdateRaisesTheFinishedFlagAndCloses) {
    ModePopup::resetFlags();
    ModePopup popup;
    popup.update(1.0f / 60.0f);
    EXPECT_TRUE(ModePopup::finishedFlag());
    EXPECT_TRUE(popup.isFinished());
    ModePopup::resetFlags();
}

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

TEST(MapEditPopup, AnyOtherButtonClosesWithoutSending) {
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
    EXPECT_EQ(popup.getScaleX(), scale);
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
        ASSERT_EQ(popup.sections().size(), 6u);
        const int kinds[] = {1, 2, 3, 4, 13, 14};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(popup.sections()[i]->kind(), kinds[i]);
        const float height = popup.sections()[0]->sectionHeight();
        ASSERT_GT(height, 0.0f);
        // Headers: three rows and a gap of 10 before the sections; in the map-edit mode none.
        const float firstY = mapEdit ? 5.0f : 5.0f + 3 * (height + 10.0f) + 10.0f;
        EXPECT_FLOAT_EQ(popup.sections()[0]->getY(), firstY) << mapEdit;
        EXPECT_FLOAT_EQ(popup.sections()[1]->getY(), firstY + height + 10.0f);
        EXPECT_FLOAT_EQ(popup.nextSectionY(), firstY + 6 * (height + 10.0f));
        EXPECT_EQ(headersMade, mapEdit ? 0 : 3);
        EXPECT_EQ(popup.headerValue(), mapEdit ? 30 : 31);
        // Centred across the view.
        const float viewWidth = popup.scrollView()->getClipRect().right;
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
        EXPECT_EQ(refreshed, c.applied);
        EXPECT_FALSE(popup.isOpenOrIdle());
    }
}

} // namespace
} // namespace ql::test
