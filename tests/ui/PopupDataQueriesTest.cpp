/*
 * Builds popups that each offer one part and passes them to free query functions that know only
 * the popup base. A popup hands out a part through a lookup by tag, and a plain popup without the
 * part makes the query answer false or null. The tab tests take their clips from a clip file
 * written in memory; one of them puts the popup on a stage and taps it, the others call the widget
 * directly. The sub-item test feeds tables of items through a popup whose answers it sets itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/CheckButton.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/PopupDataQueries.h"
#include "render/device/null/NullContext.h"
#include "render/BatchRenderer.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

// What the screens ask of an open popup through the parts it offers: whether its data object takes an
// argument (then it closes), its two-tab widget back in its first state, and the special sub-item of the
// list it shows.

namespace ql::test {
namespace popup_data_queries_test {

// Two tab clips with "unchecked" / "checked" frames and a label field each.
std::shared_ptr<ClipFile> twoTabsFile() {
    ClipFileWriter w;
    // The first face covers x from 0 to 40 and the one below from 50 to 90, so the tabs do not
    // overlap and a tap can be aimed at one of them.
    w.addShape(1, {{0, 0, 40, 40, 255, 255, 255, 255}});
    w.addShape(3, {{50, 0, 90, 40, 255, 255, 255, 255}});
    w.addTextField(2, String("Tab"));
    // Both frames place the same children and differ only in their label, so the state of a tab is
    // told by the frame name and not by its looks.
    std::vector<ClipFileFrame> frames(2);
    frames[0] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, "unchecked"};
    frames[1] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, "checked"};
    w.addTimelineFrames(11, {{1, "face"}, {2, "label"}}, frames);
    std::vector<ClipFileFrame> second(2);
    second[0] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, "unchecked"};
    second[1] = {{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, "checked"};
    w.addTimelineFrames(12, {{3, "face"}, {2, "label"}}, second);
    // These instance names are the ones the tests pass to createTabButton, and the export name
    // below is the one they instantiate.
    w.addTimeline(20, {{11, "tab_a"}, {12, "tab_b"}});
    w.addExport("two_tabs", 20);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("two_tabs.qc"));
}

// A popup that is its own data object and accepts exactly one value, the one given to the
// constructor.
class DataPopup : public Popup, public IPopupDataObject {
public:
    QL_POPUP_OFFERS(IPopupDataObject, Popup)
    explicit DataPopup(int accepted) : accepted_(accepted) {}
    bool accepts(int argument) const override { return argument == accepted_; }

private:
    int accepted_;
};

// A popup may pass through a closing phase before it is closed, so a test that looks right after
// the call has to take both states.
bool closedOrClosing(const Popup& popup) { return popup.isClosing() || popup.isClosed(); }

TEST(PopupDataQueries, APopupClosesOnlyWhenItsDataObjectAcceptsTheArgument) {
    struct Case {
        const char* what;
        bool hasData;
        int accepted;
        int argument;
        bool closes;
    };
    // The zero row shows that 0 is an argument like any other. In the last row the two numbers are
    // equal as well, so only the absence of a data object keeps that popup open.
    const Case cases[] = {
        {"accepted", true, 7, 7, true},
        {"another argument", true, 7, 8, false},
        {"zero accepted", true, 0, 0, true},
        {"no data object", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Popup> popup = c.hasData ? std::make_unique<DataPopup>(c.accepted) : std::make_unique<Popup>();
        // The answer and the state of the popup are checked apart, so a query that answered true
        // without closing would be noticed.
        EXPECT_EQ(closeWhenAccepted(*popup, c.argument), c.closes);
        EXPECT_EQ(closedOrClosing(*popup), c.closes);
    }
}

class TabsPopup : public Popup {
public:
    // The tag is recognised by its address, so the one static object of the widget class is the
    // key and an equal copy would not match. The result is an untyped pointer that the caller has
    // to turn back into the type belonging to the tag; other tags go on to the base class.
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &PopupTabWidget::kPopupInterface ? &widget : Popup::popupInterface(tag);
    }
    // Part of the popup itself, so a pointer obtained through the lookup is good only while the
    // popup lives.
    PopupTabWidget widget;
};

TEST(PopupDataQueries, RefreshingTheTabWidgetSelectsTheFirstTabRefreshesTheListAndRelabels) {
    struct Case {
        const char* what;
        int tabs;
        bool auxiliaryList;
    };
    const Case cases[] = {
        {"two tabs and a list", 2, true},
        {"two tabs, no list", 2, false},
        {"one tab and a list", 1, true},
    };
    auto file = twoTabsFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TabsPopup popup;
        // Each case takes a fresh instance from the shared file, so no frame or label text carries
        // over from the case before.
        popup.setClip(file->instantiateExport("two_tabs"));
        const char* names[] = {"tab_a", "tab_b"};
        const char* keys[] = {"tabs.first", "tabs.second"};
        for (int i = 0; i < c.tabs; ++i) {
            CallbackCheckButton* button = popup.createTabButton(names[i], popup.widget.group());
            ASSERT_NE(button, nullptr);
            // Tabs are numbered in the order they are added, which is why tab_a is index 0 in the
            // checks below. The case with one tab leaves tab_b without a button.
            ASSERT_TRUE(popup.widget.addTab(button, String(keys[i])));
        }
        int listRefreshes = 0;
        if (c.auxiliaryList) popup.widget.setAuxiliaryList([&] { ++listRefreshes; });
        // With two tabs this selects index 1, so the refresh under test really has to move the
        // selection; with one tab it is at 0 already.
        popup.widget.refresh(c.tabs - 1); // the last tab showing
        ASSERT_TRUE(refreshTabWidget(popup));
        EXPECT_EQ(popup.widget.group().getSelectedIndex(), 0);
        EXPECT_TRUE(popup.widget.tabButton(0)->isChecked());
        // The counter runs over both refresh calls, so a value of 1 means that only one of them
        // reached the list.
        EXPECT_EQ(listRefreshes, c.auxiliaryList ? 1 : 0);
        for (int i = 0; i < c.tabs; ++i) {
            // The cast gives null when the child is missing or is not a text field, and the
            // assertion then stops the test before the text is read.
            const auto* label = dynamic_cast<const TextField*>(popup.widget.tabButton(i)->clip()->getChildByName("label"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getText(), String(keys[i])) << "no texts loaded: the key shows";
        }
        // The second tab's clip, or none.
        MovieClip* second = getSecondTabClip(popup);
        if (c.tabs == 2) {
            // The query must hand out the very clip of the second button, not another instance of
            // it.
            EXPECT_EQ(second, popup.widget.tabButton(1)->clip());
            EXPECT_NE(second, nullptr);
        } else {
            EXPECT_EQ(second, nullptr);
        }
    }
    // A popup without a tab widget is no error: the refresh answers false and the clip is null.
    Popup plain;
    EXPECT_FALSE(refreshTabWidget(plain));
    EXPECT_EQ(getSecondTabClip(plain), nullptr);
}

// A tap on the second tab selects it; the widget's refresh brings the first tab back.
TEST(PopupDataQueries, AfterATapOnTheSecondTabTheRefreshShowsTheFirstAgain) {
    auto file = twoTabsFile();
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    // Touches reach the popup only by way of the stage, so the stage has to be registered before
    // the tap.
    touches.addReceiver(&stage);
    TabsPopup popup;
    popup.setClip(file->instantiateExport("two_tabs"));
    for (const char* name : {"tab_a", "tab_b"}) {
        ASSERT_TRUE(popup.widget.addTab(popup.createTabButton(name, popup.widget.group()), String(name)));
    }
    int listRefreshes = 0;
    popup.widget.setAuxiliaryList([&] { ++listRefreshes; });
    stage.root().addChild(&popup);
    // One pass of the stage through the null device. The tap is placed between two such frames,
    // and the selection is read after the second.
    const auto frame = [&] {
        renderer.beginFrame(256, 256);
        stage.drawFrame(renderer, 256, 256, 0.02f);
        renderer.endFrame();
    };
    frame();
    // The point 70, 20 lies in the second face, 50 to 90 across and 0 to 40 down, and outside the
    // first, which ends at 40. Both calls carry the same touch id, so they make one tap.
    touches.touchBegan(1, 70, 20);
    touches.touchEnded(1, 70, 20);
    frame();
    // Without this check the test could pass with a tap that missed, since index 0 is also what
    // the refresh leaves.
    EXPECT_EQ(popup.widget.group().getSelectedIndex(), 1);
    EXPECT_TRUE(refreshTabWidget(popup));
    EXPECT_EQ(popup.widget.group().getSelectedIndex(), 0);
    EXPECT_TRUE(popup.widget.tabButton(0)->isChecked());
    EXPECT_FALSE(popup.widget.tabButton(1)->isChecked());
    // The counter also covers the tap, so the tap and the refresh together ran the list callback
    // once.
    EXPECT_EQ(listRefreshes, 1);
    touches.removeReceiver(&stage);
    // The popup is destroyed before the stage, so it must leave the root first.
    stage.root().removeAllChildren();
}

TEST(PopupDataQueries, AThirdTabOrANullButtonIsRefused) {
    auto file = twoTabsFile();
    TabsPopup popup;
    popup.setClip(file->instantiateExport("two_tabs"));
    EXPECT_FALSE(popup.widget.addTab(nullptr, String("tabs.none")));
    CallbackCheckButton* a = popup.createTabButton("tab_a", popup.widget.group());
    CallbackCheckButton* b = popup.createTabButton("tab_b", popup.widget.group());
    EXPECT_TRUE(popup.widget.addTab(a, String("tabs.first")));
    EXPECT_TRUE(popup.widget.addTab(b, String("tabs.second")));
    // The clip has only two tabs, so the first button is offered again. The refusal leaves the
    // count at 2, and asking for index 2 gives null instead of reading past the tabs.
    EXPECT_FALSE(popup.widget.addTab(a, String("tabs.third")));
    EXPECT_EQ(popup.widget.tabCount(), 2);
    EXPECT_EQ(popup.widget.tabButton(2), nullptr);
}

// A list popup whose mode and items are plain fields, so a test row can set every answer the query
// gets.
class SubItemPopup : public Popup, public IPopupSubItemList {
public:
    QL_POPUP_OFFERS(IPopupSubItemList, Popup)
    struct Item {
        // A sub-item whose flag is false is reported as null, whatever its structure holds.
        bool hasFirst, hasSecond;
        PopupListSubItem first, second;
    };
    int mode = 1;
    std::vector<Item> items;
    int listMode() const override { return mode; }
    int itemCount() const override { return static_cast<int>(items.size()); }
    const PopupListSubItem* subItem(int index, int which) const override {
        // The index is not checked here: the caller has to keep it from 0 up to, but not
        // including, itemCount().
        const Item& item = items[static_cast<size_t>(index)];
        // Every value of which other than 0 means the second sub-item. The pointer leads into the
        // items vector and is lost when that vector changes.
        if (which == 0) return item.hasFirst ? &item.first : nullptr;
        return item.hasSecond ? &item.second : nullptr;
    }
};

TEST(PopupDataQueries, TheSpecialSubItemIsTheFirstOfKindTwoFiveOrSixInListModeOne) {
    Sprite a, b, c;
    using Item = SubItemPopup::Item;
    struct Case {
        const char* what;
        int mode;
        std::vector<Item> items;
        DisplayObject* found;
    };
    // Items are searched in order, and within an item the first sub-item before the second. In the
    // row with a later rival, kind 1 is passed over, kind 6 of the next item gives b, and its kind
    // 2 is not reached. A special sub-item without a target ends the search too: the result is
    // null although the next item offers kind 5 with b.
    const Case cases[] = {
        {"kind 2 first sub-item", 1, {{true, false, {2, 0, &a}, {}}}, &a},
        {"kind 5 second sub-item", 1, {{true, true, {3, 0, &a}, {5, 0, &b}}}, &b},
        {"kind 6, the first sub-item absent", 1, {{false, true, {}, {6, 0, &c}}}, &c},
        {"the first item's wins over a later one", 1, {{true, false, {1, 0, &a}, {}}, {true, true, {6, 0, &b}, {2, 0, &c}}}, &b},
        {"first sub-item before second", 1, {{true, true, {5, 0, &a}, {2, 0, &b}}}, &a},
        {"kinds 0, 1, 3, 4, 7 are not special", 1, {{true, true, {0, 0, &a}, {1, 0, &a}}, {true, true, {3, 0, &a}, {4, 0, &b}}, {true, false, {7, 0, &c}, {}}}, nullptr},
        {"a special sub-item without a target", 1, {{true, false, {2, 0, nullptr}, {}}, {true, false, {5, 0, &b}, {}}}, nullptr},
        {"no items", 1, {}, nullptr},
        {"mode 0", 0, {{true, false, {2, 0, &a}, {}}}, nullptr},
        {"mode 2", 2, {{true, false, {2, 0, &a}, {}}}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SubItemPopup popup;
        popup.mode = k.mode;
        popup.items = k.items;
        EXPECT_EQ(findSpecialSubItem(popup), k.found);
    }
    Popup plain;
    EXPECT_EQ(findSpecialSubItem(plain), nullptr);
}

} // namespace popup_data_queries_test
} // namespace ql::test
