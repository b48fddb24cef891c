#include "screens/rewards/RewardItemView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "CurrentHome.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "ReadyHome.h"
#include "SampleGameTest.h"
#include "TestSupport.h"
#include "app/GameInstance.h"
#include "app/ModelViewportDisplay.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/RewardEntry.h"
#include "data/ResourceRegistry.h"
#include "data/SelectedGameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table29Data.h"
#include "home/CharacterChoices.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/SceneDrawLists.h"
#include "models/ModelImporter.h"
#include "models/ModelResource.h"
#include "screens/rewards/GearSlotCard.h"
#include "screens/rewards/ItemIconView.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/ClipSlot.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/RewardClips.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace riv = reward_item_view;

constexpr char kCardFile[] = "builtin/reward_showcase_test.qc";

GameData* named(int table, const char* name) { return DataTables::findInTable(String(name), table, nullptr); }

int rowIndex(int table, const char* name) {
    const DataTable* rows = DataTables::getTable(table);
    for (int i = 0; rows != nullptr && i < rows->rowCount(); ++i) {
        if (rows->rowAt(i)->getName() == String(name)) {
            return i;
        }
    }
    return -1;
}

std::string textOf(MovieClip& clip, const char* name) {
    TextField* field = clip.findTextField(name);
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("(no field)");
}

// A card with the children the rarity, badge and text steps write: a rarity clip of seven frames, a
// second rarity label, the two rarity texts, the owned badge with its text, the entry field's text, the titles,
// the linked name, the three sums, a count text beside (not inside) its count box, and the stage content
// with its icon placeholder and status text; the model area and the portrait with their placeholders.
std::unique_ptr<MovieClip> testCard() {
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 40, 40, 90, 90, 90, 255}});
        for (uint16_t id = 2; id <= 9; ++id) {
            w.addTextField(id, String());
        }
        for (uint16_t id = 30; id <= 35; ++id) {
            w.addTextField(id, String());
        }
        std::vector<ClipFileFrame> frames(7);
        for (ClipFileFrame& frame : frames) {
            frame.placements = {{0}};
        }
        w.addTimelineFrames(10, {{1, String("face")}}, frames);
        std::vector<ClipFileFrame> labelled(4);
        const char* labels[] = {"rarity_default", "rarity_0", "rarity_1", "rarity_2"};
        for (size_t i = 0; i < labelled.size(); ++i) {
            labelled[i].label = String(labels[i]);
            labelled[i].placements = {{0}};
        }
        w.addTimelineFrames(12, {{1, String("face")}}, labelled);
        w.addTimeline(11, {{1, String("plate")}, {3, String("owned_text")}});
        w.addTimeline(13, {{1, String("plate")}});
        w.addTimeline(14, {{1, String("icon")}, {9, String("status")}});
        w.addTimeline(15, {{1, String("model_area_place")}});
        w.addTimeline(16, {{1, String("portrait_place")}});
        w.addTimeline(20, {{10, String("rarity")}, {2, String("rarity_text")}, {34, String("rarity_text_b")},
                           {11, String("owned_badge")},
                           {4, String("input")}, {5, String("title")}, {6, String("title_alt")},
                           {7, String("subtitle")}, {8, String("linked_name")}, {12, String("rarity_label_b")},
                           {30, String("sum_a")}, {31, String("sum_b")}, {32, String("sum_c")},
                           {33, String("count")}, {13, String("count_box")}, {14, String("content")},
                           {15, String("model_area")}, {16, String("portrait")}, {35, String("item_info")}});
        w.addExport("card", 20);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kCardFile)));
    }();
    registerBuiltInClipFile(String(kCardFile), file);
    return loadClipInitNamed(String(kCardFile), String("card"));
}

// An icon view's card: a single-model part with one turntable, a double-model part with a second one and
// the companion area.
std::unique_ptr<MovieClip> twinCard() {
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 60, 80, 200, 60, 60, 255}});
        w.addTimeline(3, {{1, String("face")}});
        w.addTimeline(2, {{3, String("turntable")}});
        w.addTimeline(5, {{3, String("turntable")}, {3, String("companion_area")}});
        w.addTimeline(4, {{2, String("single_model")}, {5, String("double_model")}});
        w.addExport("twin_card", 4);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String("builtin/twin.qc")));
    }();
    registerBuiltInClipFile(String("builtin/twin.qc"), file);
    return loadClipInitNamed(String("builtin/twin.qc"), String("twin_card"));
}

