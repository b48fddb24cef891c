/*
 * Checks the card list helpers by running them on small clips built in code, with a running sample
 * game behind them. The fixture starts that game, registers the test clip file and listens on the
 * stage, so each test can instantiate exports, tap buttons and read translated labels. Small local
 * types stand in for popups, listeners, sections and owners, and record the calls they receive in
 * vectors or counters that the tests then compare. Parents, views and lists take raw pointers to
 * objects the tests own, so most tests detach those objects before their scope ends. Table-driven
 * cases carry the expected numbers beside their inputs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "PopupTestSupport.h"
#include "SampleGameTest.h"
#include "StageTaps.h"
#include "TestPopupManager.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataTable.h"
#include "data/RewardEntry.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "home/ProfileRecords.h"
#include "screens/cards/CardListUtilities.h"
#include "screens/home/GroupMemberListView.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipWidget.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "../data/CsvTestSupport.h"

namespace ql {
namespace {

constexpr char kTestClipFile[] = "builtin/card_utilities_test.qc";

// The exports the tests build on: buttons with a label field, a strip 100 wide, a member row, and boxes of
// the heights a section stack places.
std::shared_ptr<ClipFile> utilitiesClipFile() {
    // The file is built once, on the first call, and the static pointer keeps it for the rest of
    // the run. Later calls, from any test, get the same file and register nothing again.
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(10, {{-50, -20, 50, 20, 200, 200, 200, 255}});
        w.addTextField(11, String(), {-40, -10, 40, 10});
        w.addShape(12, {{0, 0, 100, 10, 90, 90, 90, 255}});
        w.addTextField(13, String(), {-60, -10, 60, 10});
        w.addShape(14, {{-5, -5, 5, 5, 255, 0, 0, 255}});
        // A timeline lists child ids with the names they are later found by, and an export gives a
        // timeline the name it is instantiated by. Timeline 20 is the button body that both
        // "ok_btn" and "button_3" reuse.
        w.addTimeline(20, {{10, "face"}, {11, "label"}});
        w.addTimeline(30, {{20, "ok_btn"}});
        w.addExport("labelled", 30);
        // The child's name carries the number 3, which is how makeNumberedButton(popup, 3) finds
        // it.
        w.addTimeline(31, {{20, "button_3"}});
        w.addExport("numbered", 31);
        w.addTimeline(32, {{12, "strip"}});
        w.addExport("strip_holder", 32);
        w.addTimeline(33, {{13, card_utils::kMemberNameField}, {14, card_utils::kOwnMarker}});
        w.addExport("member_row", 33);
        const int heights[] = {10, 20, 30, 40, 50};
        // Box ids start above the last fixed id, 33, and go up in twos: a shape and the timeline
        // that holds it. Height 10 takes 40 and 41, height 50 takes 48 and 49. A new fixed id must
        // stay clear of 40 to 49.
        uint16_t id = 40;
        for (int h : heights) {
            // Each box is centred on its own origin, so the y a layout gives it is the middle of
            // the box. A box of height 30 spans -15 to 15, and one placed at y 43 covers 28 to 58.
            const float half = static_cast<float>(h) * 0.5f;
            w.addShape(id, {{-10.0f, -half, 10.0f, half, 10, 10, 10, 255}});
            w.addTimeline(static_cast<uint16_t>(id + 1), {{id, "box"}});
            w.addExport(("box_" + std::to_string(h)).c_str(), static_cast<uint16_t>(id + 1));
            id = static_cast<uint16_t>(id + 2);
        }
        const std::vector<uint8_t> bytes = w.write();
        std::shared_ptr<ClipFile> made(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kTestClipFile)));
        // Registering under the name lets popup.loadClip find the file by kTestClipFile, without
        // any file on disk.
        registerBuiltInClipFile(String(kTestClipFile), made);
        return made;
    }();
    return file;
}

std::unique_ptr<MovieClip> utilitiesClip(const char* exportName) {
    return utilitiesClipFile()->instantiateExport(exportName);
}

// Keeps the buttons in the order they were pressed, so a test can check both how many presses
// arrived and which button sent them.
class UtilitiesListener final : public IButtonListener {
public:
    void onButtonPressed(Button& button) override { pressed.push_back(&button); }
    std::vector<Button*> pressed;
};

// Records the ids that reach onActionButton, which shows that a numbered button reports to the
// popup it was made on.
class UtilitiesNumberedPopup final : public Popup {
public:
    UtilitiesNumberedPopup() : Popup(18) {}
    void onActionButton(Button*, int id) override { ids.push_back(id); }
    std::vector<int> ids;
};

class CardListUtilitiesTest : public test::SampleGameStageTest {
protected:
    void SetUp() override {
        startSampleGame(29, "ui/main.qc",
                        {{"card.ok", "Fine"},
                         {"card.button.3", "Third"},
                         // Translations keyed by the suffixed text's stored texts: they must not be used.
                         {card_utils::kSuffixFormat, "<{text}>"},
                         {card_utils::kSuffixFirst, "A"},
                         {card_utils::kSuffixSecond, "B"},
                         {card_utils::kSuffixEndingOn, "+"},
                         {card_utils::kSuffixEndingOff, "-"}});
        // The result is dropped on purpose: the call is made for the registration, which a test
        // that loads the file by name depends on.
        utilitiesClipFile();
        listenOnStage();
    }
    // The object must already be on the stage, since the touch is aimed at its centre there.
    // Callers add its widget or popup to the root and position it first.
    void tap(DisplayObject& object) {
        frame();
        test::tapStageCentre(touches, object);
        frame();
    }
};

// A labelled button shows its localised label; a listened one reports its taps to the owner; a numbered
// one is shown, labelled from its number's key and reports its number as its id. A missing child gives
// no button.
TEST_F(CardListUtilitiesTest, ButtonsAreMadeOnNamedChildrenWithTheirLabelsAndListeners) {
    std::unique_ptr<ScalableWidget> made = ScalableWidget::wrapClip(utilitiesClip("labelled"));
    ScalableWidget& widget = *made;
    ASSERT_NE(widget.getClip(), nullptr);
    Button* labelled = makeLabelledButton(widget, "ok_btn", String("card.ok"));
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(std::string(labelled->caption().c_str()), "Fine");
    // A name without a child is an ordinary result here, so callers have to check the returned
    // pointer before using it.
    EXPECT_EQ(makeLabelledButton(widget, "missing_btn", String("card.ok")), nullptr);

    std::unique_ptr<ScalableWidget> madeListened = ScalableWidget::wrapClip(utilitiesClip("labelled"));
    ScalableWidget& listened = *madeListened;
    UtilitiesListener owner;
    Button* button = makeListenedButton(owner, listened, "ok_btn");
    ASSERT_NE(button, nullptr);
    stage->root().addChild(&listened);
    listened.setPosition(300.0f, 200.0f);
    tap(*button);
    ASSERT_EQ(owner.pressed.size(), 1u);
    EXPECT_EQ(owner.pressed[0], button);
    // The widget belongs to madeListened and not to the stage, so it is taken off the root before
    // the unique_ptr destroys it.
    stage->root().removeChild(&listened);

    UtilitiesNumberedPopup popup;
    ASSERT_TRUE(popup.loadClip(String(kTestClipFile), String("numbered")));
    // The child is hidden first so that the visibility check below proves makeNumberedButton shows
    // it. Without this line the check would pass even if the helper left visibility alone.
    popup.getClip()->setChildVisible("button_3", false);
    Button* numbered = makeNumberedButton(popup, 3);
    ASSERT_NE(numbered, nullptr);
    EXPECT_TRUE(numbered->isVisible());
    EXPECT_EQ(std::string(numbered->caption().c_str()), "Third");
    stage->root().addChild(&popup);
    popup.setPosition(500.0f, 300.0f);
    tap(*numbered);
    EXPECT_EQ(popup.ids, std::vector<int>{3});
    stage->root().removeChild(&popup);
    // The clip has no "button_4", so the helper returns null and reports exactly one error. The
    // popup is already off the stage by now, which shows that the lookup needs only its clip.
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(makeNumberedButton(popup, 4), nullptr); }), 1);
}

TEST_F(CardListUtilitiesTest, ASubWidgetShowsItsExportUnderTheParent) {
    Sprite parent;
    std::unique_ptr<ScalableWidget> widget = makeSubWidget(parent, String("account_screen"));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getParent(), &parent);
    EXPECT_NE(widget->getClip(), nullptr) << "an export of the shared clip file";
    // The returned unique_ptr owns the widget while the parent only refers to it. Detaching it
    // here means neither is destroyed while still linked to the other.
    parent.removeChild(widget.get());
}

// The child's x scale is its scale times the usable width over its width (100): the screen less the two
// insets over the scale, or with the safe-area flag the screen plus twice the larger inset less their sum.
TEST_F(CardListUtilitiesTest, AChildIsStretchedToTheUsableScreenWidth) {
    // At scale 2 the screen is 1024 / 2 = 512 wide. Without the flag the insets are divided too:
    // 512 - 80 / 2 = 472, so the strip's scale is 4.72. With the flag the insets are used
    // undivided: 512 + 2 * 50 - 80 = 532, which gives 5.32. In the last case the strip measures 50
    // at scale 0.5, and 0.5 * 1024 / 50 = 10.24 is what a strip starting at scale 1 would get as
    // well.
    const struct {
        float scale, left, right;
        bool safeArea;
        float childScale, expected;
    } cases[] = {
        {1.0f, 30.0f, 50.0f, false, 1.0f, (1024.0f - 80.0f) / 100.0f},
        {1.0f, 30.0f, 50.0f, true, 1.0f, (1024.0f + 100.0f - 80.0f) / 100.0f},
        {2.0f, 30.0f, 50.0f, false, 1.0f, (512.0f - 40.0f) / 100.0f},
        {2.0f, 30.0f, 50.0f, true, 1.0f, (512.0f + 100.0f - 80.0f) / 100.0f},
        {1.0f, 0.0f, 0.0f, false, 0.5f, 0.5f * 1024.0f / 50.0f}, // measured at its scale: 50 wide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.safeArea << " " << c.childScale);
        stage->setScale(c.scale);
        stage->setInsets(c.left, 0.0f, c.right, 0.0f);
        // A fresh holder for each case keeps the stretch of one case from becoming the starting
        // scale of the next.
        std::unique_ptr<MovieClip> holder = utilitiesClip("strip_holder");
        DisplayObject* strip = holder->getChildByName("strip");
        ASSERT_NE(strip, nullptr);
        strip->setScaleX(c.childScale);
        stretchChildToScreenWidth(*holder, "strip", c.safeArea);
        EXPECT_NEAR(strip->getScaleX(), c.expected, 1e-4f);
        stretchChildToScreenWidth(*holder, "missing", c.safeArea); // nothing happens
    }
    // The stage's scale and insets go back to neutral, so nothing that runs on the stage
    // afterwards is measured with the last case's values.
    stage->setScale(1.0f);
    stage->setInsets(0.0f, 0.0f, 0.0f, 0.0f);
}

// findItemById asks of an item only an id() that compares with a LongId, so this type has nothing
// else.
struct UtilitiesIdItem {
    LongId value;
    const LongId& id() const { return value; }
};

TEST_F(CardListUtilitiesTest, ChildrenAndItemsAreFoundInListOrder) {
    std::unique_ptr<MovieClip> first = utilitiesClip("labelled");
    std::unique_ptr<MovieClip> second = utilitiesClip("member_row");
    std::unique_ptr<MovieClip> third = utilitiesClip("labelled");
    // The null at the front checks that empty slots are skipped instead of ending the search.
    // "ok_btn" is in both the first and the third clip, so the order of the list decides which
    // child is returned.
    MovieClip* clips[] = {nullptr, first.get(), second.get(), third.get()};
    EXPECT_EQ(findChildInClips(clips, "ok_btn"), first->getChildByName("ok_btn")) << "the first clip that has it";
    EXPECT_EQ(findChildInClips(clips, card_utils::kOwnMarker), second->getChildByName(card_utils::kOwnMarker));
    EXPECT_EQ(findChildInClips(clips, "missing"), nullptr);
    EXPECT_EQ(findChildInClips({}, "ok_btn"), nullptr);

    UtilitiesIdItem a{LongId(1, 5)};
    UtilitiesIdItem b{LongId(2, 7)};
    UtilitiesIdItem c{LongId(2, 7)};
    // b and c share the id (2, 7), and the result is compared by address, so the test fails if the
    // later duplicate wins.
    const std::vector<UtilitiesIdItem*> items = {nullptr, &a, &b, &c};
    EXPECT_EQ(findItemById(items, LongId(2, 7)), &b);
    EXPECT_EQ(findItemById(items, LongId(1, 5)), &a);
    EXPECT_EQ(findItemById(items, LongId(9, 9)), nullptr);
}

// Writes its name into a vector it does not own. The pointer goes to the owner's calls, so the
// items' closes and the owner's finish land in one sequence and their relative order can be
// checked.
struct UtilitiesClosingItem {
    std::vector<std::string>* calls;
    std::string name;
    void close() { calls->push_back(name); }
};
// Has the two members closeAllItems uses: items() for the list and finishClosing() for the last
// step.
struct UtilitiesClosingOwner {
    std::vector<UtilitiesClosingItem*> list;
    std::vector<std::string> calls;
    const std::vector<UtilitiesClosingItem*>& items() const { return list; }
    void finishClosing() { calls.push_back("finish"); }
};

// The list empties its view's content and adds its items again in their order; the owner's items close
// in order before it finishes.
TEST_F(CardListUtilitiesTest, AListReaddsItsItemsAndAnOwnerClosesEveryItemThenFinishes) {
    ListLayout list(std::make_unique<ScrollView>(200.0f, 300.0f), ListLayout::kVertical);
    Sprite a;
    Sprite b;
    Sprite stray;
    list.addItem(&a);
    list.addItem(&b);
    // Puts the content out of step with the list: stray is a child that was never added as an
    // item, and b is added again behind it. readdItems has to drop stray and restore a, then b.
    list.view().addContent(&stray);
    list.view().addContent(&b);
    list.readdItems();
    Sprite& content = list.view().content();
    ASSERT_EQ(content.getNumChildren(), 2);
    EXPECT_EQ(content.getChildAt(0), &a);
    EXPECT_EQ(content.getChildAt(1), &b);
    // The sprites are declared after the list and so are destroyed before it. Emptying the list
    // first keeps it from holding pointers to sprites that are gone.
    list.removeAll();

    UtilitiesClosingOwner owner;
    UtilitiesClosingItem first{&owner.calls, "first"};
    UtilitiesClosingItem second{&owner.calls, "second"};
    // The null entry must be skipped: the expected calls hold only the two named items and the
    // finish.
    owner.list = {&first, nullptr, &second};
    closeAllItems(owner);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"first", "second", "finish"}));
}

// A section whose readiness is fixed by the test and whose object is one of the box clips. It
// keeps each update's time step, so the test can see that pending sections are updated as well as
// ready ones.
class UtilitiesBoxSection final : public StackedSection {
public:
    UtilitiesBoxSection(const char* exportName, bool ready) : clip(utilitiesClip(exportName)), ready(ready) {}
    bool isReady() const override { return ready; }
    void update(float dt) override { updates.push_back(dt); }
    DisplayObject& object() override { return *clip; }
    std::unique_ptr<MovieClip> clip;
    bool ready;
    std::vector<float> updates;
};

// From y = 8 the header and the ready sections stack, each centred at half the emptied content's width
// and at half its height below the last; a pending section waits below the footer; a ready section after
// it writes a line. The content's rectangle reaches the margin past the last section. The width is the
// page's fixed content rectangle (not the view's 200 wide clip), so the next layout centres on the
// rectangle the last one left.
TEST_F(CardListUtilitiesTest, SectionsStackBelowTheHeaderWithPendingOnesAfterTheFooter) {
    // The second case traced: the header covers 8 to 28, so its centre is 18. Section 30 covers 28
    // to 58 (43), and section 50, the next ready one, 58 to 108 (83). The footer covers 108 to 118
    // (113), and the pending section 40 comes below it at 118 to 158 (138). The bottom is 158 + 12
    // = 170. One line is written because section 50 is ready after a pending one; in the last case
    // both ready sections follow a pending one, so there are two.
    struct Case {
        bool readies[3];
        float contentWidth;
        float ys[3];
        float footerY; // -1: not placed
        size_t lines;
        float bottom;
    };
    // header 20, sections 30, 40, 50 (all 20 wide), footer 10; margin 12.
    const Case cases[] = {
        {{true, true, true}, 160.0f, {43.0f, 78.0f, 123.0f}, -1.0f, 0u, 148.0f + 12.0f},
        {{true, false, true}, 320.0f, {43.0f, 138.0f, 83.0f}, 113.0f, 1u, 158.0f + 12.0f},
        {{false, false, true}, 90.0f, {103.0f, 138.0f, 53.0f}, 83.0f, 1u, 158.0f + 12.0f},
        {{false, true, true}, 200.0f, {143.0f, 48.0f, 93.0f}, 123.0f, 2u, 158.0f + 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.readies[0] << c.readies[1] << c.readies[2] << " " << c.contentWidth);
        ScrollView view(200.0f, 300.0f);
        std::unique_ptr<MovieClip> header = utilitiesClip("box_20");
        std::unique_ptr<MovieClip> footer = utilitiesClip("box_10");
        UtilitiesBoxSection s30("box_30", c.readies[0]);
        UtilitiesBoxSection s40("box_40", c.readies[1]);
        UtilitiesBoxSection s50("box_50", c.readies[2]);
        // An unrelated child put into the content beforehand; losing its parent shows that the
        // layout clears whatever was there.
        Sprite old;
        view.addContent(&old);
        const QuadRect fixed{0.0f, 0.0f, c.contentWidth, 400.0f};
        view.setContentRect(&fixed);
        // The stack holds only pointers, so the view, clips and sections have to outlive every
        // stackSections call that uses it.
        SectionStack stack{&view, header.get(), footer.get(), {&s30, &s40, &s50}, 12.0f};
        test::LoggedLines log;
        stackSections(stack, 0.25f);
        EXPECT_EQ(log.holding(card_utils::kLateSectionLine), c.lines);
        EXPECT_EQ(old.getParent(), nullptr) << "the content was emptied";
        const float x = c.contentWidth * 0.5f;
        EXPECT_FLOAT_EQ(header->getX(), x);
        EXPECT_FLOAT_EQ(header->getY(), 18.0f);
        UtilitiesBoxSection* sections[] = {&s30, &s40, &s50};
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(sections[i]->clip->getY(), c.ys[i]) << i;
            EXPECT_FLOAT_EQ(sections[i]->clip->getX(), x) << i;
            EXPECT_EQ(sections[i]->updates, std::vector<float>{0.25f}) << i;
        }
        // The footer is placed only when at least one section is pending. When all three are ready
        // it stays without a parent, which the table writes as a footerY of -1.
        EXPECT_EQ(footer->getParent() != nullptr, c.footerY >= 0.0f);
        if (c.footerY >= 0.0f) {
            EXPECT_FLOAT_EQ(footer->getY(), c.footerY);
        }
        EXPECT_FLOAT_EQ(view.getContentRect().bottom, c.bottom);
        // The layout left a rectangle 20 wide (the boxes): the next one centres at 10.
        stackSections(stack, 0.5f);
        EXPECT_FLOAT_EQ(header->getX(), 10.0f);
        EXPECT_FLOAT_EQ(s50.clip->getX(), 10.0f);
        // The clips and sections are declared after the view and are destroyed before it, so the
        // content is cleared while they still exist.
        view.clearContent();
    }
}

// a = p + p((1 - p)(p - (1 - p))), q = p^2 with p clamped: each item's own easing takes a; at 0 every item
// stands at its start, at 1 at its end. An item without an easing only moves.
TEST_F(CardListUtilitiesTest, ItemsEaseFromTheirStartToTheirEndHeight) {
    // For p = 0.25, a is 0.25 + 0.25 * (0.75 * -0.5) = 0.15625 and q is 0.0625, so the first item
    // stands at 0.9375 * 10 + 0.0625 * 110 = 16.25. The easing value and the height follow
    // different curves and are checked separately. The inputs -0.5 and 3 must act as 0 and 1.
    const struct {
        float p, a, q;
    } cases[] = {
        {-0.5f, 0.0f, 0.0f},   {0.0f, 0.0f, 0.0f}, {0.25f, 0.25f + 0.25f * (0.75f * -0.5f), 0.0625f},
        {0.5f, 0.5f, 0.25f},   {1.0f, 1.0f, 1.0f}, {3.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        Sprite first;
        Sprite second;
        std::vector<float> firstEased;
        std::vector<float> secondEased;
        EasedItem items[] = {{&first, 10.0f, 110.0f, [&](float a) { firstEased.push_back(a); }},
                             {&second, -40.0f, 0.0f, [&](float a) { secondEased.push_back(a); }},
                             {nullptr, 0.0f, 5.0f, nullptr}};
        easeItems(items, c.p);
        EXPECT_FLOAT_EQ(first.getY(), (1.0f - c.q) * 10.0f + c.q * 110.0f);
        EXPECT_FLOAT_EQ(second.getY(), (1.0f - c.q) * -40.0f);
        // One easeItems call runs each easing exactly once, at the ends of the range too.
        ASSERT_EQ(firstEased.size(), 1u);
        ASSERT_EQ(secondEased.size(), 1u);
        EXPECT_FLOAT_EQ(firstEased[0], c.a);
        EXPECT_FLOAT_EQ(secondEased[0], c.a);
    }
}

TEST_F(CardListUtilitiesTest, ATimedBundleHoldsTheEntryForAnHourInTheFlagsDisplayMode) {
    for (bool flag : {false, true}) {
        // The entry is moved into the bundle, which owns it from then on, so it is read back
        // through getFirstEntry().
        std::unique_ptr<RewardBundle> bundle = makeTimedBundle(std::make_unique<RewardEntry>(4, 1, nullptr, 0), flag);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->price(), 0);
        EXPECT_EQ(bundle->state(), 2);
        EXPECT_EQ(bundle->timeLimit(), 3600);
        EXPECT_EQ(bundle->bundleKind(), flag ? 2 : 1);
        ASSERT_EQ(bundle->rewards.count(), 1);
        EXPECT_EQ(bundle->getFirstEntry()->type, 4);
    }
}

// Sample offers walk the item rows from the last: each offered row's price and end time follow from its
// index (10 and 3600 a row), every second offered row also gives a pair with the one before it, and the
// walk stops after the rows asked for.
TEST_F(CardListUtilitiesTest, SampleOffersAreBuiltFromTheItemRowsFromTheLast) {
    const DataTable* items = DataTables::getTable(29);
    ASSERT_NE(items, nullptr);
    std::vector<std::unique_ptr<RewardBundle>> all;
    // 1000 is an upper limit on the rows offered, not a number the table has to reach. The checks
    // below work from whatever count comes back.
    makeSampleOffers(all, 1000);
    std::vector<const RewardBundle*> singles;
    std::vector<const RewardBundle*> pairs;
    // Singles and pairs arrive mixed in one vector and are told apart by offerId alone. Anything
    // that is not a single lands in pairs, and the later loop checks that it carries the paired
    // flag.
    for (const auto& offer : all) {
        EXPECT_EQ(offer->offerType(), 0);
        EXPECT_GE(offer->state(), 1);
        (offer->offerId() == card_utils::kSingleOfferFlag ? singles : pairs).push_back(offer.get());
    }
    ASSERT_GE(singles.size(), 3u) << "the sample items give offers";
    EXPECT_EQ(pairs.size(), singles.size() / 2);
    // Starts one past the last row, so the first single passes the comparison wherever its row
    // lies. Each following index must then be strictly smaller, which also rules out offering a
    // row twice.
    int lastIndex = items->rowCount();
    for (const RewardBundle* single : singles) {
        ASSERT_EQ(single->rewards.count(), 1);
        const RewardEntry* entry = single->getFirstEntry();
        EXPECT_EQ(entry->type, card_utils::kItemEntryType);
        int index = -1;
        // The index is found by comparing row addresses, so entries must point at the table's own
        // rows and not at copies. Row 7, for example, would have to give a price of 70 and a time
        // limit of 25200.
        for (int i = 0; i < items->rowCount(); ++i) {
            if (items->rowAt(i) == entry->row) {
                index = i;
            }
        }
        ASSERT_GE(index, 0);
        EXPECT_LT(index, lastIndex) << "from the last row to the first";
        lastIndex = index;
        EXPECT_EQ(single->price(), index * 10);
        EXPECT_EQ(single->timeLimit(), index * 3600);
    }
    // Pair i joins singles 2i + 1 and 2i: pair 0 holds the second single's row, then the first's,
    // at the second's price. With an odd number of singles the last one has no pair.
    for (size_t i = 0; i < pairs.size(); ++i) {
        ASSERT_EQ(pairs[i]->rewards.count(), 2);
        EXPECT_EQ(pairs[i]->offerId(), card_utils::kPairedOfferFlag);
        EXPECT_EQ(pairs[i]->rewards.at(0)->row, singles[2 * i + 1]->getFirstEntry()->row) << "this row";
        EXPECT_EQ(pairs[i]->rewards.at(1)->row, singles[2 * i]->getFirstEntry()->row) << "and the one before";
        EXPECT_EQ(pairs[i]->price(), singles[2 * i + 1]->price());
    }
    // The count limits rows, not offers. Two rows give two singles and one pair, so 3 offers; a
    // third row adds only its single, so 4. The return value must match what was added to the
    // vector.
    const struct {
        int count;
        size_t offers;
    } limits[] = {{0, 0u}, {1, 1u}, {2, 3u}, {3, 4u}};
    for (const auto& c : limits) {
        std::vector<std::unique_ptr<RewardBundle>> some;
        EXPECT_EQ(makeSampleOffers(some, c.count), static_cast<int>(c.offers)) << c.count;
        EXPECT_EQ(some.size(), c.offers) << c.count;
    }
    // Only 1 and 2 select the larger counts; every other setting tried, negative included, falls
    // back to 2 rows.
    const struct {
        int setting, rows;
    } settings[] = {{1, 30}, {2, 50}, {0, 2}, {3, 2}, {-1, 2}};
    for (const auto& c : settings) {
        EXPECT_EQ(sampleOfferCountFor(c.setting), c.rows) << c.setting;
    }
}

TEST_F(CardListUtilitiesTest, LinkTextsSplitIntoKindMainAndRest) {
    // The text is cut at the first bar, so "go:shop|a|b" keeps "a|b" as its rest and "go|x:page"
    // has the main part "go". Of these texts, only "go:request" needs a rest: without one, or with
    // an empty one after the bar, its kind is -1 and a line is logged. An unknown main part also
    // gives -1, but silently, and an empty text gives 0.
    const struct {
        const char* text;
        int kind;
        const char* main;
        const char* rest;
        size_t lines;
    } cases[] = {
        {"", 0, "", "", 0u},
        {"plain", -1, "plain", "", 0u},
        {"go:request|42", 1, "go:request", "42", 0u},
        {"go:request", -1, "go:request", "", 1u},
        {"go:request|", -1, "go:request", "", 1u},
        {"go:page|x", 2, "go:page", "x", 0u},
        {"go:profile", 2, "go:profile", "", 0u},
        {"go:shop|a|b", 2, "go:shop", "a|b", 0u},
        {"go:news", 2, "go:news", "", 0u},
        {"go:other|x", -1, "go:other", "x", 0u},
        {"go|x:page", -1, "go", "x:page", 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LinkText link;
        // Values left over from an earlier parse. They must be overwritten in every case, the
        // empty text included, so a LinkText can be reused.
        link.kind = 7;
        link.rest = String("old");
        test::LoggedLines log;
        parseLinkText(link, String(c.text));
        EXPECT_EQ(std::string(link.text.c_str()), c.text);
        EXPECT_EQ(link.kind, c.kind);
        EXPECT_EQ(std::string(link.main.c_str()), c.main);
        EXPECT_EQ(std::string(link.rest.c_str()), c.rest);
        EXPECT_EQ(log.holding(card_utils::kLinkMissingRestLine), c.lines);
    }
}

TEST_F(CardListUtilitiesTest, TextsArePairedSuffixedAndReadFromArrayColumns) {
    // The stored texts stand as they are, whatever the translations hold.
    EXPECT_EQ(std::string(buildSuffixedText(String("x"), true).c_str()), "[x] - +");
    EXPECT_EQ(std::string(buildSuffixedText(String("x"), false).c_str()), "[x] - -");
    EXPECT_EQ(std::string(buildSuffixedText(String(), true).c_str()), "[] - +");
    StringPair pair;
    // The old first text checks that initNamedPair replaces both halves, not just the second.
    pair.first = String("old");
    initNamedPair(pair, String("value"));
    EXPECT_EQ(std::string(pair.first.c_str()), card_utils::kPairName);
    EXPECT_EQ(std::string(pair.second.c_str()), "value");

    // The first two lines give the column names and types. A line with an empty key continues the
    // row above it, so "r" holds the array a, b, c and "s" holds the single value solo.
    auto root = test::parseCsv("k,t\nString,String\nr,a\n,b\n,c\ns,solo\n");
    const CsvRow& row = *root->getTable()->getRow(0);
    const CsvRow& single = *root->getTable()->getRow(1);
    // An index outside the array reads its first element. For "r", 3 is the first index past the
    // end and gives "a", as -1 and 99 do.
    const struct {
        const CsvRow* row;
        int index;
        const char* text;
    } cases[] = {{&row, 0, "a"}, {&row, 2, "c"}, {&row, -1, "a"}, {&row, 3, "a"}, {&row, 99, "a"},
                 {&single, 0, "solo"}, {&single, 1, "solo"}, {&single, -1, "solo"}};
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(getRowArrayString(*c.row, 1, c.index).c_str()), c.text) << c.index;
    }
}

TEST_F(CardListUtilitiesTest, AMemberRowShowsTheNameAndMarksOnlyTheOwnPlayer) {
    const LongId own(1, 100);
    // The id (1, 101) shares its first part with the own player's, so matching one part must not
    // set the marker. The default id is not marked either.
    const struct {
        LongId first;
        bool marked;
    } cases[] = {{LongId(1, 100), true}, {LongId(1, 101), false}, {LongId(), false}};
    for (const auto& c : cases) {
        std::unique_ptr<MovieClip> row = utilitiesClip("member_row");
        const MemberRecord member{String("Ada"), c.first, LongId(3, 9)};
        // The helper returns the record's second id, which is a different value from the one
        // compared with the own player.
        EXPECT_EQ(fillMemberRow(*row, member, own), LongId(3, 9));
        EXPECT_EQ(std::string(row->findTextField(card_utils::kMemberNameField)->getText().c_str()), "Ada");
        EXPECT_EQ(row->getChildByName(card_utils::kOwnMarker)->isVisible(), c.marked);
    }
}

// The group member list's main button opens the owner's menu beside it (the upper frame) and the owner
// keeps it as the row; without the row's menu flag nothing opens.
TEST_F(CardListUtilitiesTest, TheOwnersMenuOpensAtTheRow) {
    Sprite parent;
    parent.setInteractive(true);
    stage->root().addChild(&parent);
    HomePanelSet menu(nullptr, &parent);
    menu.addPanel(8000);
    std::unique_ptr<ScalableWidget> row = ScalableWidget::wrapClip(utilitiesClip("labelled"));
    parent.addChild(row.get());
    row->setPosition(300.0f, 300.0f);
    Button* rowButton = row->createButton("ok_btn", true);
    ASSERT_NE(rowButton, nullptr);

    DisplayObject* remembered = nullptr;
    // A refused open also leaves the remembered row untouched, so the owner does not keep a row
    // for a menu that never appeared.
    EXPECT_FALSE(openOwnerMenuAtRow(menu, *rowButton, false, &remembered));
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(remembered, nullptr);

    // The opener works on this menu and writes through the address of remembered, so both have to
    // outlive the list. They are declared before it for that reason.
    GroupMemberListView list(rowButton, groupMemberMenuOpener(menu, &remembered));
    const GroupMemberStatus group;
    list.setEntries({GroupMemberListEntry{&group, 1, 2}});
    tap(*rowButton);
    EXPECT_TRUE(menu.isOpen());
    ASSERT_NE(menu.frame(HomePanelSet::kUpperFrame), nullptr);
    EXPECT_TRUE(menu.frame(HomePanelSet::kUpperFrame)->isVisible());
    EXPECT_EQ(remembered, rowButton);
    // The menu is closed while its row and parent are still in place, and only then are those two
    // detached, from the inside out.
    menu.closeNow();
    parent.removeChild(row.get());
    stage->root().removeChild(&parent);
}

// refreshOpenPopup27 needs only runPendingListStep() from its owner, so a counter is enough here.
struct UtilitiesPendingStepOwner {
    int steps = 0;
    void runPendingListStep() { ++steps; }
};

// The open kind-27 popup is refreshed before the owner's pending list step runs (the step runs without
// one too); a captured popup's closer closes it while it is open.
TEST_F(CardListUtilitiesTest, TheOpenKind27PopupIsRefreshedAndACapturedPopupCloses) {
    PopupManager* popups = test::testPopupManager();
    ASSERT_NE(popups, nullptr);
    UtilitiesPendingStepOwner owner;
    refreshOpenPopup27(owner);
    EXPECT_EQ(owner.steps, 1);
    int refreshes = 0;
    auto made = std::make_unique<test::RefreshCountingPopup>(&refreshes);
    // Ownership moves to the manager in showPopup, so this raw pointer is good only while the
    // popup is open. It is last used to make the closer.
    test::RefreshCountingPopup* popup = made.get();
    ASSERT_TRUE(popups->showPopup(std::move(made)));
    refreshOpenPopup27(owner);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(owner.steps, 2);
    const std::function<void()> close = popupCloser(*popup);
    close();
    // Closing may take several updates. The loop allows up to 40 steps of 0.1, about 4 seconds of
    // popup time, and its limit makes a popup that never leaves fail the check below instead of
    // hanging the run.
    for (int i = 0; i < 40 && popups->findPopupByType(PopupManager::kCharacterPopupKind) != nullptr; ++i) {
        popups->update(0.1f);
    }
    EXPECT_EQ(popups->findPopupByType(PopupManager::kCharacterPopupKind), nullptr);
    close(); // gone: nothing to close
}

TEST_F(CardListUtilitiesTest, AStoppedWorkerWakesItsWaitersAndSmallChecksHold) {
    StoppableWorker worker;
    std::mutex mutex;
    int woken = 0;
    auto wait = [&](std::condition_variable& variable) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is tested before the first wait, so a thread that starts after the stop
        // returns at once. The count is raised with the lock held, so a plain int is enough for
        // both threads.
        variable.wait(lock, [&] { return worker.stop.load(); });
        ++woken;
    };
    std::thread first([&] { wait(worker.work); });
    std::thread second([&] { wait(worker.done); });
    {
        // Under the waiters' lock, so that no waiter is between its check and its wait.
        std::lock_guard<std::mutex> lock(mutex);
        stopWorker(worker);
    }
    // The joins return only if both waiters got through. A waiter already blocked needs its own
    // variable notified, so a stop that signalled just one of the two could hang here.
    first.join();
    second.join();
    EXPECT_EQ(woken, 2);
    EXPECT_TRUE(worker.stop.load());

    EXPECT_EQ(minutesToSeconds(0), 0);
    EXPECT_EQ(minutesToSeconds(3), 180);
    // Both conditions must hold: the value is exactly 1 and the state is 0, 2 or 3. State 1 lies
    // between accepted states but is refused, so a range test on the state would be wrong.
    const struct {
        int32_t state, value;
        bool open;
    } cases[] = {{0, 1, true}, {2, 1, true}, {3, 1, true}, {1, 1, false}, {4, 1, false}, {0, 0, false}, {2, 2, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isOpenStateWithOne(c.state, c.value), c.open) << c.state << "/" << c.value;
    }
}

} // namespace
} // namespace ql
