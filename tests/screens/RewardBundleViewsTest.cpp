#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MemoryTexts.h"
#include "TestSupport.h"
#include "screens/rewards/RewardViews.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/DrawContext.h"
#include "data/RewardEntry.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table69Data.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace rp = reward_popup;

constexpr const char kTestClipFile[] = "test/reward_popup.qc";

std::vector<ClipFileFrame> labelled(std::initializer_list<const char*> labels, int16_t children) {
    std::vector<ClipFileFrame> frames;
    for (const char* label : labels) {
        ClipFileFrame frame;
        frame.label = String(label);
        for (int16_t n = 0; n < children; ++n) {
            frame.placements.push_back({n});
        }
        frames.push_back(frame);
    }
    return frames;
}

// Two popup clips: "with_featured" (a featured part holding the featured place and slots 0 to 3 at
// x = 100 n) and "list" (the slots in the root). Both have the frame with its two grade clips, the title,
// the badge, the two counter fields and the two slot clips slot_left and slot_right; three root frames.
void registerTestPopupClips() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 64, 64, 40, 50, 74, 255}});
    w.addShape(2, {{0, 0, 24, 24, 224, 176, 64, 255}});
    w.addTextField(10, String());
    w.addTextField(11, String());
    w.addTextField(12, String());
    w.addTextField(13, String(), {-10, 0, 90, 40}); // slot 3 of the list clip: a text field
    std::vector<uint16_t> slotMatrix;
    for (int n = 0; n < 4; ++n) {
        Matrix2x3 m;
        m.tx = 100.0f * static_cast<float>(n);
        m.a = n == 2 ? 0.5f : 1.0f;
        m.d = m.a;
        slotMatrix.push_back(w.addMatrix(m));
    }
    w.addTimelineFrames(20, {{1, String()}}, labelled({"off", "on"}, 1));
    w.addTimelineFrames(21, {{1, String()}, {20, String("shine")}}, labelled({"item", "character", "other"}, 2));
    std::vector<ClipFileChild> slots;
    for (int n = 0; n < 4; ++n) {
        slots.push_back({1, String::format("reward_slot_%d", n)});
    }
    const auto slotFrames = [&](std::initializer_list<const char*> labels, int16_t before) {
        std::vector<ClipFileFrame> frames = labelled(labels, before);
        for (ClipFileFrame& frame : frames) {
            for (int16_t n = 0; n < 4; ++n) {
                frame.placements.push_back({static_cast<int16_t>(before + n), slotMatrix[static_cast<size_t>(n)]});
            }
        }
        return frames;
    };
    std::vector<ClipFileChild> featured = {{21, String("featured_item")}};
    featured.insert(featured.end(), slots.begin(), slots.end());
    w.addTimelineFrames(22, featured, slotFrames({"featured_1", "featured_2", "single", "list_2", "list_3"}, 1));
    w.addTimelineFrames(23, {{1, String()}},
                        labelled({"grade_default", "grade_2", "grade_3", "grade_4", "grade_5", "kind_3", "type_4",
                                  "type_0", "gold"},
                                 1));
    w.addTimeline(24, {{23, String("grade")}, {23, String("grade_back")}});
    w.addTimeline(25, {{1, String()}});
    const std::vector<ClipFileChild> common = {{24, String("frame")},  {25, String("slot_left")},
                                               {25, String("slot_right")}, {10, String("title")},
                                               {2, String("badge")},   {11, String("counter")},
                                               {12, String("counter_more")}};
    std::vector<ClipFileChild> withFeatured = {{22, String("featured")}};
    withFeatured.insert(withFeatured.end(), common.begin(), common.end());
    w.addTimeline(26, withFeatured, 3);
    std::vector<ClipFileChild> list = common;
    list.insert(list.end(), slots.begin(), slots.end());
    list.back().id = 13;
    w.addTimelineFrames(27, list, slotFrames({"a", "b", "c"}, static_cast<int16_t>(common.size())));
    w.addExport(String("with_featured"), 26);
    w.addExport(String("list"), 27);
    const std::vector<uint8_t> bytes = w.write();
    registerBuiltInClipFile(String(kTestClipFile),
                            std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kTestClipFile))));
}