class RewardShowcaseTest : public test::SampleGameTest {
protected:
    void SetUp() override {
        startSampleGame(45, kRewardClipFile,
                        {{"TID_RARITY_1", "Rare"},
                         {"TID_RARITY_1_INFO", "find"},
                         {"TID_REWARD_RARITY", "<NAME> <TEXT>"},
                         {"TID_REWARD_SHOWCASE", "A <TEXT> one"},
                         {"TID_TITLE_RED", "Red badge"},
                         {"TID_ARCHER", "Archer"},
                         {"TID_KNIGHT", "Knight"},
                         {"TID_TITLE_RED_HINT", "Name your badge"}});
    }
    // A home that offers the mage (a character the server opens: a model entry of offset 0) and whose
    // player holds the listed characters' base entries; its settings hold record 5 of kind 11 in two
    // bundles, with two type-1 entries, one of type 41, one of type 7 and (in the second) one of type 38,
    // and a record 6 of kind 11.
    static std::unique_ptr<test::ReadyHome> homeHolding(std::vector<const char*> characters) {
        auto home = std::make_unique<test::ReadyHome>([](HomeSettings& settings, HomeModel& model) {
            model.rowEntries.push_back(RowIntPair{named(16, "mage"), 0, 0});
            auto record = std::make_unique<RewardBundle>();
            record->kind = 11;
            record->id = 5;
            for (auto [type, value] : {std::pair{1, 10}, {1, 15}, {41, 3}, {7, 1}}) {
                record->rewards.add(new RewardEntry(type, value, nullptr, 0));
            }
            settings.bundles.push_back(std::move(record));
            for (auto [id, type, value] : {std::tuple{5, 38, 4}, {6, 1, 100}}) {
                auto more = std::make_unique<RewardBundle>();
                more->kind = 11;
                more->id = id;
                more->rewards.add(new RewardEntry(type, value, nullptr, 0));
                settings.bundles.push_back(std::move(more));
            }
        });
        auto& player = const_cast<PlayerState&>(*home->mode->player());
        for (const char* name : characters) {
            player.setListValue(0, findBaseTable23Row(named(16, name)), 1, 0);
        }
        return home;
    }
};

// The candidates of a rarity: the characters whose base entry has it (the knight and the mage are rare, the
// archer common), in table order, less those the player holds and those whose base entry is excluded (the
// archer's is).
TEST_F(RewardShowcaseTest, TheCandidatesOfARarityLeaveOutExcludedAndHeldCharacters) {
    const GameData* knight = named(16, "knight");
    const GameData* mage = named(16, "mage");
    struct Case {
        std::vector<const char*> held;
        int32_t rarity;
        std::vector<const GameData*> candidates;
    };
    const Case cases[] = {
        {{}, 1, {knight, mage}},
        {{"knight"}, 1, {mage}},
        {{}, 0, {}},
        {{}, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rarity " << c.rarity << ", " << c.held.size() << " held");
        auto home = homeHolding(c.held);
        std::vector<const GameData*> found;
        collectAvailableRowsOfRarity(home->mode->logic(), c.rarity, found);
        EXPECT_EQ(found, c.candidates);
    }
    // The same home without the exclusion offers the archer.
    auto home = homeHolding({});
    std::vector<const GameData*> all;
    home->mode->logic().charactersOfRarity(0, all);
    EXPECT_EQ(all, (std::vector<const GameData*>{named(16, "archer")}));
}

// An item reward's first update writes the item's second text (its Text2 key, or the text itself when it
// names no localized text) into the item info field; the name stays where it was.
TEST_F(RewardShowcaseTest, AnItemRewardsFirstUpdateShowsTheItemsSecondText) {
    auto home = homeHolding({});
    auto* bow = dynamic_cast<Table29Data*>(named(29, "bow"));
    ASSERT_NE(bow, nullptr);
    const String kept = bow->text2;
    bow->setText2(String("A second line"));
    for (int32_t type : {4, 24}) {
        SCOPED_TRACE(type);
        std::unique_ptr<MovieClip> card = testCard();
        const RewardEntry entry(type, 1, nullptr, rowIndex(29, "bow"));
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, card.get());
        EXPECT_EQ(textOf(*card, riv::kItemSecondText), "");
        view->update(0.016f);
        EXPECT_EQ(textOf(*card, riv::kItemSecondText), "A second line");
    }
    bow->setText2(kept);
}

