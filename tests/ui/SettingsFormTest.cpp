/*
 * Exercises SettingsForm, the form for creating or editing a group, together with its helpers for
 * cyclic stepping, trophy choices and text entry. The fixture's fields answer the form's hooks,
 * and what the form sends or opens is recorded in the fixture, so a test sets fields, builds a
 * form, presses buttons and reads the records. Notices and hints go through the shared test popup
 * manager, and the badge tests fill the global data tables, which they must empty again.
 */
#include <gtest/gtest.h>

#include "FontStageTest.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/CsvSection.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "ui/Button.h"
#include "ui/ClipSlot.h"
#include "ui/PopupManager.h"
#include "ui/SettingsForm.h"
#include "ui/TransientPopup.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "TestPopupManager.h"

namespace ql::test {
namespace {

// The hooks capture this and read the fields when called, so a test can change a lock or the
// resource answer on a form that already exists. Forms must not outlive the fixture.
class SettingsFormTest : public FontStageTest {
protected:
    // Builds a create or edit form over the values 5, 10, 20, 50, of which 5 is chosen at first,
    // and two style rows. "plain" is the row that unknown names fall back to.
    std::unique_ptr<SettingsForm> makeForm(bool edit) {
        SettingsForm::Hooks hooks;
        // Keys other than 105, 106 and 111 read as unset.
        hooks.isHomeValueSet = [this](int key) {
            return key == 105 ? home105 : key == 111 ? home111 : key == 106 ? home106 : false;
        };
        hooks.hasResource = [this](bool report) {
            // Counting just the reporting calls separates a silent check of the cost from one that
            // tells the player about a shortage.
            if (report) ++resourceReports;
            return enough;
        };
        hooks.send = [this](const SettingsFormMessage& m) { sent.push_back(m); };
        hooks.openFirstPage = [this](const SettingsStyleRow& row) { firstPages.emplace_back(row.name.c_str()); };
        // Id 15 is under the test's control; other ids get the fallback the form passes in.
        hooks.configValue = [this](int id, int fallback) { return id == 15 ? config15 : fallback; };
        hooks.developerOption = [this] { return developer; };
        hooks.entriesHidden = [this] { return shellHides; };
        hooks.storedBadgeName = [this] { return String(storedBadge); };
        auto form = std::make_unique<SettingsForm>(
            edit, std::vector<int>{5, 10, 20, 50},
            std::vector<SettingsStyleRow>{{String("plain"), String("Plain"), String("Grey")},
                                          {String("gold"), String("Gold"), String("Sun")}},
            std::move(hooks));
        return form;
    }

    // Inserts into the entry's view as the keyboard would, so length limits apply. Text is added
    // to what is there: "A" followed by "b" leaves two characters.
    static void type(PanelInputField& entry, const char* text) {
        entry.setActive(true);
        entry.view().insertText(String(text));
    }