std::unique_ptr<MovieClip> popupClip(const char* exportName) {
    return instantiatePanelPart(String(kTestClipFile), String(exportName));
}

std::string text(const String& s) { return s.c_str(); }

std::string labelOf(const MovieClip* clip) {
    if (clip == nullptr) {
        return "(none)";
    }
    const String& label = clip->getFrameLabel(clip->getCurrentFrame());
    return !label.isEmpty() ? text(label) : std::to_string(clip->getCurrentFrame());
}

// The name of the root's named clip that holds the view; "-" for none.
std::string holderName(const RewardSlotView& view, const MovieClip& root) {
    for (const char* name : {"featured_item", "slot_left", "slot_right"}) {
        if (view.getParent() != nullptr && view.getParent() == root.findDescendantByName(String(name))) {
            return name;
        }
    }
    return "-";
}

// Where a view stands: the name of its holder, "slot N" at slot N's place in the target, "-" nowhere.
std::string placeOf(const RewardSlotView& view, const MovieClip& target, const MovieClip& root) {
    if (view.getParent() != &target) {
        return holderName(view, root);
    }
    return "slot " + std::to_string(static_cast<int>(view.getX() / 100.0f));
}

void addEntries(RewardBundle& bundle, const std::vector<int32_t>& types) {
    for (int32_t type : types) {
        bundle.rewards.add(new RewardEntry(type, type == 2 ? 3 : 1, nullptr, 0));
    }
}

class RewardBundleViewsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        registerTestPopupClips();
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override {
        if (DataTables::getTable(69) == nullptr) {
            ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
        }
    }
};