// Layout 28 of a rarity reward: the sample header clip, its showcase playing with the icon card of a
// candidate, the description and the rarity label; each time the showcase has played to its end the next
// candidate shows (wrapping). Without a candidate no icon card is made.
TEST_F(RewardShowcaseTest, ARarityHeaderCyclesItsCandidatesEachTimeTheShowcaseEnds) {
    auto home = homeHolding({});
    const RewardEntry entry(2, 1, nullptr, 1);
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 28, nullptr);
    ASSERT_NE(view->clip(), nullptr);
    EXPECT_EQ(std::string(view->clip()->getExportName().c_str()), "reward_showcase");
    ASSERT_EQ(view->variantRows().size(), 2u);
    ASSERT_NE(view->iconView(), nullptr);
    EXPECT_EQ(view->iconView()->row(), view->variantRows()[0]);
    EXPECT_EQ(textOf(*view->clip(), riv::kDescription), "A Rare one");
    MovieClip* showcase = view->clip()->findMovieClip(riv::kShowcase);
    ASSERT_NE(showcase, nullptr);
    EXPECT_EQ(showcase->getCurrentFrame(), 0);
    view->update(0.016f);
    EXPECT_EQ(view->variantIndex(), 0) << "still playing";
    for (int expected : {1, 0}) {
        showcase->gotoAndStop(showcase->getFrameCount() - 1);
        view->update(0.016f);
        EXPECT_EQ(view->variantIndex(), expected);
        EXPECT_EQ(showcase->getCurrentFrame(), 0) << "played again";
        EXPECT_EQ(view->iconView()->row(), view->variantRows()[static_cast<size_t>(expected)]);
    }

    // One candidate never cycles; none makes no icon card.
    home.reset();
    auto holding = homeHolding({"knight"});
    std::unique_ptr<RewardItemView> single = RewardItemView::create(&entry, 28, nullptr);
    ASSERT_EQ(single->variantRows().size(), 1u);
    ASSERT_NE(single->iconView(), nullptr);
    MovieClip* played = single->clip()->findMovieClip(riv::kShowcase);
    played->gotoAndStop(played->getFrameCount() - 1);
    single->update(0.016f);
    EXPECT_EQ(single->variantIndex(), 0);
    EXPECT_EQ(played->getCurrentFrame(), played->getFrameCount() - 1);
    const RewardEntry common(2, 1, nullptr, 0);
    std::unique_ptr<RewardItemView> bare = RewardItemView::create(&common, 28, nullptr);
    ASSERT_NE(bare->clip(), nullptr);
    EXPECT_TRUE(bare->variantRows().empty());
    EXPECT_EQ(bare->iconView(), nullptr);
}

// The rarity of a character reward is that of its base entry: the rarity clip stops at it, with the portrait
// (layout 2) and with the row portrait (layout 9); layout 2 writes the rarity template with the rarity's two
// texts.
TEST_F(RewardShowcaseTest, ACharacterRewardShowsTheRarityOfItsBaseEntry) {
    struct Case {
        const char* character;
        int32_t layout;
        int frame;
        const char* rarityText; // null: not written
    };
    const Case cases[] = {{"knight", 2, 1, "Rare find"}, {"archer", 2, 0, " "}, {"knight", 9, 1, nullptr},
                          {"archer", 9, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << " in layout " << c.layout);
        std::unique_ptr<MovieClip> clip = testCard();
        ASSERT_NE(clip, nullptr);
        clip->findMovieClip(riv::kRarity)->gotoAndStop(5);
        const RewardEntry entry(3, 1, named(16, c.character), 0);
        std::unique_ptr<RewardItemView> view;
        test::errorsDuring([&] { view = RewardItemView::create(&entry, c.layout, clip.get()); }); // no portraits
        EXPECT_EQ(clip->findMovieClip(riv::kRarity)->getCurrentFrame(), c.frame);
        if (c.rarityText != nullptr) {
            EXPECT_EQ(textOf(*clip, riv::kRarityText), c.rarityText);
        }
    }
}

// A framed icon (layout 27) shows the rarity of the entry's base entry and, at the content's icon
// placeholder, the clip of the row's first table-52 row; an item writes its status text.
TEST_F(RewardShowcaseTest, AFramedIconShowsTheRowsTable52ClipInTheContent) {
    std::unique_ptr<MovieClip> clip = testCard();
    MovieClip* content = clip->findMovieClip(riv::kContent);
    content->setAlpha(0.0f);
    clip->findMovieClip(riv::kRarity)->gotoAndStop(4);
    const RewardEntry character(3, 1, named(16, "archer"), 0);
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&character, 27, clip.get());
    EXPECT_FLOAT_EQ(content->getAlpha(), 1.0f);
    EXPECT_EQ(clip->findMovieClip(riv::kRarity)->getCurrentFrame(), 0); // the archer is common
    EXPECT_FALSE(content->getChildByName(riv::kIconPlaceholder)->isVisible());
    ASSERT_NE(view->iconSlot(), nullptr);
    ASSERT_NE(view->iconSlot()->getClip(), nullptr);
    EXPECT_EQ(std::string(view->iconSlot()->getClip()->getExportName().c_str()), "category_archer");
    EXPECT_EQ(textOf(*content, riv::kFramedStatusText), "");

    std::unique_ptr<MovieClip> other = testCard();
    const RewardEntry item(4, 1, nullptr, rowIndex(29, "sword"));
    std::unique_ptr<RewardItemView> framed = RewardItemView::create(&item, 27, other.get());
    EXPECT_EQ(textOf(*other->findMovieClip(riv::kContent), riv::kFramedStatusText), "Item");
}