    // Key 105 locks the first text, which has an effect on an edit form but not on a create form.
    bool home105 = false;
    // Key 111 locks the second text.
    bool home111 = false;
    // Key 106 locks the whole edit form: its buttons then answer with a notice and change nothing.
    bool home106 = false;
    bool enough = true;
    // A value of 3 fixes the option toggle on while editing.
    int config15 = 0;
    bool developer = false;
    bool shellHides = false;
    // A plain pointer, so assign it string literals or text that outlives the form's use of it.
    const char* storedBadge = "";
    int resourceReports = 0;
    std::vector<SettingsFormMessage> sent;
    std::vector<std::string> firstPages;
};

TEST(SettingsFormStep, CyclesThroughTheListAndAMissingValueStandsPastItsEnd) {
    const int list[4] = {5, 10, 20, 50};
    struct Case {
        int value, delta, expected;
    };
    const Case cases[] = {
        {5, 1, 10}, {50, 1, 5}, {5, -1, 50}, {20, -1, 10}, // inside, wrapping both ways
        {7, 1, 10}, {7, -1, 50},                           // not in the list: past the end
        {10, 4, 10}, {10, -9, 5},                          // whole turns
    };
    for (const Case& c : cases) {
        // A value missing from the list counts as index 4 here. So 7 stepped by 1 lands on (4 + 1)
        // mod 4 = 1, which is 10, and stepped by -1 on index 3, which is 50. For 10 by -9, index 1
        // - 9 = -8 must wrap to 0, giving 5; a bare C++ remainder would go negative for other such
        // steps.
        EXPECT_EQ(stepCyclic(list, 4, c.value, c.delta), c.expected) << c.value << " by " << c.delta;
    }
    // With no entries or a null list there is nothing to step to, and the value comes back
    // unchanged.
    EXPECT_EQ(stepCyclic(list, 0, 7, 1), 7);
    EXPECT_EQ(stepCyclic(nullptr, 4, 7, -1), 7);
}

TEST_F(SettingsFormTest, SubmittingNeedsTwoCharactersUnlessLockedInEditAndThenTheResource) {
    struct Case {
        bool edit, locked, enough, sending;
        const char* first;
        bool expected;
    };
    const Case cases[] = {
        {false, false, true, false, "", false},      {false, false, true, false, "A", false},
        {false, false, true, false, "Ab", true},     {false, false, false, false, "Ab", false},
        {false, true, true, false, "A", false},      // the lock only frees the edit form
        {true, true, true, false, "", true},         {true, false, true, false, "A", false},
        {true, true, false, false, "", false},       {false, false, true, true, "Abc", false},
    };
    // Three conditions must hold together: nothing is being sent, the resource suffices, and the
    // first text has two characters. The lock lifts just the text condition, and just while
    // editing, so a locked edit form without the resource is still refused.
    for (const Case& c : cases) {
        home105 = c.locked;
        enough = c.enough;
        auto form = makeForm(c.edit);
        ASSERT_NE(form->firstEntry, nullptr);
        if (*c.first != '\0') type(*form->firstEntry, c.first);
        form->sending = c.sending;
        EXPECT_EQ(form->canSubmit(false), c.expected) << "edit " << c.edit << " locked " << c.locked << " '" << c.first << "'";
        // The button's enabled state is refreshed in update, so it has to run before the button
        // can be compared with canSubmit.
        form->update(0.016f);
        EXPECT_EQ(form->submitButton->isEnabled(), c.expected);
    }
}

TEST_F(SettingsFormTest, ATooShortTextIsReportedBesideTheEntryAndShowsTheHintOnce) {
    ql::test::testPopupManager(); // the popups of the home the form stands in
    auto form = makeForm(false);
    type(*form->firstEntry, "A");
    form->onButtonPressed(*form->submitButton);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(form->hintShown);
    EXPECT_FALSE(form->sending);
    // The order of the checks matters: had the cost been asked first, a short text could also
    // raise a shortage report.
    EXPECT_EQ(resourceReports, 0); // refused before the cost is looked at
    // The too-short notice floats on screen and the hint is the untitled text popup 1074 beside its
    // anchor; a second refusal repeats only the notice, and its press keeps the hint shown.
    EXPECT_EQ(ql::test::testPopupManager()->liveFloatingTexts(), 1);
    ASSERT_NE(ql::test::testPopupManager()->getTransientPopup(), nullptr);
    EXPECT_EQ(ql::test::testPopupManager()->getTransientPopup()->getId(), settings_form::kHintPopupId);
    form->onButtonPressed(*form->submitButton);
    // The count stays at one because the repeated notice reuses the slot of the same text instead
    // of adding another.
    EXPECT_EQ(ql::test::testPopupManager()->liveFloatingTexts(), 1);
    ASSERT_NE(ql::test::testPopupManager()->getTransientPopup(), nullptr);
    EXPECT_EQ(ql::test::testPopupManager()->getTransientPopup()->getId(), settings_form::kHintPopupId);
    // Long enough: the cost decides, and is asked to report a shortage.
    enough = false;
    // Completes "Ab", so the press now passes the length check and reaches the cost, which is
    // reported once and stops the sending.
    type(*form->firstEntry, "b");
    form->onButtonPressed(*form->submitButton);
    EXPECT_EQ(resourceReports, 1);
    EXPECT_TRUE(sent.empty());
}

TEST_F(SettingsFormTest, TiersAndValuesStepCyclicallyAndAreShown) {
    auto form = makeForm(false);
    const int start = form->tier;
    // Three steps come back to the start, which shows that the cycle has three tiers.
    for (int i = 0; i < 3; ++i) form->onButtonPressed(*form->nextTierButton);
    EXPECT_EQ(form->tier, start);
    form->setTier(3); // not a stored tier: past the end
    // setTier keeps 3 as given. Missing from the three tiers, it counts as index 3, so a step
    // forward gives (3 + 1) mod 3 = 1 and a step back gives 2.
    form->onButtonPressed(*form->nextTierButton);
    EXPECT_EQ(form->tier, settings_form::kTiers[1]);
    form->setTier(3);
    form->onButtonPressed(*form->previousTierButton);
    EXPECT_EQ(form->tier, settings_form::kTiers[2]);

    EXPECT_EQ(form->chosenValue, 5);
    form->onButtonPressed(*form->previousValueButton);
    EXPECT_EQ(form->chosenValue, 50);
    form->setChosenValue(11);
    // 11 is not among the values and counts as index 4, so the next one is index 1, value 10, and
    // not the first value.
    form->onButtonPressed(*form->nextValueButton);
    EXPECT_EQ(form->chosenValue, 10);
    EXPECT_EQ(std::string(form->shownValues().c_str()), std::to_string(form->tier) + " / 10");
}

TEST_F(SettingsFormTest, TheStyleRowIsFoundByNameOrFallsBackToTheDefault) {
    auto form = makeForm(false);
    const String gold("gold"), missing("none"), empty;
    struct Case {
        const String* name;
        const char* row;
        const char* shown;
    };
    const Case cases[] = {{&gold, "gold", "Gold - Sun"}, {&missing, "plain", "Plain - Grey"},
                          {&empty, "plain", "Plain - Grey"}, {nullptr, "plain", "Plain - Grey"}};
    // An unknown name, an empty one and a null pointer all end at "plain". The row is looked up by
    // its first field, while the shown text joins the other two with a dash.
    for (const Case& c : cases) {
        form->setStyleRow(c.name);
        EXPECT_STREQ(form->styleRow.name.c_str(), c.row);
        EXPECT_STREQ(form->shownStyle().c_str(), c.shown);
    }
}

TEST_F(SettingsFormTest, TheFieldButtonsMoveTheKeyboardUnlessLocked) {
    home111 = true;
    auto form = makeForm(true);
    form->onButtonPressed(*form->firstFieldButton);
    EXPECT_TRUE(form->firstEntry->isShown());
    // The lock is checked before the keyboard moves, so a refused press leaves the first entry
    // open instead of closing both.
    form->onButtonPressed(*form->secondFieldButton); // the second entry is locked
    EXPECT_TRUE(form->firstEntry->isShown());
    EXPECT_FALSE(form->secondEntry->isShown());
    // Clearing the lock takes effect on the same form, because it is asked again at the press.
    home111 = false;
    form->onButtonPressed(*form->secondFieldButton);
    EXPECT_FALSE(form->firstEntry->isShown());
    EXPECT_TRUE(form->secondEntry->isShown());
    home105 = true; // editing a locked first text
    form->onButtonPressed(*form->firstFieldButton);
    EXPECT_FALSE(form->firstEntry->isShown());
}

TEST_F(SettingsFormTest, ASubmitSendsOneMessageOfTheFormsKindAndThenIgnoresPresses) {
    for (bool edit : {false, true}) {
        // The record belongs to the fixture and is shared by both rounds, so it is emptied for the
        // size check to mean one message per form.
        sent.clear();
        auto form = makeForm(edit);
        type(*form->firstEntry, "Old");
        type(*form->secondEntry, "New");
        // Steps the value from 5 to 10, which the message must carry.
        form->onButtonPressed(*form->nextValueButton);
        form->onButtonPressed(*form->optionToggle);
        const String gold("gold");
        form->setStyleRow(&gold);
        form->setExtraValue(9);
        // The form's table-8 row: the first page is bound to it and the message names it.
        firstPages.clear();
        form->setFirstRow({String("plain_b"), String("plain_b"), String("second")});
        form->onButtonPressed(*form->firstPageButton);
        EXPECT_EQ(firstPages, std::vector<std::string>{"plain_b"});
        form->onButtonPressed(*form->submitButton);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_STREQ(sent[0].firstRow.c_str(), "plain_b");
        const SettingsFormMessage& m = sent[0];
        // The message type tells the two forms apart, and so does firstText: the edit form fills
        // it with "Old", while the create form leaves it empty although the same text was typed.
        EXPECT_EQ(m.type, edit ? 14301 : 14316);
        EXPECT_STREQ(m.firstText.c_str(), edit ? "Old" : "");
        EXPECT_STREQ(m.secondText.c_str(), "New");
        EXPECT_EQ(m.chosenValue, 10);
        EXPECT_EQ(m.extraValue, 9);
        EXPECT_STREQ(m.styleRow.c_str(), "gold");
        EXPECT_TRUE(m.option);
        // A successful submit also closes both keyboards.
        EXPECT_FALSE(form->firstEntry->isShown());
        EXPECT_FALSE(form->secondEntry->isShown());
        // Once the message is out the form counts as sending, so a second submit adds no message
        // and the value stays at 10 instead of stepping to 20.
        form->onButtonPressed(*form->submitButton);
        form->onButtonPressed(*form->nextValueButton);
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_EQ(form->chosenValue, 10);
        EXPECT_FALSE(form->canSubmit(false));
    }
}

TEST_F(SettingsFormTest, TheHintFollowsTheSelectedOptionOnce) {
    auto form = makeForm(false);
    // An update with the option off must leave the hint hidden, so that its later appearance can
    // be put down to the toggle.
    form->update(0.016f);
    EXPECT_FALSE(form->hintShown);
    form->onButtonPressed(*form->optionToggle);
    form->update(0.016f);
    EXPECT_TRUE(form->hintShown);
}

TEST_F(SettingsFormTest, TheTextEntryWidgetOpensItsEntryOfAtMostFifteenCharacters) {
    TextEntryWidget widget(String("Given"), String("entry.label"));
    ASSERT_NE(widget.entry(), nullptr);
    ASSERT_NE(widget.button(), nullptr);
    ASSERT_NE(widget.secondButton(), nullptr);
    EXPECT_TRUE(widget.entry()->isShown());
    // 21 characters go in and the first 15 fit. The text given to the constructor is kept apart
    // from the entry, so typing does not alter it.
    widget.entry()->view().insertText(String("abcdefghijklmnopqrstu"));
    EXPECT_EQ(widget.entry()->text().getCharacterCount(), 15);
    EXPECT_STREQ(widget.givenText().c_str(), "Given");
}

TEST(SettingsFormTrophies, FiftyFiveChoicesRiseInThreeStepSizes) {
    std::vector<int> list{-1}; // the choices are appended
    fillTrophyChoices(list);
    ASSERT_EQ(list.size(), 56u);
    // Index 0 is the caller's -1, so choice n sits at index n. Steps are 200 up to 3000 at index
    // 16, then 500 up to 10000 at index 30, then 1000: 10000 + 25 * 1000 = 35000 at index 55.
    const std::vector<std::pair<size_t, int>> at = {{1, 0}, {2, 200}, {16, 3000}, {17, 3500},
                                                    {30, 10000}, {31, 11000}, {55, 35000}};
    for (const auto& [index, value] : at) {
        EXPECT_EQ(list[index], value) << "choice " << index;
    }
    // Starts at 2 to compare appended choices with each other and leave the caller's -1 out.
    for (size_t i = 2; i < list.size(); ++i) {
        EXPECT_GT(list[i], list[i - 1]);
    }
}

TEST_F(SettingsFormTest, TheTypeLabelNamesTheTypeAndTheTrophyValueFollowsTheChoice) {
    auto form = makeForm(false);
    struct Case {
        int type;
        const char* label;
    };
    const Case cases[] = {{1, "TID_GROUP_TYPE_OPEN"}, {2, "TID_GROUP_TYPE_INVITE"}, {3, "TID_GROUP_TYPE_CLOSED"},
                          {4, "TID_GROUP_TYPE_OTHER"}, {0, "TID_GROUP_TYPE_OTHER"}};
    for (const Case& c : cases) {
        // Labels follow the number that was set, whether or not stepping can reach it: 3 has its
        // own label although it is not a stored tier, while 0 and 4 share the last one.
        form->setTier(c.type);
        EXPECT_STREQ(form->shownType().c_str(), c.label) << "type " << c.type;
    }
    EXPECT_STREQ(form->shownTrophies().c_str(), "5+");
    form->onButtonPressed(*form->nextValueButton);
    EXPECT_STREQ(form->shownTrophies().c_str(), "10+");
    // The loop left the type at 0, which is not a stored tier and so counts as index 3. One step
    // back is index 2, the tier 4.
    form->onButtonPressed(*form->previousTierButton); // stepping the type relabels it
    EXPECT_STREQ(form->shownType().c_str(), "TID_GROUP_TYPE_OTHER"); // tier 4
}

TEST_F(SettingsFormTest, ALockedGroupAnswersEveryButtonWithTheNoticeAndChangesNothing) {
    home106 = true;
    auto form = makeForm(true);
    type(*form->firstEntry, "Name");
    type(*form->secondEntry, "Text");
    EXPECT_TRUE(form->isEditLocked());
    // Covers the different kinds of press: stepping a value, stepping a tier, toggling, opening an
    // entry and submitting. The lock has to stop each of them before its own handling.
    GameButton* buttons[] = {form->nextValueButton, form->nextTierButton, form->optionToggle,
                             form->firstFieldButton, form->submitButton};
    const String notice("TID_GROUP_FORM_LOCKED"); // no texts loaded: the key itself
    for (GameButton* button : buttons) {
        ASSERT_NE(button, nullptr);
        // Half a second of ageing makes the zero time checked below meaningful: without it, a
        // notice that was left running and not restarted would look the same.
        ql::test::testPopupManager()->updateFloatingTexts(0.5f); // an earlier notice ages
        form->onButtonPressed(*button);
        // Each press shows the notice afresh (the shown text restarts in its slot).
        const FloatingTextSlot* slot = ql::test::testPopupManager()->findFloatingTextSlot(notice);
        ASSERT_TRUE(slot != nullptr && slot->clip != nullptr);
        EXPECT_STREQ(slot->clip->getText().c_str(), notice.c_str());
        EXPECT_TRUE(slot->clip->isPlaying());
        EXPECT_FLOAT_EQ(slot->clip->time(), 0.0f);
        EXPECT_EQ(ql::test::testPopupManager()->liveFloatingTexts(), 1);
    }
    EXPECT_TRUE(sent.empty());
    // Value, tier and option still have their starting values, so the refused presses had no side
    // effect.
    EXPECT_EQ(form->chosenValue, 5);
    EXPECT_EQ(form->tier, 1);
    EXPECT_FALSE(form->optionSelected);
    home106 = false;
    // With the lock gone the same form submits at once, using the texts typed while it was locked.
    form->onButtonPressed(*form->submitButton);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(SettingsFormTest, ClosingTheEntriesHidesTheKeyboardOfTheActiveOne) {
    auto form = makeForm(false);
    form->onButtonPressed(*form->secondFieldButton);
    ASSERT_TRUE(form->secondEntry->isShown());
    form->closeEntries();
    EXPECT_FALSE(form->firstEntry->isShown());
    EXPECT_FALSE(form->secondEntry->isShown());
    // Closing twice is harmless to the state: the second call finds no active entry and leaves
    // both hidden.
    form->closeEntries(); // nothing active: nothing changes
    EXPECT_FALSE(form->secondEntry->isShown());
}



// Loads a two-column table (Name, Text1) of the given rows as data table `index`.
void settingsFormLoadTable(int index, const std::string& rows) {
    // The first line names the columns and the second gives their types; the data follows. Rows
    // must bring their own line ends, as in "crest,Crest\n".
    const std::string text = "Name,Text1\nString,String\n" + rows;
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table.csv")));
    // The table is created from the payload's section and is handed the shared payload along with
    // it. References are resolved after the table is registered under its index.
    DataTables::createTable(payload->section(), index, payload);
    DataTables::resolveReferences();
}


TEST_F(SettingsFormTest, TheOptionToggleIsFixedOnWhileEditingAConfigurationOfThree) {
    struct Case {
        bool edit;
        int config;
        bool selected;
        bool enabled;
    } cases[] = {{true, 3, true, false}, {true, 2, false, true}, {false, 3, false, true}};
    for (const Case& c : cases) {
        // Set before the form is built, because the toggle is checked straight after construction
        // with no update in between.
        config15 = c.config;
        auto form = makeForm(c.edit);
        ASSERT_NE(form->optionToggle, nullptr);
        // Both conditions are needed: editing with 2 and creating with 3 each leave the toggle off
        // and usable.
        EXPECT_EQ(form->optionSelected, c.selected) << c.edit << " " << c.config;
        EXPECT_EQ(form->optionToggle->isEnabled(), c.enabled) << c.edit << " " << c.config;
    }
}

TEST_F(SettingsFormTest, TheEntriesHoldFifteenAndOneHundredTwentyEightCharacters) {
    auto form = makeForm(true);
    ASSERT_NE(form->firstEntry, nullptr);
    // Text beyond the limit is cut, not refused: 40 characters leave 15 in the first entry, and
    // 200 leave 128 in the second.
    type(*form->firstEntry, std::string(40, 'a').c_str());
    type(*form->secondEntry, std::string(200, 'b').c_str());
    EXPECT_EQ(form->firstEntry->text().getCharacterCount(), 15);
    EXPECT_EQ(form->secondEntry->text().getCharacterCount(), 128);
}

TEST_F(SettingsFormTest, TheDeveloperOptionAndTheShellHideTheirParts) {
    struct Case {
        bool edit;
        bool developer;
        bool shell;
        bool typeShown;      // hidden by the developer option (with the style page button)
        bool nameShown;      // the name entry and its buttons, hidden by the shell while editing
        bool textShown;      // the text entry, hidden by the shell
        bool firstPageShown; // never on a create form
        const char* badge;
    } cases[] = {
        {true, false, false, true, true, true, true, "badge_default"},
        {true, true, false, false, true, true, true, "badge_developer"},
        {true, false, true, true, false, false, false, "badge_default"},
        {false, true, true, false, true, false, false, ""},
    };
    // The two switches act independently: the developer option hides the type and the style page
    // button, the shell the texts. The last case shows where a create form differs: its name entry
    // survives the shell, and its badge name stays empty even with the developer option on.
    for (const Case& c : cases) {
        developer = c.developer;
        shellHides = c.shell;
        auto form = makeForm(c.edit);
        MovieClip* clip = form->getClip();
        ASSERT_NE(clip, nullptr);
        // Identifies the failing case by its three flags, so "101" is an edit form with the shell
        // hiding entries.
        const std::string label = std::to_string(c.edit) + std::to_string(c.developer) + std::to_string(c.shell);
        EXPECT_EQ(clip->getChildByName("type_text")->isVisible(), c.typeShown) << label;
        EXPECT_EQ(form->stylePageButton->isVisible(), c.typeShown) << label;
        EXPECT_EQ(clip->getChildByName("first_text")->isVisible(), c.nameShown) << label;
        EXPECT_EQ(form->firstFieldButton->isVisible(), c.nameShown) << label;
        EXPECT_EQ(clip->getChildByName("second_text")->isVisible(), c.textShown) << label;
        EXPECT_EQ(form->firstPageButton->isVisible(), c.firstPageShown) << label;
        EXPECT_EQ(form->badgeName, String(c.badge)) << label;
    }
}

TEST_F(SettingsFormTest, TheBadgeShowsARowOfTableEightAndTheNameMustBeInTableFourteen) {
    // Tables and row registrations are global, so whatever earlier tests left has to go before the
    // two small tables are loaded.
    DataTables::unloadAll();
    RowFactory::clearRegistrations();
    settingsFormLoadTable(8, "crest,Crest\n");
    settingsFormLoadTable(14, "badge_star,Star\n");
    struct Case {
        bool developer;
        const char* stored;
        const char* shown;
    } cases[] = {{false, "badge_star", "badge_star"}, {false, "badge_moon", "badge_default"},
                 {false, "", "badge_default"}, {true, "badge_star", "badge_developer"}};
    // A stored name is used if table 14 has it: "badge_star" is kept, while "badge_moon" and the
    // empty name become the default. The developer option overrides even a valid stored name.
    for (const Case& c : cases) {
        developer = c.developer;
        storedBadge = c.stored;
        auto form = makeForm(true);
        EXPECT_EQ(form->badgeName, String(c.shown)) << c.stored;
        ASSERT_NE(form->badgeRow(), nullptr);
        // The row comes from table 8 and is "crest" in all four cases, whatever the badge name
        // turned out to be.
        EXPECT_EQ(form->badgeRow()->getName(), String("crest"));
        ASSERT_NE(form->badgeSlot(), nullptr);
        EXPECT_EQ(form->badgeSlot()->getDataRow(), form->badgeRow());
        EXPECT_NE(form->badgeSlot()->getParent(), nullptr);
        // The anchor marks the badge's place in the clip and must not stay visible behind the
        // slot.
        EXPECT_FALSE(form->getClip()->getChildByName("badge_anchor")->isVisible());
        // A new row replaces the old badge; none leaves no badge.
        form->setBadgeRow(nullptr);
        EXPECT_EQ(form->badgeSlot(), nullptr);
        EXPECT_EQ(form->badgeRow(), nullptr);
    }
    // A create form shows no badge.
    EXPECT_EQ(makeForm(false)->badgeSlot(), nullptr);
    // Empties the global tables for the tests that follow. The forms are gone by now, so none is
    // left holding a row of these tables.
    DataTables::unloadAll();
}

} // namespace
} // namespace ql::test