// Modes 0 and 1 list the entries (featured types first), give each its layout and place it: mode 0 from slot
// 0, mode 1 from slot 1, a featured first entry in the featured place with layout 28; the target clip shows
// the heading. A negative mode is 1 over a clip with the featured part, else 0.
TEST_F(RewardBundleViewsTest, ListedEntriesGoInTheirSlotsUnderTheirHeading) {
    struct Case {
        const char* clip;
        int32_t mode;
        std::vector<int32_t> types;
        std::vector<int32_t> layouts;
        std::vector<std::string> places;
        const char* heading; // the target clip's frame label
        const char* featuredLabel; // the featured place's frame label, and its shine's
        const char* shine;
    };
    const Case cases[] = {
        {"list", 0, {1, 8, 9}, {16, 17, 17}, {"slot 0", "slot 1", "slot 2"}, "a", "(none)", "(none)"},
        {"list", -1, {1, 8}, {16, 16}, {"slot 0", "slot 1"}, "a", "(none)", "(none)"},
        {"with_featured", 1, {8, 2}, {28, 29}, {"featured_item", "slot 1"}, "featured_1", "character", "on"},
        {"with_featured", -1, {24, 1, 8}, {28, 29, 29}, {"featured_item", "slot 1", "slot 2"}, "featured_2", "item",
         "on"},
        {"with_featured", 1, {8, 9}, {29, 29}, {"slot 1", "slot 2"}, "list_2", "item", "off"},
        {"with_featured", 1, {8}, {29}, {"slot 1"}, "single", "item", "off"},
    };
    for (const Case& c : cases) {
        RewardBundle bundle;
        addEntries(bundle, c.types);
        std::unique_ptr<MovieClip> root = popupClip(c.clip);
        ASSERT_NE(root, nullptr);
        MovieClip* featured = root->findMovieClip(rp::kFeaturedChild);
        MovieClip* target = featured != nullptr ? featured : root.get();
        std::vector<std::unique_ptr<RewardSlotView>> views;
        DisplayObject* result = buildRewardBundleViews(views, bundle, root.get(), String("Prize"), false, false, c.mode);
        EXPECT_EQ(result, target) << c.clip << " " << c.mode;
        std::vector<int32_t> layouts;
        std::vector<std::string> places;
        for (const auto& view : views) {
            layouts.push_back(view->mode());
            places.push_back(placeOf(*view, *target, *root));
        }
        EXPECT_EQ(layouts, c.layouts) << c.clip << " " << c.mode << " " << c.types.size();
        EXPECT_EQ(places, c.places) << c.clip << " " << c.mode << " " << c.types.size();
        if (featured != nullptr) {
            EXPECT_EQ(labelOf(featured), c.heading);
            MovieClip* place = featured->findMovieClip(rp::kFeaturedItem);
            if (std::string(c.featuredLabel) != "item" || c.layouts.front() == 28) {
                EXPECT_EQ(labelOf(place), c.featuredLabel);
            }
            if (c.layouts.front() == 28) {
                EXPECT_EQ(views.front()->clip(), place) << "the header's view fills the featured place";
            }
            EXPECT_EQ(labelOf(place->findMovieClip(rp::kFeaturedInner)), c.shine);
        }
        for (int n = 0; n < rp::kHiddenSlots; ++n) {
            EXPECT_FALSE(target->getChildByName(String::format("reward_slot_%d", n).c_str())->isVisible()) << n;
        }
        EXPECT_EQ(text(root->findTextField(rp::kTitleField)->getText()), "Prize");
    }
    // A view takes the slot's scale (slot 2 is drawn at half size); in a text-field slot (slot 3 at x = 300,
    // box -10..90 by 0..40) it stands at the centre of the field's box.
    RewardBundle four;
    addEntries(four, {1, 8, 9, 10});
    std::unique_ptr<MovieClip> root = popupClip("list");
    std::vector<std::unique_ptr<RewardSlotView>> views;
    buildRewardBundleViews(views, four, root.get(), String(), false, false, 0);
    ASSERT_EQ(views.size(), 4u);
    EXPECT_FLOAT_EQ(views[2]->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(views[0]->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(views[3]->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(views[3]->getX(), 340.0f);
    EXPECT_FLOAT_EQ(views[3]->getY(), 20.0f);
    EXPECT_EQ(views[3]->getParent(), root.get());
}

// The grade clips show the bundle's frame: its frame label when the clip has it, the featured entry's
// value when the bundle asks for it, else the grade (mode 1; the second clip follows the same rule only
// with the option row, and takes no touches); a kind-3 bundle's label, a single entry's type label, else
// frame 0 (modes 0 and 2). Outside mode 1 (whose heading it shows) the result stops at its last frame when asked.
TEST_F(RewardBundleViewsTest, TheGradeClipsShowTheBundlesFrame) {
    struct Case {
        int32_t mode, kind;
        std::vector<int32_t> types;
        const char* frameLabel; // the bundle's frame-label text, or null
        const char* secondText;
        bool option; // the bundle has the option row reward_options (its switch on)
        bool lastFrame;
        const char* grade;
        const char* gradeBack;
        int resultFrame;
    };
    const Case cases[] = {
        {1, 0, {2, 8}, nullptr, nullptr, false, false, "grade_3", "grade_3", 0}, // type 2: its value (3) is its grade
        {1, 0, {2, 8}, "gold", nullptr, false, false, "gold", "grade_3", 0},     // the frame label wins
        {1, 0, {2, 8}, "gold", nullptr, true, false, "gold", "gold", 0},         //   on both with the option row
        {1, 0, {2, 8}, "silver", nullptr, false, true, "grade_3", "grade_3", 0}, // a label the clip lacks; the heading
        {1, 0, {2, 8}, nullptr, "value_frame", false, false, "grade_4", "grade_3", 0}, // frame hint 3 (value 3)
        {1, 0, {2, 8}, nullptr, nullptr, true, false, "grade_4", "grade_4", 0},  // the option switch: the hint too
        {1, 0, {8, 9}, nullptr, nullptr, false, false, "grade_default", "grade_default", 0}, // no featured entry
        {0, 3, {1, 8}, nullptr, nullptr, false, false, "kind_3", "grade_default", 0},
        {0, 0, {40}, nullptr, nullptr, false, false, "type_0", "grade_default", 0},
        {0, 0, {1, 8}, nullptr, nullptr, false, true, "grade_default", "grade_default", 2}, // frame 0; last frame
        {0, 0, {9}, "gold", nullptr, false, false, "gold", "grade_default", 0},
    };
    const GameData* options = DataTables::findInTable(String("reward_options"), 70, nullptr);
    ASSERT_NE(options, nullptr);
    for (const Case& c : cases) {
        RewardBundle bundle;
        bundle.kind = c.kind;
        addEntries(bundle, c.types);
        if (c.frameLabel != nullptr) {
            bundle.textA = std::make_unique<String>(c.frameLabel);
        }
        if (c.secondText != nullptr) {
            bundle.textB = std::make_unique<String>(c.secondText);
        }
        bundle.f3 = c.lastFrame;
        bundle.e = 500; // a regular price: no reason for the last frame
        bundle.rowB = c.option ? options : nullptr;
        std::unique_ptr<MovieClip> root = popupClip("list");
        std::vector<std::unique_ptr<RewardSlotView>> views;
        DisplayObject* result = buildRewardBundleViews(views, bundle, root.get(), String(), false, true, c.mode);
        MovieClip* frame = root->findMovieClip(rp::kFrameChild);
        const std::string where = std::to_string(c.mode) + " kind " + std::to_string(c.kind) + " label " +
                                  (c.frameLabel != nullptr ? c.frameLabel : "-");
        EXPECT_EQ(labelOf(frame->findMovieClip(rp::kGradeClip)), c.grade) << where;
        EXPECT_EQ(labelOf(frame->findMovieClip(rp::kSecondGradeClip)), c.gradeBack) << where;
        EXPECT_EQ(frame->findMovieClip(rp::kSecondGradeClip)->isInteractive(), c.mode != 1)
            << where << ": mode 1's second grade clip takes no touches";
        EXPECT_EQ(static_cast<MovieClip*>(result)->getCurrentFrame(), c.resultFrame) << where;
        for (const auto& view : views) {
            if (view->mode() != 28) { // this clip has no featured place
                EXPECT_EQ(view->getParent(), result) << where << ": the listed views stay in the clip";
            }
        }
    }
}

// The title, the badge and the counter show what the bundle asks for; plain lists, main offers and kind-5
// bundles show no title.
TEST_F(RewardBundleViewsTest, TitleBadgeAndCounterShowWhatTheBundleAsks) {
    test::MemoryTexts texts;
    texts.texts = {{rp::kCounterTextKey, String("x<NUMBER>")},
                   {rp::kCounterDaysKey, String("Lasts\n<VALUE> days")},
                   {rp::kCounterUsesKey, String("<VALUE> uses")}};
    struct Case {
        int32_t kind, presentation;
        bool plain, badge;
        int32_t counterKind, counterValue;
        const char* title;   // shown in the title field
        const char* counter; // null: hidden
        const char* more;    // null: hidden
        int debugLines;
    };
    const Case cases[] = {
        {0, 0, false, true, 1, 3, "Prize", "x3", nullptr, 0},
        {0, 0, false, false, 1, 1, "Prize", nullptr, nullptr, 0}, // one is no count
        {0, 0, false, false, 2, 7, "Prize", "Lasts", "7 days", 0},
        {0, 0, false, false, 3, 2, "Prize", "2 uses", nullptr, 1}, // a text of one line: logged
        {0, 0, false, false, 3, 0, "Prize", nullptr, nullptr, 0},
        {0, 0, false, false, 1, -4, "Prize", nullptr, nullptr, 1}, // an invalid value: logged
        {0, 0, false, false, 9, 1, "Prize", nullptr, nullptr, 1},
        {5, 0, false, false, 0, 0, "", nullptr, nullptr, 0},
        {0, 1, false, false, 0, 0, "", nullptr, nullptr, 0},
        {0, 0, true, false, 0, 0, "", nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        RewardBundle bundle;
        bundle.kind = c.kind;
        bundle.m = c.presentation;
        bundle.f5 = c.plain;
        bundle.i = c.badge ? 1 : 0;
        bundle.k = c.counterKind;
        bundle.l = c.counterValue;
        addEntries(bundle, {1, 8});
        std::unique_ptr<MovieClip> root = popupClip("list");
        std::vector<std::unique_ptr<RewardSlotView>> views;
        const int before = getDebugLogCount();
        buildRewardBundleViews(views, bundle, root.get(), String("Prize"), false, false, 0);
        const std::string where = "kind " + std::to_string(c.kind) + " counter " + std::to_string(c.counterKind) +
                                  "/" + std::to_string(c.counterValue);
        EXPECT_EQ(getDebugLogCount() - before, c.debugLines) << where;
        EXPECT_EQ(text(root->findTextField(rp::kTitleField)->getText()), c.title) << where;
        EXPECT_EQ(root->getChildByName(rp::kBadgeChild)->isVisible(), c.badge) << where;
        const TextField* counter = root->findTextField(rp::kCounterField);
        const TextField* more = root->findTextField(rp::kCounterMoreField);
        EXPECT_EQ(counter->isVisible(), c.counter != nullptr) << where;
        EXPECT_EQ(more->isVisible(), c.more != nullptr) << where;
        if (c.counter != nullptr) {
            EXPECT_EQ(text(counter->getText()), c.counter) << where;
        }
        if (c.more != nullptr) {
            EXPECT_EQ(text(more->getText()), c.more) << where;
        }
    }
}

// Mode 2 fills the slots of the bundle's slot definition (the sample row reward_slots_pair: a character in
// slot_left with layout 10, an item in slot_right with layout 32). A definition that does not match the
// bundle is reported once and its slots are filled as far as they go; an entry no slot asks for gets no
// view.
TEST_F(RewardBundleViewsTest, SlotDefinitionsPlaceEntriesByType) {
    const GameData* definition = DataTables::findInTable(String("reward_slots_pair"), 69, nullptr);
    ASSERT_NE(definition, nullptr);
    registerClipFileKind();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    ASSERT_TRUE(ResourceRegistry::instance().hasFile(kRewardClipFile) || loadResourceFileNow(kRewardClipFile)); // the sample popup clip (reward_bundle)
    struct Case {
        bool withDefinition;
        std::vector<int32_t> types;
        std::vector<std::string> views; // "clip layout" in creation order
        int errors;
    };
    const Case cases[] = {
        // A mismatch is reported. Each view fills the slot's own clip, so no clip export is looked for
        // (the sample character type has none for layout 10).
        {true, {4, 3}, {"slot_left 10", "slot_right 32"}, 0},
        {true, {30, 4}, {"slot_left 10", "slot_right 32"}, 0}, // a type-30 character when no type 3
        {true, {3, 8}, {"slot_left 10"}, 1},                   // no item: the type-8 entry has no slot
        {true, {3, 4, 4}, {"slot_left 10", "slot_right 32"}, 1},
        {false, {3, 4}, {}, 1},
    };
    for (const Case& c : cases) {
        RewardBundle bundle;
        bundle.rowA = c.withDefinition ? definition : nullptr;
        addEntries(bundle, c.types);
        std::unique_ptr<MovieClip> root = popupClip("list");
        std::vector<std::unique_ptr<RewardSlotView>> views;
        const int errors = test::errorsDuring(
            [&] { buildRewardBundleViews(views, bundle, root.get(), String(), false, false, 2); });
        std::vector<std::string> shown;
        for (const auto& view : views) {
            shown.push_back(holderName(*view, *root) + " " + std::to_string(view->mode()));
            EXPECT_EQ(view->clip(), view->getParent()) << "the view fills the slot's clip that holds it";
        }
        EXPECT_EQ(shown, c.views) << c.types.size() << " entries, definition " << c.withDefinition;
        EXPECT_EQ(errors, c.errors) << c.types.size() << " entries, definition " << c.withDefinition;
        // The bundle's popup view over the sample popup clip takes the definition whatever list it is
        // opened as.
        std::vector<int32_t> layouts;
        for (const auto& view : views) {
            layouts.push_back(view->mode());
        }
        std::unique_ptr<RewardBundleView> popupView;
        test::errorsDuring([&] { popupView = createRewardItemView(bundle, 1); });
        std::vector<int32_t> popupLayouts;
        for (int n = 0; c.withDefinition && n < popupView->viewCount(); ++n) {
            popupLayouts.push_back(popupView->viewAt(n)->mode());
        }
        if (c.withDefinition) {
            EXPECT_EQ(popupLayouts, layouts) << c.types.size() << " entries";
        }
    }
    // Only a definition whose slot clips the popup clip has is laid out in it (codes_a names clips "a", "d").
    std::unique_ptr<MovieClip> sampleRoot = createExportedClip(String(kRewardClipFile), rp::kRewardBundleExport);
    ASSERT_NE(sampleRoot, nullptr);
    const auto* pair = static_cast<const Table69Data*>(definition);
    const auto* other = static_cast<const Table69Data*>(DataTables::findInTable(String("codes_a"), 69, nullptr));
    EXPECT_TRUE(popupClipFitsSlots(sampleRoot.get(), pair));
    EXPECT_FALSE(popupClipFitsSlots(sampleRoot.get(), other));
    EXPECT_FALSE(popupClipFitsSlots(nullptr, pair));
    EXPECT_FALSE(popupClipFitsSlots(sampleRoot.get(), nullptr));
    unloadResource(kRewardClipFile);
}

// A slot view shows the reward clip of its own layout (the sample item type names one for layouts 3, 10
// and 24, the character type not for 10; both for the panel layouts 28, 32 and 33, the rarity type only for
// 28); a layout without an export is reported and the slot stays bare.
// Drawing a slot that holds its clip moves its reward view on; a clip given away leaves that to the owner.
TEST_F(RewardBundleViewsTest, ASlotViewShowsTheClipOfItsLayoutAndMovesOnWhenDrawn) {
    registerClipFileKind();
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    ASSERT_TRUE(ResourceRegistry::instance().hasFile(kRewardClipFile) || loadResourceFileNow(kRewardClipFile));
    struct Case {
        int32_t type, layout;
        const char* exportName; // null: no clip
    };
    const Case cases[] = {
        {4, 3, "reward_item"}, {4, 10, "reward_item_single"}, {4, 24, "reward_item_slot"},
        {3, 3, "reward_character"}, {3, 10, nullptr},
        // A panel's header and its two row forms.
        {3, 28, "reward_showcase"}, {4, 28, "reward_showcase"}, {2, 28, "reward_showcase"},
        {4, 32, "reward_row_icon"}, {3, 33, "reward_row_model"}, {2, 32, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " layout " << c.layout);
        const RewardEntry entry(c.type, 2, nullptr, 0);
        std::unique_ptr<RewardSlotView> view;
        const int errors = test::errorsDuring([&] { view = makeRewardSlotView(entry, c.layout); });
        if (c.exportName == nullptr) {
            EXPECT_EQ(view->clip(), nullptr);
            EXPECT_EQ(view->itemView(), nullptr);
            EXPECT_EQ(errors, 1);
            continue;
        }
        EXPECT_EQ(errors, 0);
        ASSERT_NE(view->clip(), nullptr);
        EXPECT_EQ(std::string(view->clip()->getExportName().c_str()), c.exportName);
        EXPECT_EQ(view->clip()->getParent(), view.get());
        ASSERT_NE(view->itemView(), nullptr);
        EXPECT_EQ(view->itemView()->clip(), view->clip());
        EXPECT_EQ(view->itemView()->layout(), c.layout);
        EXPECT_FALSE(view->itemView()->firstUpdateDone());
        DrawContext context;
        view->draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.016f);
        EXPECT_TRUE(view->itemView()->firstUpdateDone());
    }
    const RewardEntry entry(4, 2, nullptr, 0);
    std::unique_ptr<RewardSlotView> given = makeRewardSlotView(entry, 3);
    ASSERT_NE(given->clip(), nullptr);
    given->setHoldsClip(false);
    auto holder = std::make_unique<Sprite>();
    holder->addChild(given->clip());
    DrawContext context;
    given->draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.016f);
    EXPECT_FALSE(given->itemView()->firstUpdateDone());
    given->update(0.016f);
    EXPECT_TRUE(given->itemView()->firstUpdateDone());
    given.reset(); // the clip goes with the view and leaves its new parent
    EXPECT_EQ(holder->getNumChildren(), 0);
    unloadResource(kRewardClipFile);
}

// With `single` no view goes into a slot and the result is the last view's clip; a view without a clip
// (no reward clip file loaded here) is its own. Without a root the views are made all the same.
TEST_F(RewardBundleViewsTest, SingleViewsStandAlone) {
    for (const char* clip : {"with_featured", "list", ""}) {
        RewardBundle bundle;
        addEntries(bundle, {2, 8, 9});
        std::unique_ptr<MovieClip> root = *clip != '\0' ? popupClip(clip) : nullptr;
        std::vector<std::unique_ptr<RewardSlotView>> views;
        DisplayObject* result = buildRewardBundleViews(views, bundle, root.get(), String(), true, false, -1);
        ASSERT_EQ(views.size(), 3u) << clip;
        EXPECT_EQ(views.back()->clip(), nullptr) << clip;
        EXPECT_EQ(result, views.back().get()) << clip;
        for (const auto& view : views) {
            EXPECT_EQ(view->getParent(), nullptr) << clip;
        }
    }
    RewardBundle empty;
    std::vector<std::unique_ptr<RewardSlotView>> none;
    std::unique_ptr<MovieClip> root = popupClip("list");
    EXPECT_EQ(buildRewardBundleViews(none, empty, root.get(), String(), true, false, 0), nullptr);
}

// With `single` each view gives its clip away (the clip leaves the view) and the last view's clip is the
// result: without a root it is the frame clip too, so its grade clip, its frame and its counter show the
// bundle. The reward clip file here gives an item's clip three frames, a grade clip and the counter fields.
TEST_F(RewardBundleViewsTest, TheSingleResultIsTheLastViewsClipAndShowsTheBundle) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("ui"));
    {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 64, 64, 40, 50, 74, 255}});
        w.addTextField(10, String());
        w.addTextField(11, String());
        w.addTimelineFrames(20, {{1, String()}}, labelled({"grade_default", "kind_3", "gold"}, 1));
        w.addTimelineFrames(21, {{20, String("grade")}, {10, String("counter")}, {11, String("counter_more")}},
                            labelled({"one", "two", "three"}, 3));
        // The item's exports for the layouts a single view takes (10, 16 and 17).
        for (const char* name : {"reward_item", "reward_item_single", "reward_item_pair", "reward_item_row"}) {
            w.addExport(String(name), 21);
        }
        ASSERT_TRUE(w.writeToFile(String(dir.file(kRewardClipFile).c_str())));
    }
    VirtualFileSystem::instance()->setPrimary(dir.path());
    registerClipFileKind();
    ResourceRegistry::instance().remove(kRewardClipFile); // a game started by an earlier test keeps the sample one
    ASSERT_TRUE(loadResourceFileNow(kRewardClipFile));
    struct Case {
        int32_t kind;
        int entries;
        bool lastFrame;
        const char* frameLabel; // the bundle's frame-label text
        int32_t counterKind, counterValue;
        int frame;           // the result's frame
        const char* grade;   // the grade clip's label
        const char* counter; // null: hidden
    };
    const Case cases[] = {
        {3, 2, true, nullptr, 1, 3, 2, "kind_3", "x3"},
        {0, 1, false, "gold", 0, 0, 0, "gold", nullptr},
        {3, 3, false, nullptr, 1, 1, 0, "kind_3", nullptr},
    };
    for (const Case& c : cases) {
        RewardBundle bundle;
        bundle.kind = c.kind;
        bundle.f3 = c.lastFrame;
        bundle.e = 500; // a regular price: no reason for the last frame
        bundle.k = c.counterKind;
        bundle.l = c.counterValue;
        if (c.frameLabel != nullptr) {
            bundle.textA = std::make_unique<String>(c.frameLabel);
        }
        addEntries(bundle, std::vector<int32_t>(static_cast<size_t>(c.entries), 4));
        std::vector<std::unique_ptr<RewardSlotView>> views;
        DisplayObject* result = buildRewardBundleViews(views, bundle, nullptr, String(), true, false, 0);
        const std::string where = "kind " + std::to_string(c.kind) + ", " + std::to_string(c.entries) + " entries";
        ASSERT_EQ(views.size(), static_cast<size_t>(c.entries)) << where;
        for (const auto& view : views) {
            ASSERT_NE(view->clip(), nullptr) << where;
            EXPECT_FALSE(view->holdsClip()) << where;
            EXPECT_EQ(view->clip()->getParent(), nullptr) << where;
        }
        ASSERT_EQ(result, views.back()->clip()) << where;
        MovieClip* clip = views.back()->clip();
        EXPECT_EQ(clip->getCurrentFrame(), c.frame) << where;
        EXPECT_EQ(labelOf(clip->findMovieClip(rp::kGradeClip)), c.grade) << where;
        const TextField* counter = clip->findTextField(rp::kCounterField);
        EXPECT_EQ(counter->isVisible(), c.counter != nullptr) << where;
        if (c.counter != nullptr) {
            EXPECT_EQ(text(counter->getText()), c.counter) << where;
        }
        EXPECT_FALSE(clip->findTextField(rp::kCounterMoreField)->isVisible()) << where;
    }
    // A view given its clip back shows it again.
    RewardBundle bundle;
    addEntries(bundle, {4});
    std::vector<std::unique_ptr<RewardSlotView>> views;
    buildRewardBundleViews(views, bundle, nullptr, String(), true, false, 0);
    views.front()->setHoldsClip(true);
    EXPECT_EQ(views.front()->clip()->getParent(), views.front().get());
    views.clear();
    unloadResource(kRewardClipFile);
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
}