// The model area's view is as large as its placeholder is drawn: a card shown at twice its size gets a
// view twice as large, in the placeholder's place.
TEST_F(RewardShowcaseTest, TheModelAreasViewTakesThePlaceholdersDrawnSize) {
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        std::unique_ptr<MovieClip> clip = testCard();
        clip->setScale(scale);
        const RewardEntry entry(3, 1, named(16, "mage"), 0);
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 8, clip.get());
        ASSERT_NE(view->modelViewport(), nullptr);
        DisplayObject* place = clip->findMovieClip(riv::kModelArea)->getChildByName(riv::kModelAreaPlaceholder);
        const QuadRect local = place->getBoundsIn(place->getParent());
        const QuadRect box = view->modelViewport()->localBounds();
        EXPECT_FLOAT_EQ(box.right - box.left, (local.right - local.left) * scale);
        EXPECT_FLOAT_EQ(box.bottom - box.top, (local.bottom - local.top) * scale);
        EXPECT_EQ(view->modelViewport()->getParent(), place->getParent());
    }
}

// The model of a character reward in layouts 8 and 11 has its companion beside it: the knight's look names
// the archer, in a view of its own over the placeholder; the warden's names the knight in the same view,
// which then moves 50 units aside. Other layouts and a look without companion show none.
TEST_F(RewardShowcaseTest, LayoutsEightAndElevenShowTheModelsCompanion) {
    struct Case {
        const char* character;
        int32_t layout;
        bool ownView;   // a companion viewport
        size_t models;  // instances of the main viewport
        float shift;
    };
    const Case cases[] = {
        {"knight", 8, true, 1, 0.0f}, {"knight", 11, true, 1, 0.0f}, {"knight", 5, false, 1, 0.0f},
        {"warden", 8, false, 2, 50.0f}, {"mage", 8, false, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.character << " in layout " << c.layout);
        std::unique_ptr<MovieClip> clip = testCard();
        const RewardEntry entry(3, 1, named(16, c.character), 0);
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, c.layout, clip.get());
        ASSERT_NE(view->modelViewport(), nullptr);
        ASSERT_NE(view->modelViewport()->viewport(), nullptr);
        EXPECT_EQ(view->modelViewport()->viewport()->views.size(), c.models);
        EXPECT_EQ(view->companionViewport() != nullptr, c.ownView);
        DisplayObject* place = clip->findMovieClip(riv::kModelArea)->getChildByName(riv::kModelAreaPlaceholder);
        const QuadRect box = place->getBoundsIn(place->getParent());
        const float centre = (box.left + box.right) / 2.0f;
        view->update(0.016f); // the models follow the placeholder, the main one kept aside
        EXPECT_FLOAT_EQ(view->modelViewport()->getX(), centre + c.shift);
        if (c.ownView) {
            EXPECT_EQ(view->companionViewport()->getParent(), place->getParent());
            EXPECT_FLOAT_EQ(view->companionViewport()->getX(), centre);
        }
    }
}

// The icon view of a look with a companion in a view of its own uses the two-model arrangement (the second
// turntable) and puts the companion in the companion area beside that turntable; a companion in the same
// view is a further model of the main viewport on the first turntable.
TEST_F(RewardShowcaseTest, TheIconViewArrangesTheCompanion) {
    struct Case {
        const char* character;
        bool twin;
        bool ownView;
        size_t models;
    };
    const Case cases[] = {{"knight", true, true, 1}, {"warden", false, false, 2}, {"mage", false, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        std::unique_ptr<MovieClip> clip = twinCard();
        ASSERT_NE(clip, nullptr);
        std::unique_ptr<ItemIconView> view = ItemIconView::create(named(16, c.character), clip.get(), 1.0f);
        ASSERT_NE(view->turntableA(), nullptr);
        ASSERT_NE(view->turntableB(), nullptr);
        EXPECT_EQ(view->turntableB()->isVisible(), c.twin);
        EXPECT_EQ(view->turntableA()->isVisible(), !c.twin);
        ASSERT_NE(view->mainViewport(), nullptr);
        GameButton* chosen = c.twin ? view->turntableB() : view->turntableA();
        EXPECT_EQ(view->mainViewport()->getParent(), chosen->target());
        EXPECT_EQ(view->mainViewport()->viewport()->views.size(), c.models);
        EXPECT_EQ(view->companionViewport() != nullptr, c.ownView);
        if (c.ownView) {
            EXPECT_EQ(view->companionViewport()->getParent(),
                      clip->findMovieClip("double_model")->getChildByName("companion_area"));
        }
    }
}

// Every model an icon view shows starts animation 9 at the view's time factor and then holds 8 after it:
// the model itself, a companion in the same view (the warden's), the further model (the archer's) and a
// companion in a view of its own (the knight's).
TEST_F(RewardShowcaseTest, EveryModelOfAnIconViewPlaysTheStartAnimation) {
    const std::pair<const char*, size_t> cases[] = {{"warden", 2}, {"archer", 2}, {"knight", 1}, {"mage", 1}};
    for (auto [character, models] : cases) {
        SCOPED_TRACE(character);
        std::unique_ptr<MovieClip> clip = twinCard();
        std::unique_ptr<ItemIconView> view = ItemIconView::create(named(16, character), clip.get(), 0.5f);
        ASSERT_NE(view->mainViewport(), nullptr);
        std::vector<const ModelView*> shown;
        for (const std::unique_ptr<ModelView>& model : view->mainViewport()->viewport()->views) {
            shown.push_back(model.get());
        }
        EXPECT_EQ(shown.size(), models);
        if (view->companionViewport() != nullptr) {
            for (const std::unique_ptr<ModelView>& model : view->companionViewport()->viewport()->views) {
                shown.push_back(model.get());
            }
        }
        for (const ModelView* model : shown) {
            EXPECT_EQ(model->animation, item_icon_view::kLoopAnimation);
            EXPECT_EQ(model->nextAnimation, item_icon_view::kStartAnimation);
            EXPECT_FLOAT_EQ(model->clock.speed, 0.5f);
        }
    }
}

// A companion that has no look still takes the two-model arrangement: its own view on the second turntable.
TEST_F(RewardShowcaseTest, ACompanionWithoutALookStillStandsInAViewOfItsOwn) {
    auto* archer = dynamic_cast<CharacterData*>(named(16, "archer"));
    ASSERT_NE(archer, nullptr);
    auto& look = const_cast<RowRef<Table29Data>&>(archer->getTable29Row());
    Table29Data* const saved = look.get();
    look.clear();
    struct Restore {
        RowRef<Table29Data>& look;
        Table29Data* row;
        ~Restore() { look.set(row, true); }
    } restore{look, saved};
    std::unique_ptr<MovieClip> clip = twinCard();
    std::unique_ptr<ItemIconView> view = ItemIconView::create(named(16, "knight"), clip.get(), 1.0f);
    ASSERT_NE(view->turntableB(), nullptr);
    EXPECT_TRUE(view->turntableB()->isVisible());
    EXPECT_FALSE(view->turntableA()->isVisible());
    ASSERT_NE(view->companionViewport(), nullptr);
    EXPECT_EQ(view->companionViewport()->getParent(),
              clip->findMovieClip("double_model")->getChildByName("companion_area"));
    EXPECT_EQ(view->mainViewport()->getParent(), view->turntableB()->target());
}

// A rarity reward outside layout 28 writes the fixed text and the rarity template into its two rarity
// fields, the other way round for a language that swaps sides.
TEST_F(RewardShowcaseTest, ARarityRewardsTextsSwapForALanguageThatSwapsSides) {
    auto* language = DataTables::getRowAs<Table01Data>(1, 0);
    ASSERT_NE(language, nullptr);
    const GameData* before = getSelectedGameData();
    setSelectedGameData(language);
    texts->texts["TID_REWARD_NEW_CHARACTER"] = String("New");
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        language->swapSides = swap;
        std::unique_ptr<MovieClip> clip = testCard();
        const RewardEntry entry(2, 1, nullptr, 1);
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
        EXPECT_EQ(textOf(*clip, riv::kRarityText), swap ? "Rare find" : "New");
        EXPECT_EQ(textOf(*clip, riv::kSecondRarityText), swap ? "New" : "Rare find");
        EXPECT_EQ(clip->findMovieClip(riv::kRarity)->getCurrentFrame(), 1);
    }
    language->swapSides = false;
    setSelectedGameData(before);
}

// Layout 9 shows an item's portrait from the item's model row (the entry names the item by its index);
// without an item there is none.
TEST_F(RewardShowcaseTest, AnItemsPortraitComesFromItsModelRow) {
    const std::pair<int, bool> cases[] = {{rowIndex(29, "bow"), true}, {9999, false}};
    for (auto [index, shown] : cases) {
        SCOPED_TRACE(index);
        std::unique_ptr<MovieClip> clip = testCard();
        const RewardEntry entry(4, 1, nullptr, index);
        std::unique_ptr<RewardItemView> view;
        test::errorsDuring([&] { view = RewardItemView::create(&entry, 9, clip.get()); }); // no portrait export
        EXPECT_EQ(view->iconSlot() != nullptr, shown);
        MovieClip* portrait = clip->findMovieClip(riv::kPortraitPlaceholder);
        EXPECT_EQ(portrait->getChildByName(riv::kPortraitSlot)->isVisible(), !shown);
    }
}