// Every entry of a bundle gets its view, however many it holds.
TEST_F(RewardBundleViewsTest, EveryEntryGetsItsView) {
    RewardBundle bundle;
    addEntries(bundle, std::vector<int32_t>(40, 8));
    std::unique_ptr<MovieClip> root = popupClip("list");
    std::vector<std::unique_ptr<RewardSlotView>> views;
    const int errors = test::errorsDuring(
        [&] { buildRewardBundleViews(views, bundle, root.get(), String(), false, false, 0); });
    EXPECT_EQ(views.size(), 40u);
    EXPECT_EQ(errors, 0);
    std::unique_ptr<RewardBundleView> popupView;
    test::errorsDuring([&] { popupView = createRewardItemView(bundle, 0); });
    EXPECT_EQ(popupView->viewCount(), 40);
}

// A bundle of one item: layout 21 when it is the item the home's value 29 asks for, 18 when the player
// already owns it (neither for the group kinds 3 to 5; kind 3 keeps its own 20), else the single layout.
TEST_F(RewardBundleViewsTest, ASingleItemsLayoutFollowsTheHomesChecks) {
    const GameData* bow = DataTables::findInTable(String("bow"), 29, nullptr);
    ASSERT_NE(bow, nullptr);
    struct Case {
        int32_t kind;
        bool owned;
        int32_t wanted, itemValue; // the home's value 29 and its value for the item row
        int32_t layout;
    };
    const Case cases[] = {
        {0, false, 0, 0, 10}, {0, true, 0, 0, 18}, {0, false, 7, 7, 21}, {0, true, 7, 7, 21},
        {0, false, 7, 6, 10}, {3, false, 7, 7, 20}, {4, true, 0, 0, 10}, {4, false, 7, 7, 10},
    };
    for (const Case& c : cases) {
        HomeContext context;
        auto settings = std::make_unique<HomeSettings>();
        if (c.owned) {
            settings->rowLists[HomeSettings::kOwnedItems].push_back(bow);
        }
        auto model = std::make_unique<HomeModel>();
        if (c.wanted != 0) {
            model->addConfigValue(kRewardWantedItemKey, c.wanted);
            model->addConfigValue(bow->getGlobalId(), c.itemValue);
        }
        context.setSettings(std::move(settings));
        context.setModel(std::move(model));
        RewardBundle bundle;
        bundle.kind = c.kind;
        bundle.rewards.add(new RewardEntry(4, 1, const_cast<GameData*>(bow), bow->getRowIndex()));
        EXPECT_EQ(rewardLayoutCode(bundle, 0, 0, &context), c.layout)
            << "kind " << c.kind << " owned " << c.owned << " wanted " << c.wanted << "/" << c.itemValue;
    }
}

} // namespace
} // namespace ql