// A panel's header plays an item's own animation on the item's model when the item names one of the
// start-up animation names (the bow names "spin", the third, looked up by rewardTypeIndex); an item
// without one keeps the icon view's.
TEST_F(RewardShowcaseTest, AHeaderPlaysTheItemsNamedAnimation) {
    const std::pair<const char*, int> cases[] = {{"bow", 3}, {"sword", 8}}; // 8: the icon view's own setting
    for (auto [item, animation] : cases) {
        SCOPED_TRACE(item);
        const RewardEntry entry(4, 1, nullptr, rowIndex(29, item));
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 28, nullptr);
        ASSERT_NE(view->iconView(), nullptr);
        ModelView* model = view->iconView()->mainViewport()->firstModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->animation, animation);
    }
}

// An item reward shows the owned badge when the item row asks for it (the bow does, the sword does not).
TEST_F(RewardShowcaseTest, TheOwnedBadgeFollowsTheItemsColumn) {
    const std::pair<const char*, bool> cases[] = {{"bow", true}, {"sword", false}};
    for (auto [item, shown] : cases) {
        SCOPED_TRACE(item);
        std::unique_ptr<MovieClip> clip = testCard();
        const RewardEntry entry(4, 1, nullptr, rowIndex(29, item));
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
        MovieClip* badge = clip->findMovieClip(riv::kOwnedBadge);
        EXPECT_EQ(badge->isVisible(), shown);
        EXPECT_EQ(textOf(*badge, riv::kOwnedBadgeText), shown ? "Owned" : "");
    }
}

// Type 43: the input text becomes an entry field holding the title row's name, which shows the row's
// placeholder while it is empty; an index that names no row is logged and leaves the field alone.
TEST_F(RewardShowcaseTest, ATitleRewardMakesAnEntryFieldWithTheRowsNameAndPlaceholder) {
    std::unique_ptr<MovieClip> clip = testCard();
    const RewardEntry entry(43, 1, nullptr, rowIndex(76, "badge_red"));
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
    ASSERT_NE(view->inputField(), nullptr);
    EXPECT_EQ(std::string(view->inputField()->text().c_str()), "Red badge");
    EXPECT_EQ(textOf(*clip, riv::kInputText), "Red badge");
    view->inputField()->setText(String());
    EXPECT_EQ(textOf(*clip, riv::kInputText), "Name your badge");
    view.reset(); // the field goes before the caller's clip

    std::unique_ptr<MovieClip> other = testCard();
    const RewardEntry missing(43, 1, nullptr, 9999);
    test::LoggedLines log;
    std::unique_ptr<RewardItemView> empty = RewardItemView::create(&missing, 3, other.get());
    EXPECT_EQ(empty->inputField(), nullptr);
    EXPECT_EQ(log.holding("no title row"), 1u);
}

// An item card of an item without an icon of its own takes, in the home, the icon export formed from its
// character's name and its place among the character's enabled items of its parameter (the archer's first
// parameter-2 card is disabled, so its live one is the first; the disabled card, not among them, is
// reported and takes the first too); outside the home it has no icon.
TEST_F(RewardShowcaseTest, AnItemWithoutIconTakesItsPlaceAmongTheEnabledItems) {
    auto file = [](const char* name, const char* exportName, bool withIcon) {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 30, 30, 20, 120, 40, 255}});
        if (withIcon) {
            w.addTimeline(2, {{1, String("icon")}});
        } else {
            w.addTimeline(2, {{1, String("face")}});
        }
        w.addExport(exportName, 2);
        const std::vector<uint8_t> bytes = w.write();
        const String file(name);
        registerBuiltInClipFile(file, std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), file)));
    };
    file(gear_slot_card::kClipFile, GearSlotCard::exportFor(7, 2).c_str(), true);
    file(gear_slot_card::kIconFile, "archer_star_1", false);
    const auto* item = static_cast<const Table23Data*>(named(23, "archer_attack_card"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->getIconExport().isEmpty());
    const struct {
        const char* item;
        int errors;
    } cases[] = {{"archer_attack_card", 0}, {"archer_attack_card_old", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const auto* shown = static_cast<const Table23Data*>(named(23, c.item));
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(shown->getIconExport().isEmpty());
        auto home = homeHolding({});
        std::unique_ptr<GearSlotCard> card;
        EXPECT_EQ(test::errorsDuring([&] { card = GearSlotCard::create(7, shown, nullptr); }), c.errors);
        ASSERT_NE(card->iconSlot(), nullptr);
        ASSERT_NE(card->iconSlot()->getClip(), nullptr);
        EXPECT_EQ(std::string(card->iconSlot()->getClip()->getExportName().c_str()), "archer_star_1");
    }
    std::unique_ptr<GearSlotCard> away = GearSlotCard::create(7, item, nullptr);
    EXPECT_EQ(away->iconSlot(), nullptr);
}

// Row texts by type: a pose reward (35) names its character; a choice reward (19) names its character,
// and in layout 2 its class's label (0 to 2; any other class, as that of a missing row, is logged and shows
// the default), the rarity texts and the character's name as subtitle.
TEST_F(RewardShowcaseTest, LinkedNamesAndTheChoiceRewardsRarity) {
    struct Case {
        int32_t type, layout;
        const char* row; // of table 68 for type 35, 52 for type 19
        const char* linked;
        int labelFrame;  // -1: not asked
        const char* subtitle;
        size_t logged;   // "no label" lines
    };
    const Case cases[] = {
        {35, 3, "pose_knight", "Knight", -1, "", 0},
        {35, 3, "pose_plain", "", -1, "", 0},
        {19, 3, "category_archer", "Archer", -1, "", 0},
        {19, 2, "category_archer", "Archer", 2, "Archer", 0}, // class 1
        {19, 2, "category_plain", "", 1, "", 0},              // class 0
        {19, 2, "(none)", "", 0, "", 1},                      // no row, no class: the default label
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " layout " << c.layout << " " << c.row);
        std::unique_ptr<MovieClip> clip = testCard();
        MovieClip* label = clip->findMovieClip(riv::kSecondRarityLabel);
        label->gotoAndStop(3);
        const RewardEntry entry(c.type, 1, nullptr, rowIndex(c.type == 35 ? 68 : 52, c.row));
        test::LoggedLines log;
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, c.layout, clip.get());
        EXPECT_EQ(textOf(*clip, riv::kLinkedName), c.linked);
        EXPECT_EQ(label->getCurrentFrame(), c.labelFrame < 0 ? 3 : c.labelFrame);
        EXPECT_EQ(textOf(*clip, riv::kSubtitle), c.subtitle);
        EXPECT_EQ(log.holding("no label for rarity"), c.logged);
    }
}

// A counted amount leaves a count box alone that does not hold the count text; the sums of a type-42
// reward add up every entry of their type over all the record's bundles (a second one logged) and log the
// others.
TEST_F(RewardShowcaseTest, CountBoxesAndSums) {
    for (int32_t amount : {1, 5}) {
        std::unique_ptr<MovieClip> clip = testCard();
        const RewardEntry entry(1, amount, nullptr, 0);
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
        EXPECT_EQ(textOf(*clip, riv::kCountText), "x" + std::to_string(amount));
        EXPECT_TRUE(clip->getChildByName(riv::kCountBox)->isVisible()) << amount;
    }
    auto home = homeHolding({});
    std::unique_ptr<MovieClip> clip = testCard();
    const RewardEntry entry(42, 1, nullptr, 5);
    test::LoggedLines log;
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
    EXPECT_EQ(textOf(*clip, "sum_a"), "25");
    EXPECT_EQ(textOf(*clip, "sum_b"), "3");
    EXPECT_EQ(textOf(*clip, "sum_c"), "4"); // from the record's second bundle
    EXPECT_EQ(log.holding("a second entry of type 1"), 1u);
    EXPECT_EQ(log.holding("an entry of type 7"), 1u);
}

// The subtitle of an item reward says what comes with it: ready copies (always so in layout 20), else
// copies in stock, else that it is new.
TEST_F(RewardShowcaseTest, AnItemsSubtitleFollowsItsReadyCountAndStock) {
    struct Case {
        const char* item; // bow: one ready copy; sword: two in stock; the ranger look: neither
        int32_t layout;
        const char* subtitle;
    };
    const Case cases[] = {
        {"bow", 5, "Ready"},    {"sword", 5, "In stock"},      {"archer_ranger", 5, "New"},
        {"sword", 20, "Ready"}, {"archer_ranger", 20, "Ready"}, {"sword", 33, "In stock"},
        {"archer_ranger", 33, "New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " in layout " << c.layout);
        std::unique_ptr<MovieClip> clip = testCard();
        const RewardEntry entry(4, 1, nullptr, rowIndex(29, c.item));
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, c.layout, clip.get());
        EXPECT_EQ(textOf(*clip, riv::kSubtitle), c.subtitle);
        EXPECT_EQ(textOf(*clip, riv::kTitle), textOf(*clip, riv::kTitleAlt));
    }
}

// The archer's and the duelist's model views carry a further model: the mage in the archer's ranger look
// (the look named after the archer), the knight in its own look (the duelist has no ranger look), of the
// view's instance kind: 2 in a reward view, 3 in an icon view. Other characters carry none.
TEST_F(RewardShowcaseTest, TheArcherAndTheDuelistCarryAFurtherModel) {
    struct Loaded {
        const ModelView* instance;
        std::string look, character;
    };
    std::vector<Loaded> loaded;
    ModelViewportServices services;
    services.loadModel = [&loaded](ModelView& instance, const Table29Data* look, const CharacterData* character,
                                   const ModelMaterial*) {
        loaded.push_back({&instance, look != nullptr ? look->getName().c_str() : "",
                          character != nullptr ? character->getName().c_str() : ""});
        return true;
    };
    setModelViewportServices(std::move(services));
    struct Uninstall {
        ~Uninstall() { setModelViewportServices({}); }
    } uninstall;
    auto further = [&loaded](const ModelViewport& viewport) -> const Loaded* {
        if (viewport.views.size() < 2) {
            return nullptr;
        }
        for (const Loaded& l : loaded) {
            if (l.instance == viewport.views.back().get()) {
                return &l;
            }
        }
        return nullptr;
    };
    struct Case {
        const char* character;
        const char* look;     // of the further model; null: none
        const char* partner;
    };
    const Case cases[] = {
        {"archer", "archer_ranger", "mage"}, {"duelist", "knight_signature", "knight"}, {"mage", nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        for (int32_t layout : {8, 5}) {
            SCOPED_TRACE(testing::Message() << "layout " << layout);
            loaded.clear();
            std::unique_ptr<MovieClip> clip = testCard();
            const RewardEntry entry(3, 1, named(16, c.character), 0);
            std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, layout, clip.get());
            ASSERT_NE(view->modelViewport(), nullptr);
            const ModelViewport& viewport = *view->modelViewport()->viewport();
            EXPECT_EQ(viewport.views.size(), c.look != nullptr ? 2u : 1u);
            const Loaded* added = further(viewport);
            ASSERT_EQ(added != nullptr, c.look != nullptr);
            if (added != nullptr) {
                EXPECT_EQ(added->look, c.look);
                EXPECT_EQ(added->character, c.partner);
                EXPECT_EQ(viewport.views.back()->scaleKind, 2);
            }
        }
        loaded.clear();
        std::unique_ptr<MovieClip> clip = twinCard();
        std::unique_ptr<ItemIconView> icon = ItemIconView::create(named(16, c.character), clip.get(), 1.0f);
        ASSERT_NE(icon->mainViewport(), nullptr);
        const ModelViewport& viewport = *icon->mainViewport()->viewport();
        EXPECT_EQ(viewport.views.size(), c.look != nullptr ? 2u : 1u);
        const Loaded* added = further(viewport);
        ASSERT_EQ(added != nullptr, c.look != nullptr);
        if (added != nullptr) {
            EXPECT_EQ(added->look, c.look);
            EXPECT_EQ(added->character, c.partner);
            EXPECT_EQ(viewport.views.back()->scaleKind, 3);
        }
    }
}

// A stage layout shows the scene the sample bow's model record names (its SceneFile, under scenes/) behind
// the bow: the first stage item (with the part below it) for layouts 16, 22, 25 and 26, the second for the
// other stages; each scene part is one of the file's own.
TEST_F(RewardShowcaseTest, AStageShowsTheSceneOfTheBowsModelRecord) {
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 80, 80, 90, 90, 90, 255}});
        w.addTimeline(2, {{1, String("model_place")}});
        w.addExport("stage_card", 2);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String("builtin/stage.qc")));
    }();
    registerBuiltInClipFile(String("builtin/stage.qc"), file);
    const ModelViewportServices saved = modelViewportServices();
    ModelViewportServices services = saved;
    std::vector<std::unique_ptr<ModelResource>> resources;
    std::vector<std::string> asked;
    services.loadModelFile = [&](ModelView& scene, const String& path) {
        asked.emplace_back(path.c_str());
        auto resource = std::make_unique<ModelResource>();
        if (!ModelImporter::importFile(path, *resource).ok) {
            return false;
        }
        for (const std::unique_ptr<ModelPart>& part : resource->parts()) {
            DrawListPart drawn;
            drawn.node = part.get();
            scene.drawList.parts.push_back(drawn);
        }
        resources.push_back(std::move(resource));
        return true;
    };
    setModelViewportServices(services);
    const auto* bow = dynamic_cast<const Table29Data*>(named(29, "bow"));
    ASSERT_NE(bow, nullptr);
    struct Case {
        int32_t layout;
        std::vector<std::string> shown; // the scene's visible parts
    };
    const Case cases[] = {{16, {"stage_a", "stage_a_rim"}}, {26, {"stage_a", "stage_a_rim"}}, {17, {"stage_b"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        std::unique_ptr<MovieClip> clip = loadClipInitNamed(String("builtin/stage.qc"), String("stage_card"));
        const RewardEntry entry(4, 1, nullptr, bow->getRowIndex());
        std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, c.layout, clip.get());
        ASSERT_NE(view->modelViewport(), nullptr);
        const ModelView* scene = view->modelViewport()->viewport()->sceneView();
        ASSERT_NE(scene, nullptr);
        std::vector<std::string> shown;
        for (const DrawListPart& part : scene->drawList.parts) {
            if (part.visible) {
                shown.emplace_back(part.node->name.c_str());
            }
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(scene->drawList.parts.size(), 3u);
    }
    EXPECT_EQ(asked, std::vector<std::string>(3, "scenes/stage.ql3d"));
    setModelViewportServices(saved);
}

} // namespace
} // namespace ql
