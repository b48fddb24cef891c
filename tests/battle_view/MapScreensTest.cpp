#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../ui/UiTestTexts.h"
#include "SampleDataTest.h"
#include "app/ModelViewportDisplay.h"
#include "battle_view/mapedit/TilePaletteItem.h"
#include "battle_view/view/EventInfoPopup.h"
#include "battle_view/view/MapScreenClips.h"
#include "battle_view/view/MapInfoPopup.h"
#include "battle_view/view/MapSource.h"
#include "ui/TextField.h"
#include "battle_view/view/Minimap.h"
#include "battle_view/view/ModeEntryCard.h"
#include "../app/CurrentHome.h"
#include "app/HomeEventPopups.h"
#include "ui/PopupManager.h"
#include "ui/ListContentPopup.h"
#include "battle_view/theme/ThemeArt.h"
#include "ui/ClipSlot.h"
#include "core/ByteStream.h"
#include "data/DataTable.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table27Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/CsvRow.h"
#include "data/rows/Table49Data.h"
#include "data/rows/Table54Data.h"
#include "data/rows/Table73Data.h"
#include "models/ModelResource.h"
#include "datatools/TileGraphic.h"
#include "files/DirectoryRegistry.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "home/PayloadRecords.h"
#include "home/ThemeEntry.h"
#include "data/RewardEntry.h"
#include "tilemap/MapDocument.h"
#include "tilemap/MapServices.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

// The map screens over the sample data: where a map comes from, its info popup, the event popup, the home's
// mode cards and the editor's palette previews.

namespace ql::test {
namespace {

class MapScreensTest : public SampleDataTest {
protected:
    void SetUp() override {
        registerClipFileKind();
        ASSERT_TRUE(ResourceRegistry::instance().hasFile("ui/main.qc") || loadResourceFileNow("ui/main.qc"));
    }
    const Table15Data* location() const { return findInTable15(String("meadow_map"), nullptr); }
    MapDocument ownMap(const char* name = "Meadow remix") const {
        MapDocument map;
        map.name = String(name);
        map.author = String("Quill");
        map.gameMode = location()->getReferencedGameMode();
        map.templ = findInTable54(String("standard_pairing"), nullptr);
        map.mapText = "map\n5\n3\n#####\n#1Q2#\n#####\n";
        return map;
    }
    static std::string text(const MovieClip* clip, const char* name) {
        const TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
        return field != nullptr ? field->getText().c_str() : "<no field>";
    }
    static int shownFrame(const MovieClip& clip) {
        int shown = 0;
        for (int i = 1; i <= map_info::kMinimapFrames; ++i) {
            const DisplayObject* frame = clip.getChildByName(String::format(map_info::kMinimapFrameFormat, i).c_str());
            if (frame != nullptr && frame->isVisible()) shown = shown == 0 ? i : -1;
        }
        return shown;
    }
};

TEST_F(MapScreensTest, TheKindOfASourceFollowsItsOrigin) {
    ASSERT_NE(location(), nullptr);
    const MapDocument own = ownMap();
    SharedMap shared;
    shared.name = String("Canyon run");
    shared.gameMode = own.gameMode;
    shared.templ = own.templ;
    shared.mapText = own.mapText;
    ProfileEntry counter(16);
    ProfileEntry tickets(14);
    ProfileEntry onItsRow(14);
    onItsRow.row = location();
    struct Case {
        const char* what;
        MapSource source;
        int32_t kind;
        bool hasMap;
    };
    const Case cases[] = {
        {"location only", MapSource(location(), nullptr, nullptr, nullptr), map_source::kLocationKind, true},
        {"own map beside a location", MapSource(location(), nullptr, &own, nullptr), map_source::kOwnMapKind, true},
        {"nothing", MapSource(nullptr, nullptr, nullptr, nullptr), map_source::kNothingKind, true},
        {"shared map", MapSource(nullptr, nullptr, nullptr, &shared), map_source::kSharedMapKind, true},
        {"ticket entry", MapSource(location(), &tickets, nullptr, nullptr), map_source::kLocationKind, true},
        {"counter entry", MapSource(location(), &counter, nullptr, nullptr), map_source::kNoMapKind, false},
        {"an entry alone, on its row", MapSource(nullptr, &onItsRow, nullptr, nullptr), map_source::kLocationKind,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.source.kind(), c.kind);
        EXPECT_EQ(c.source.createLayout() != nullptr, c.hasMap);
        EXPECT_EQ(c.source.getTileSet() != nullptr, c.hasMap);
        EXPECT_EQ(c.source.getGameMode() >= 0, c.hasMap);
        EXPECT_EQ(c.source.hasMapName(), c.hasMap);
    }
    // A source of nothing shows the default location; an entry alone plays on its row's location.
    EXPECT_EQ(cases[2].source.location(), location());
    EXPECT_EQ(cases[6].source.location(), location());
    EXPECT_EQ(cases[6].source.getTileSet(), location()->ref1.get());
}

// The popup of an entry of type 16 or 17 takes the entry's first six values as its score record (and so
// shows the score button); other entries, or too few values, have none.
TEST_F(MapScreensTest, CountedEntriesBringTheirScoreRecord) {
    const struct {
        int32_t type;
        std::vector<int32_t> values;
        bool record;
    } cases[] = {
        {16, {1, 2, 3, 4, 5, 6}, true},  {17, {6, 5, 4, 3, 2, 1, 9}, true}, {16, {1, 2, 3, 4, 5}, false},
        {15, {1, 2, 3, 4, 5, 6}, false}, {14, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ProfileEntry entry(c.type);
        entry.values = c.values;
        const std::optional<std::array<int32_t, 6>> record = entryScoreRecord(&entry);
        ASSERT_EQ(record.has_value(), c.record);
        if (c.record) {
            EXPECT_TRUE(std::equal(record->begin(), record->end(), c.values.begin()));
        }
        const std::unique_ptr<MapInfoPopup> popup = createMapInfoPopup(location(), &entry, nullptr, nullptr);
        Button* score = popup->button(MapInfoPopup::Press::kScore);
        EXPECT_EQ(score != nullptr && score->isVisible(), c.record);
        const std::unique_ptr<MapInfoPopup> copy = createMapInfoPopupFrom(popup->source());
        Button* copiedScore = copy->button(MapInfoPopup::Press::kScore);
        EXPECT_EQ(copiedScore != nullptr && copiedScore->isVisible(), c.record);
    }
    EXPECT_FALSE(entryScoreRecord(nullptr).has_value());
}

TEST_F(MapScreensTest, ALocationGivesItsTableLayoutAndAnOwnMapItsText) {
    const MapDocument own = ownMap();
    const std::unique_ptr<TileCodeGrid> table = MapSource(location(), nullptr, nullptr, nullptr).createLayout();
    const std::string grid = tableLayoutGrid(19, locationLayoutName(*location()));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getWidth(), static_cast<int32_t>(grid.find('\n')));
    EXPECT_EQ(table->getCode(0, 0), grid[0]);
    const std::unique_ptr<TileCodeGrid> text = MapSource(location(), nullptr, &own, nullptr).createLayout();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getWidth(), 5);
    EXPECT_EQ(text->getHeight(), 3);
    EXPECT_EQ(text->getCode(2, 1), 'Q');
    // A map text that does not read gives no layout (and so no minimap).
    MapDocument broken = own;
    broken.mapText = "map\n5\n3\n###";
    EXPECT_EQ(MapSource(location(), nullptr, &broken, nullptr).createLayout(), nullptr);
}

// An entry's attached shared map is taken by a source of the entry alone: the source is then a shared
// map's (kind 3) with its own copy; a given map stands over it, and bytes that do not decode attach none.
TEST_F(MapScreensTest, AnEntrysAttachedSharedMapIsTakenWhenNoMapIsGiven) {
    SharedMap attached;
    attached.name = String("Attached run");
    attached.gameMode = 0;
    attached.templ = findInTable54(String("standard_pairing"), nullptr);
    attached.mapText = "map\n5\n3\n#####\n#1.2#\n#####\n";
    ByteStream out(SharedMap::kCopyBytes);
    attached.encode(out);
    ProfileEntry entry(5);
    entry.attachedMapBytes.assign(out.getData(), out.getData() + out.getLength());
    const MapSource source(location(), &entry, nullptr, nullptr);
    EXPECT_EQ(source.kind(), map_source::kSharedMapKind);
    ASSERT_NE(source.sharedMap(), nullptr);
    EXPECT_EQ(std::string(source.getMapName().c_str()), "Attached run");
    // A user map given stands over the attached one.
    const MapDocument own = ownMap();
    const MapSource withOwn(location(), &entry, &own, nullptr);
    EXPECT_EQ(withOwn.kind(), map_source::kOwnMapKind);
    EXPECT_EQ(withOwn.sharedMap(), nullptr);
    // Cut bytes attach nothing: the entry's own kind.
    entry.attachedMapBytes.resize(entry.attachedMapBytes.size() / 2);
    const MapSource cut(location(), &entry, nullptr, nullptr);
    EXPECT_EQ(cut.sharedMap(), nullptr);
    EXPECT_EQ(cut.kind(), map_source::kLocationKind);
}

TEST_F(MapScreensTest, ASourceOwnsDeepCopiesOfItsSharedMapAndRefusesUnsoundBytes) {
    auto shared = std::make_unique<SharedMap>();
    shared->name = String("Canyon run");
    shared->author = String("Friend");
    shared->gameMode = 0;
    shared->templ = findInTable54(String("standard_pairing"), nullptr);
    shared->mapText = "map\n5\n3\n#####\n#1.2#\n#####\n";
    MapSource source(nullptr, nullptr, nullptr, shared.get());
    shared.reset(); // the source's copy outlives the record it was given
    std::unique_ptr<MapSource> clone = source.clone();
    ASSERT_NE(source.sharedMap(), nullptr);
    ASSERT_NE(clone->sharedMap(), nullptr);
    EXPECT_NE(clone->sharedMap(), source.sharedMap());
    EXPECT_EQ(std::string(clone->getMapName().c_str()), "Canyon run");
    EXPECT_EQ(std::string(clone->authorText().c_str()), "Friend");
    EXPECT_EQ(clone->sharedMap()->templ, source.sharedMap()->templ);
    EXPECT_EQ(clone->sharedMap()->mapText, source.sharedMap()->mapText);
    // The wire form cut anywhere gives no record.
    ByteStream out(SharedMap::kCopyBytes);
    source.sharedMap()->encode(out);
    for (int32_t length = 0; length < out.getLength(); ++length) {
        ByteStream in(out.getData(), length);
        EXPECT_EQ(SharedMap::decode(in), nullptr) << length;
    }
    // A text longer than the copy stream holds is not copied: the source then has no shared map.
    SharedMap huge;
    huge.mapText.assign(SharedMap::kCopyBytes, '#');
    EXPECT_EQ(huge.copy(), nullptr);
    EXPECT_EQ(MapSource(nullptr, nullptr, nullptr, &huge).kind(), map_source::kNothingKind);
}

TEST_F(MapScreensTest, TheMinimapTakesTheFrameOfItsModeAndEntriesThatAreNoMapShowNone) {
    const MapDocument own = ownMap();
    auto locationPopup = createMapInfoPopup(location(), nullptr, nullptr, nullptr);
    ASSERT_NE(locationPopup->getClip(), nullptr);
    ASSERT_NE(locationPopup->minimap(), nullptr);
    EXPECT_EQ(shownFrame(*locationPopup->getClip()), 1);
    EXPECT_GT(locationPopup->minimap()->tileSymbols().size(), 0u);
    // The own map holds a 'Q' tile: the frame of such layouts, the minimap made from the map text.
    auto ownPopup = createMapInfoPopup(location(), nullptr, &own, nullptr);
    ASSERT_NE(ownPopup->minimap(), nullptr);
    EXPECT_EQ(shownFrame(*ownPopup->getClip()), 5);
    for (int32_t type : {14, 15, 17, 18}) {
        SCOPED_TRACE(type);
        ProfileEntry entry(type);
        auto popup = createMapInfoPopup(location(), &entry, nullptr, nullptr);
        EXPECT_EQ(popup->minimap(), nullptr);
        EXPECT_EQ(shownFrame(*popup->getClip()), 0);
    }
}

// The tile-set row names the minimap's centre, mode and side symbols; each mode puts them in its place
// (cells of 10 pixels on an 8 x 4 layout), and a row naming none leaves those places empty.
TEST_F(MapScreensTest, TheTileSetRowNamesTheMinimapsModeSymbols) {
    const Table47Data* meadow = findInTable47(String("meadow"), nullptr);
    ASSERT_NE(meadow, nullptr);
    const MinimapTileSet symbols = minimapTileSetOf(meadow);
    EXPECT_STREQ(symbols.prefix.c_str(), "minimap_meadow_");
    TileCodeGrid grid(8, 4);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 8; ++c) grid.setCode(c, r, '.');
    grid.setCode(1, 1, '8');
    grid.setCode(5, 1, '8');
    grid.setCode(3, 2, '5');
    struct Case {
        int32_t mode;
        std::vector<std::tuple<std::string, float, float, bool>> placed; // name, x, y, in the tile symbols
    };
    const std::vector<Case> cases = {
        {0, {{"minimap_centre", 40.0f, 20.0f, true}}},
        {5, {{"minimap_centre", 40.0f, 20.0f, true}, {"minimap_side_marker_left", 60.0f, 20.0f, false},
             {"minimap_side_marker_right", 60.0f, 300.0f, false}}},
        {8, {{"minimap_point", 35.0f, 19.0f, true}}},
        {2, {{"minimap_point", 15.0f, 9.0f, true}, {"minimap_point", 55.0f, 9.0f, true}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mode);
        std::vector<std::pair<const DisplayObject*, std::string>> made;
        auto maker = [&made](const String& name) -> std::unique_ptr<DisplayObject> {
            auto symbol = std::make_unique<Sprite>();
            made.emplace_back(symbol.get(), name.c_str());
            return symbol;
        };
        auto map = ArenaMinimap::create(symbols, test.mode, grid, 80.0f, 40.0f, 10.0f, maker);
        std::vector<std::tuple<std::string, float, float, bool>> placed;
        for (const auto& [object, name] : made) {
            if (name == minimap_exports::kFloor) continue;
            const auto& tiles = map->tileSymbols();
            const bool tile = std::find(tiles.begin(), tiles.end(), object) != tiles.end();
            placed.emplace_back(name, std::round(object->getX() * 10.0f) / 10.0f,
                                std::round(object->getY() * 10.0f) / 10.0f, tile);
        }
        EXPECT_EQ(placed, test.placed);
        // Without the row's names nothing but the floor shows in these modes.
        made.clear();
        auto bare = ArenaMinimap::create(minimapTileSetOf(nullptr), test.mode, grid, 80.0f, 40.0f, 10.0f, maker);
        for (const auto& [object, name] : made) EXPECT_EQ(name, minimap_exports::kFloor);
    }
    const MinimapTileSet none = minimapTileSetOf(findInTable47(String("meadow_night"), nullptr));
    EXPECT_TRUE(none.centreSymbol.isEmpty() && none.modeSymbol.isEmpty() && none.sideSymbolA.isEmpty());
}

TEST_F(MapScreensTest, TheDetailsButtonShowsTheMakersBadgeOfTheEntrysFirstValue) {
    struct Case {
        std::vector<int32_t> values;
        bool shown; // the details button
        int32_t badge; // the maker shown (0: none)
    };
    const Case cases[] = {
        {{2, 7}, true, 2}, // the first value names the maker
        {{4}, true, 4},
        {{9}, false, 0},   // no export for that maker
        {{0}, true, 0},    // any value the file has a maker's export for, 0 too
        {{-3}, false, 0},  // none for this one
        {{}, false, -1},   // no values: no badge at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values.size() << " values, first " << (c.values.empty() ? 0 : c.values[0]));
        ProfileEntry entry(14);
        entry.values = c.values;
        auto popup = createMapInfoPopup(location(), &entry, nullptr, nullptr);
        Button* details = popup->button(MapInfoPopup::Press::kDetails);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->isVisible(), c.shown);
        const CreatorBadge* badge = popup->creatorBadge();
        if (c.badge < 0) {
            EXPECT_EQ(badge, nullptr);
            continue;
        }
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->id(), c.badge);
        const DisplayObject* icon = details->getOwnerClip()->getChildByName("icon");
        EXPECT_EQ(icon != nullptr && icon == badge->clip(), c.shown) << "the badge stands in the icon's place";
    }
}

// The blocking flag is the popup's may-close test: its close button and the closes the popup manager asks
// for by the base's question leave it open while the flag is set.
TEST_F(MapScreensTest, ABlockedMapInfoPopupStaysOpen) {
    MapInfoPopup popup(std::make_unique<MapSource>(location(), nullptr, nullptr, nullptr));
    popup.blocking = true;
    const Panel& panel = popup;
    EXPECT_FALSE(panel.canClose());
    popup.press(MapInfoPopup::Press::kClose);
    popup.closeViaCloseButton();
    EXPECT_FALSE(popup.isClosing() || popup.isClosed());
    popup.blocking = false;
    EXPECT_TRUE(panel.canClose());
    popup.press(MapInfoPopup::Press::kClose);
    EXPECT_TRUE(popup.isClosing() || popup.isClosed());
}

TEST_F(MapScreensTest, ABadgeTakesTheIconsPlaceAndHeightAndAnotherIdReplacesIt) {
    auto popup = createMapInfoPopup(location(), nullptr, nullptr, nullptr);
    MovieClip* button = popup->button(MapInfoPopup::Press::kDetails)->getOwnerClip();
    ASSERT_NE(button, nullptr);
    DisplayObject* icon = button->getChildByName("icon");
    ASSERT_NE(icon, nullptr);
    icon->setPosition(12.0f, -7.0f);
    CreatorBadge badge(button, icon);
    EXPECT_FALSE(badge.setIdIfPositive(0));
    EXPECT_EQ(badge.id(), 0);
    EXPECT_EQ(button->getChildByName("icon"), icon) << "an id below 1 leaves the icon";
    // The sample icon has no height: the badge keeps its own size, at the icon's place.
    ASSERT_TRUE(badge.setId(3, true));
    ASSERT_NE(badge.clip(), nullptr);
    EXPECT_EQ(button->getChildByName("icon"), badge.clip());
    EXPECT_FLOAT_EQ(badge.clip()->getX(), 12.0f);
    EXPECT_FLOAT_EQ(badge.clip()->getY(), -7.0f);
    const float ownHeight = badge.clip()->getHeight();
    ASSERT_GT(ownHeight, 0.0f);
    EXPECT_FALSE(badge.setId(5, true)) << "no such export";
    EXPECT_EQ(badge.id(), 3);
    ASSERT_TRUE(badge.setIdIfPositive(1)) << "another id replaces the badge";
    EXPECT_EQ(badge.id(), 1);
    EXPECT_EQ(button->getChildByName("icon"), badge.clip());
    // Over a place twice the export's height, a fitted badge is scaled to it; one not fitted is not.
    MovieClip* tall = const_cast<MovieClip*>(badge.clip());
    tall->setScale(2.0f);
    CreatorBadge fitted(button, tall);
    ASSERT_TRUE(fitted.setId(2, true));
    EXPECT_NEAR(fitted.clip()->getHeight(), 2.0f * ownHeight, 0.01f);
    CreatorBadge unfitted(button, const_cast<MovieClip*>(fitted.clip()));
    ASSERT_TRUE(unfitted.setId(4, false));
    EXPECT_NEAR(unfitted.clip()->getHeight(), ownHeight, 0.01f);
    EXPECT_FALSE(CreatorBadge(button, nullptr).setId(1, true)) << "no icon place";
}

TEST_F(MapScreensTest, AMapLevelComesFromTheThresholdsOfTheSettingsRowAndNamesItsText) {
    struct Case {
        int32_t value;
        int32_t level;
        const char* text;
    };
    ScopedTestTexts texts;
    texts.set("TID_MAP_LEVEL_0", "Beginner");
    texts.set("TID_MAP_LEVEL_1", "Skilled");
    texts.set("TID_MAP_LEVEL_2", "Expert");
    // The sample thresholds are 10, 20 and 30: the first at least the value, else the last.
    const Case cases[] = {{-4, 0, "Beginner"}, {5, 0, "Beginner"}, {10, 0, "Beginner"}, {11, 1, "Skilled"},
                          {20, 1, "Skilled"}, {30, 2, "Expert"}, {35, 2, "Expert"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(levelIndexFor(c.value), c.level);
        EXPECT_EQ(std::string(levelText(c.value).c_str()), c.text);
    }
}

TEST_F(MapScreensTest, TheNameButtonShowsOnlyForANamedMap) {
    const MapDocument named = ownMap();
    const MapDocument unnamed = ownMap("");
    auto shown = createMapInfoPopup(nullptr, nullptr, &named, nullptr);
    auto hidden = createMapInfoPopup(nullptr, nullptr, &unnamed, nullptr);
    ASSERT_NE(shown->button(MapInfoPopup::Press::kName), nullptr);
    EXPECT_TRUE(shown->button(MapInfoPopup::Press::kName)->isVisible());
    EXPECT_EQ(text(shown->button(MapInfoPopup::Press::kName)->getOwnerClip(), "name_text"), "Player map: Meadow remix");
    EXPECT_EQ(text(shown->getClip(), "creator_text"), "Quill");
    ASSERT_NE(hidden->button(MapInfoPopup::Press::kName), nullptr);
    EXPECT_FALSE(hidden->button(MapInfoPopup::Press::kName)->isVisible());
    EXPECT_TRUE(showMapNameBubble(nullptr, hidden->source()).isEmpty());
}

// The draft's intro shows the popup without its buttons and ignores presses; leaving the intro brings back
// what was shown, except an extra button hidden meanwhile. An unanimated popup has done its opening.
// The extra button shows while the home flags the map's mode (its bit of the settings' value 28), except
// for entries of types 14, 15 and 17 (a type-17 entry has no mode to flag); pressed, it opens the home's indexed list popup for the context's
// queue value with the mode as its list value. Outside the home it stays hidden and opens nothing.
TEST_F(MapScreensTest, TheExtraButtonFollowsTheHomesFlaggedModeAndOpensItsIndexedPopup) {
    const int32_t mode = location()->getReferencedGameMode();
    ASSERT_GE(mode, 0);
    ASSERT_LT(mode, 31);
    {
        MapInfoPopup outside(std::make_unique<MapSource>(location(), nullptr, nullptr, nullptr));
        ASSERT_NE(outside.button(MapInfoPopup::Press::kExtra), nullptr);
        EXPECT_FALSE(outside.button(MapInfoPopup::Press::kExtra)->isVisible());
        EXPECT_FALSE(MapInfoPopup::openModeListPopup(mode));
    }
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    ModeManager* previousModes = getModeManager();
    HomeMode& home = enterCurrentHome(session, modes, LongId(1, 7));
    HomeContext& context = const_cast<HomeContext&>(*home.context());
    context.queueValue = 12;
    const bool hadPopups = PopupManager::findInstance() != nullptr;
    PopupManager::createInstance();
    enum Flags { kNone, kItsMode, kAllButItsMode };
    const struct {
        Flags flags;
        int32_t entryType; // -1: a location only
        bool shown;
    } cases[] = {{kNone, -1, false}, {kItsMode, -1, true}, {kAllButItsMode, -1, false},
                 {kItsMode, 9, true}, {kItsMode, 14, false}, {kItsMode, 15, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.entryType);
        std::unique_ptr<ProfileEntry> entry = c.entryType >= 0 ? std::make_unique<ProfileEntry>(c.entryType) : nullptr;
        auto source = std::make_unique<MapSource>(location(), entry.get(), nullptr, nullptr);
        const int32_t shownMode = source->getGameMode();
        ASSERT_GE(shownMode, 0);
        ASSERT_LT(shownMode, 31);
        const int32_t bit = 1 << shownMode;
        context.getLinkedContext()->removeConfigValue(28);
        context.getLinkedContext()->addConfigValue(28, c.flags == kNone ? 0 : c.flags == kItsMode ? bit : ~bit);
        MapInfoPopup popup(std::move(source));
        ASSERT_NE(popup.button(MapInfoPopup::Press::kExtra), nullptr);
        EXPECT_EQ(popup.button(MapInfoPopup::Press::kExtra)->isVisible(), c.shown);
    }
    MapInfoPopup popup(std::make_unique<MapSource>(location(), nullptr, nullptr, nullptr));
    popup.press(MapInfoPopup::Press::kExtra);
    auto* list = dynamic_cast<IndexedPopup*>(PopupManager::findInstance()->findPopupByType(IndexedPopup::kKind));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->index(), 12);
    EXPECT_EQ(list->listValue(), mode);
    list->close();
    if (!hadPopups) PopupManager::destroyInstance();
    modes.reset();
    setModeManager(previousModes);
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
}

// The description takes its wider field when a score record, the home's flag on the mode or the entry's
// list is there, or for entries of type 9; else the narrow one.
TEST_F(MapScreensTest, TheWiderDescriptionComesWithAScoreAFlagAListOrTypeNine) {
    const int32_t mode = location()->getReferencedGameMode();
    ASSERT_GE(mode, 0);
    ASSERT_LT(mode, 31);
    ASSERT_NE(mode, 6);
    ASSERT_NE(mode, 9);
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    ModeManager* previousModes = getModeManager();
    HomeMode& home = enterCurrentHome(session, modes, LongId(1, 7));
    HomeContext& context = const_cast<HomeContext&>(*home.context());
    const struct {
        const char* what;
        int32_t entryType; // -1: a location only
        std::vector<int32_t> values;
        bool flagged;
        bool wide;
    } cases[] = {
        {"a location only", -1, {}, false, false},
        {"a location of a flagged mode", -1, {}, true, true},
        {"an entry without a list", 3, {}, false, false},
        {"an entry of a flagged mode", 3, {}, true, true},
        {"an entry's list", 3, {4}, false, true},
        {"a score record", 16, {1, 2, 3, 4, 5, 6}, false, true},
        {"type 9", 9, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ProfileEntry> entry = c.entryType >= 0 ? std::make_unique<ProfileEntry>(c.entryType) : nullptr;
        if (entry != nullptr) {
            entry->storedKind = mode;
            entry->values = c.values;
        }
        context.getLinkedContext()->removeConfigValue(28);
        context.getLinkedContext()->addConfigValue(28, c.flagged ? 1 << mode : 0);
        MapInfoPopup popup(std::make_unique<MapSource>(location(), entry.get(), nullptr, nullptr));
        const MovieClip* clip = popup.getClip();
        ASSERT_NE(clip, nullptr);
        const DisplayObject* wide = clip->getChildByName("desc_text_wide");
        const DisplayObject* narrow = clip->getChildByName("desc_text");
        ASSERT_NE(wide, nullptr);
        ASSERT_NE(narrow, nullptr);
        EXPECT_EQ(wide->isVisible(), c.wide);
        EXPECT_EQ(narrow->isVisible(), !c.wide);
        EXPECT_FALSE(text(clip, c.wide ? "desc_text_wide" : "desc_text").empty());
    }
    context.getLinkedContext()->removeConfigValue(28);
    modes.reset();
    setModeManager(previousModes);
    ModeManager::setModeFactory(ModeKind::kHome, nullptr);
}

// The header: the events of types 14, 15, 17 and 18 in their own colour; any other map in the colour its
// mode row's colour column gives (0 when that is empty, whatever the next column holds), over its name.
TEST_F(MapScreensTest, TheHeaderTakesTheEventColourOrTheModeRowsColourColumn) {
    const int32_t mode = location()->getReferencedGameMode();
    auto* row = const_cast<Table48Data*>(findTable48ByGameMode(mode));
    ASSERT_NE(row, nullptr);
    const String keptColour = row->getText17();
    const String keptNext = row->getText18();
    const auto rgba = [](uint32_t argb) {
        return std::array<float, 4>{((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                                    (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f};
    };
    const struct {
        const char* what;
        int32_t entryType; // -1: a location only
        const char* colourColumn;
        const char* nextColumn;
        uint32_t colour;
    } cases[] = {
        {"the colour column", -1, "0xFF336699", "0xFF112233", 0xFF336699u},
        {"a decimal colour", -1, "-677070", "", 0xFFF5AB32u},
        {"an empty colour column", -1, "", "0xFF112233", 0u},
        {"both empty", -1, "", "", 0u},
        {"type 14", 14, "0xFF336699", "", 0xFFF5AB32u},
        {"type 15", 15, "0xFF336699", "", 0xFFF5AB32u},
        {"type 17", 17, "0xFF336699", "", 0xFFF5AB32u},
        {"type 18", 18, "0xFF336699", "", 0xFFF5AB32u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        row->getCsvRow()->setStringByName("Text17", String(c.colourColumn));
        row->getCsvRow()->setStringByName("Text18", String(c.nextColumn));
        std::unique_ptr<ProfileEntry> entry = c.entryType >= 0 ? std::make_unique<ProfileEntry>(c.entryType) : nullptr;
        MapInfoPopup popup(std::make_unique<MapSource>(location(), entry.get(), nullptr, nullptr));
        const TextField* header = popup.getClip() != nullptr ? popup.getClip()->findTextField("header_text") : nullptr;
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->getTextColour(), rgba(c.colour));
        if (c.entryType < 0) {
            EXPECT_EQ(header->getText(), popup.source().getMapName());
        }
    }
    row->getCsvRow()->setStringByName("Text17", keptColour);
    row->getCsvRow()->setStringByName("Text18", keptNext);
}

// The action button (events of types 14 and 15): with tickets left, or without an entry, it opens the
// paged popup over the map's name; without tickets a notice instead.
TEST_F(MapScreensTest, TheActionButtonOpensThePagedPopupWithTicketsAndANoticeWithout) {
    const bool hadPopups = PopupManager::findInstance() != nullptr;
    PopupManager::createInstance();
    PopupManager& popups = *PopupManager::findInstance();
    const struct {
        int32_t entryType; // -1: no entry
        int32_t count;
        int shownKind;
    } cases[] = {{-1, 0, ListContentPopup::kKind}, {14, 2, ListContentPopup::kKind}, {14, 0, TextPopup::kNoticeKind},
                 {15, -1, TextPopup::kNoticeKind}, {15, 1, ListContentPopup::kKind}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entryType << " " << c.count);
        std::unique_ptr<ProfileEntry> entry = c.entryType >= 0 ? std::make_unique<ProfileEntry>(c.entryType) : nullptr;
        if (entry != nullptr) entry->count = c.count;
        MapInfoPopup popup(std::make_unique<MapSource>(location(), entry.get(), nullptr, nullptr));
        popup.press(MapInfoPopup::Press::kAction);
        EXPECT_EQ(popup.actionPresses, 1);
        Popup* shown = popups.findPopupByType(c.shownKind);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(popups.findPopupByType(c.shownKind == ListContentPopup::kKind ? TextPopup::kNoticeKind
                                                                                : ListContentPopup::kKind),
                  nullptr);
        if (c.shownKind == TextPopup::kNoticeKind) {
            EXPECT_EQ(std::string(static_cast<TextPopup*>(shown)->getText().c_str()),
                      "You have no tickets for this event yet.");
        }
        shown->close();
        popups.update(1.0f);
    }
    if (!hadPopups) PopupManager::destroyInstance();
}

TEST_F(MapScreensTest, TheIntroModeHidesTheButtonsAndHideExtraKeepsTheExtraHidden) {
    ProfileEntry result(16);
    const std::array<int32_t, 6> score = {1, 2, 3, -4, 5, 6};
    MapInfoPopup popup(std::make_unique<MapSource>(location(), &result, nullptr, nullptr), score);
    EXPECT_TRUE(popup.isOpeningDone());
    Button* scoreButton = popup.button(MapInfoPopup::Press::kScore);
    ASSERT_NE(scoreButton, nullptr);
    ASSERT_TRUE(scoreButton->isVisible());
    popup.setIntroMode(true);
    EXPECT_TRUE(popup.introMode());
    EXPECT_FALSE(scoreButton->isVisible());
    popup.press(MapInfoPopup::Press::kScore);
    EXPECT_FALSE(popup.panelShown(1)); // presses do nothing in the intro
    popup.hideExtra();
    popup.setIntroMode(false);
    EXPECT_TRUE(scoreButton->isVisible());
    if (Button* extra = popup.button(MapInfoPopup::Press::kExtra)) {
        EXPECT_FALSE(extra->isVisible());
    }
    popup.press(MapInfoPopup::Press::kScore);
    EXPECT_TRUE(popup.panelShown(1));
}

// The countdown area shows the seconds the draft gives: hidden until then and below 0, the
// bar clip at one frame a second up to its last.
TEST_F(MapScreensTest, TheMapPopupsCountdownAreaShowsTheSecondsItIsGiven) {
    auto popup = createMapInfoPopup(location(), nullptr, nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    auto* content = dynamic_cast<MovieClip*>(popup->getClip()->findDescendantByName(String("countdown_area")));
    ASSERT_NE(content, nullptr);
    MovieClip* bars = content->findMovieClip("countdown_clip");
    ASSERT_NE(bars, nullptr);
    EXPECT_FALSE(content->isVisible());
    const struct {
        int32_t seconds;
        bool shown;
        const char* text;
        int frame;
    } cases[] = {{4, true, "4", 4}, {25, true, "25", MapInfoPopup::kCountdownFrames - 1}, {0, true, "0", 0}, {-1, false, "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        popup->setCountdown(c.seconds);
        EXPECT_EQ(content->isVisible(), c.shown);
        const TextField* number = content->findTextField("countdown_text");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(std::string(number->getText().c_str()), c.text);
        EXPECT_EQ(bars->getCurrentFrame(), c.frame);
    }
}

// The room-found popup's view of an arena row is the minimap of its layout at the size asked; a row
// without a map or a size of nothing gives none.
TEST_F(MapScreensTest, TheRoomMapViewIsTheMinimapOfTheRowsLayout) {
    installTeamDraftIntroMaps();
    EXPECT_EQ(roomMapViewMaker(), &createRoomMapView);
    setIntroMapPopupMaker(nullptr);
    setRoomMapViewMaker(nullptr);
    std::unique_ptr<DisplayObject> view = createRoomMapView(location(), 200.0f, 140.0f);
    auto* minimap = dynamic_cast<ArenaMinimap*>(view.get());
    ASSERT_NE(minimap, nullptr);
    EXPECT_FALSE(minimap->tileSymbols().empty());
    EXPECT_EQ(createRoomMapView(location(), 0.0f, 140.0f), nullptr);
}

// The team draft's intro reaches the popup through its maker: a popup of kind 41 in intro mode for the
// room's row, whose two closing clips play when the intro nears its end.
TEST_F(MapScreensTest, TheDraftsIntroMakerBuildsTheMapPopupInIntroModeWithItsClosingClips) {
    installTeamDraftIntroMaps();
    ASSERT_EQ(introMapPopupMaker(), &createIntroMapPopup);
    std::unique_ptr<Popup> made = introMapPopupMaker()(location());
    setIntroMapPopupMaker(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getPopupKind(), IntroMapPopup::kKind);
    auto* popup = dynamic_cast<MapInfoPopup*>(made.get());
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->introMode());
    EXPECT_EQ(popup->source().location(), location());
    auto* top = dynamic_cast<MovieClip*>(popup->getClip()->findDescendantByName(String("intro_close_top")));
    ASSERT_NE(top, nullptr);
    popup->playClosingAnimations();
    EXPECT_EQ(popup->closingAnimationsPlayed(), 2);
    EXPECT_EQ(top->getPlayState(), MovieClip::kPlayingToEnd);
    EXPECT_EQ(top->getRangeEnd(), 2);
}

TEST_F(MapScreensTest, TheScoreRowsPairTheRecordAndTheScoreButtonTogglesTheirPanel) {
    ProfileEntry result(16);
    const std::array<int32_t, 6> score = {1, 2, 3, -4, 5, 6};
    MapInfoPopup popup(std::make_unique<MapSource>(location(), &result, nullptr, nullptr), score);
    const MovieClip* rows = popup.getClip()->findMovieClip("info_panel_1")->findMovieClip("rows");
    EXPECT_EQ(text(rows, "row_1"), "Wins: 1 pts / -4");
    EXPECT_EQ(text(rows, "row_2"), "Best: 3 pts / 6 pts");
    EXPECT_EQ(text(rows, "row_3"), "Rank: 2 pts / 5 pts");
    EXPECT_TRUE(popup.button(MapInfoPopup::Press::kScore)->isVisible());
    EXPECT_FALSE(popup.panelShown(1));
    popup.press(MapInfoPopup::Press::kScore);
    EXPECT_TRUE(popup.panelShown(1));
    popup.onTouchBegin(TouchEvent());
    EXPECT_FALSE(popup.panelShown(1));
    // A blocking popup stays open on its close button.
    popup.blocking = true;
    EXPECT_FALSE(popup.canClose());
}

// A team map's description: mode 6 is described as played alone unless the player's profile holds an
// entry of the map's entry type or that type is 5 or 11 (15 is an event's, described apart); mode 9 always
// as played together.
TEST_F(MapScreensTest, AModeSixMapIsDescribedAsPlayedAloneWithoutAMatchingProfileEntry) {
    const std::string alone = "Play alone or with a friend.";
    const std::string together = "Play with friends and collect together.";
    HomeModel* previous = currentHomeModel();
    const struct {
        const char* what;
        int32_t mode, type;
        int32_t held; // the profile holds an entry of this id (-1: no home model at all)
        const std::string& description;
    } cases[] = {
        {"the profile holds the type", 6, 7, 7, together},
        {"the profile holds another", 6, 7, 8, alone},
        {"outside the home", 6, 7, -1, alone},
        {"type 5", 6, 5, 8, together},
        {"type 11", 6, 11, 8, together},
        {"mode 9", 9, 7, 8, together},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HomeModel model;
        model.addProfileEntry(std::make_unique<ProfileEntry>(c.held));
        setCurrentHomeModel(c.held >= 0 ? &model : nullptr);
        ProfileEntry entry(c.type);
        entry.storedKind = c.mode;
        MapInfoPopup popup(std::make_unique<MapSource>(location(), &entry, nullptr, nullptr));
        EXPECT_EQ(text(popup.getClip(), "desc_text"), c.description);
    }
    setCurrentHomeModel(previous);
}

TEST_F(MapScreensTest, TheEventTextFillsItsPlaceholdersAndKeepsTheMissingOnes) {
    const Table49Data* row = findTable49RowById(event_info::kEventEntryId);
    ASSERT_NE(row, nullptr);
    ScopedTestTexts texts;
    texts.set("TID_EVENT_WEEKLY", "Weekly brawl");
    texts.set("TID_EVENT_WEEKLY_TEXT", "<event>: <count> wins so far, <hours> hours left. Prize: <reward>");
    struct Case {
        int64_t seconds;
        const char* hours;
    };
    for (const Case& c : {Case{7200, "2"}, Case{7199, "1"}, Case{0, "0"}}) {
        const std::string text = eventInfoText(*row, EventProgress{5, c.seconds}).c_str();
        EXPECT_NE(text.find(std::string("5 wins so far, ") + c.hours + " hours left"), std::string::npos) << text;
        EXPECT_EQ(text.find("<count>"), std::string::npos);
        EXPECT_NE(text.find("Weekly brawl"), std::string::npos) << text;
        EXPECT_NE(text.find("<reward>"), std::string::npos) << "no reward: its placeholder stays";
    }
    // The progress of a model: the counts of entries 20 to 29, the time of the first of them.
    HomeModel model;
    for (int32_t id : {19, 21, 20, 30}) {
        auto entry = std::make_unique<ProfileEntry>(id);
        entry->count = id;
        entry->countA = 100 * id;
        entry->countB = 100 * id + 3600;
        model.addProfileEntry(std::move(entry));
    }
    const EventProgress progress = eventProgressOf(&model);
    EXPECT_EQ(progress.countSum, 41);
    EXPECT_EQ(progress.secondsLeft, 3600);
    EventInfoPopup popup(*model.findProfileEntry(20), &model);
    EXPECT_EQ(popup.eventRow(), row);
    EXPECT_EQ(text(popup.getClip(), "title"), "Weekly brawl");
    EXPECT_EQ(text(popup.getClip(), "desc_text"), std::string(popup.description().c_str()));
}

// The artwork list names a downloaded artwork as soon as the download directory has it, whether or not its
// file holds the event's export; the row's own clip file is never listed.
TEST_F(MapScreensTest, TheEventArtworkListNamesOnlyTheDownloadedArtworkInUse) {
    const Table49Data* row = findTable49RowById(event_info::kEventEntryId);
    ASSERT_NE(row, nullptr);
    DirectoryRegistry::instance().setDirectory(DirectoryRegistry::kThemeFiles, String("clips"));
    const struct {
        const char* themeFile;
        std::vector<std::string> names;
    } cases[] = {
        {"", {}},
        {"theme_spring.qc", {"theme_spring.qc"}}, // present, without the event's export
        {"no_such_file.qc", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.themeFile);
        ProfileEntry event(20);
        event.themeFile = String(c.themeFile);
        std::unique_ptr<MovieClip> clip = createMapScreenClip(String(map_screen_clips::kEventInfoExport));
        ASSERT_NE(clip, nullptr);
        std::vector<String> names;
        showEventArtwork(*clip, *row, names, &event);
        std::vector<std::string> listed;
        for (const String& name : names) listed.emplace_back(name.c_str());
        EXPECT_EQ(listed, c.names);
    }
    DirectoryRegistry::instance().removeDirectory(DirectoryRegistry::kThemeFiles);
}

// The event entry (entry 20: the entry itself, else the model's) names the event's text through its text
// reference and its reward by the reward's display name.
TEST_F(MapScreensTest, TheEventEntrysTextReferenceAndRewardFillTheEventText) {
    const Table49Data* row = findTable49RowById(event_info::kEventEntryId);
    ASSERT_NE(row, nullptr);
    ScopedTestTexts texts;
    texts.set("TID_EVENT_WEEKLY", "Weekly brawl");
    texts.set("TID_EVENT_WEEKLY_TEXT", "<event>. Prize: <reward>");
    texts.set("TID_CLASS_3", "archer");
    texts.set("TID_REWARD_CHOICE_OF_CLASS", "an <CLASS> of your choice");
    ProfileEntry event(20);
    event.textRef = std::make_unique<LocalizedText>(0, String("Night brawl"));
    event.reward = std::make_unique<RewardEntry>(23, 1, nullptr, 3);
    ProfileEntry textOnly(20);
    textOnly.textRef = std::make_unique<LocalizedText>(2, String("unused"));
    const struct {
        const ProfileEntry* entry;
        const char* expected;
    } cases[] = {
        {&event, "Night brawl. Prize: an archer of your choice"},
        {&textOnly, "Weekly brawl. Prize: <reward>"}, // kind 2: the row's own text
        {nullptr, "Weekly brawl. Prize: <reward>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(eventInfoText(*row, EventProgress{}, c.entry).c_str()), c.expected);
    }
    // Which entry is the event entry.
    HomeModel model;
    model.addProfileEntry(std::make_unique<ProfileEntry>(20));
    ProfileEntry other(21);
    EXPECT_EQ(eventEntryOf(&event, &model), &event);
    EXPECT_EQ(eventEntryOf(&other, &model), model.findProfileEntry(20));
    EXPECT_EQ(eventEntryOf(&other, nullptr), nullptr);
}

TEST_F(MapScreensTest, AMapStatusShowsItsShareWithTheColourOfItsHalf) {
    struct Case {
        int32_t status, tallyA, tallyB;
        const char* expected;
        bool emphasised;
    };
    const Case cases[] = {
        {4, 1, 3, "Voting: <c2>25%</c> liked it", true},
        {4, 2, 2, "Voting: <c1>50%</c> liked it", true},
        {4, 0, 0, "Voting starts soon", true},
        {8, 0, 0, "Featured: <c2>0%</c> liked it", true},
        {5, 9, 9, "Published", false},
        {42, 0, 0, "Draft", false},
    };
    for (const Case& c : cases) {
        MapDocument map;
        map.status = c.status;
        map.tallyA = c.tallyA;
        map.tallyB = c.tallyB;
        bool emphasised = !c.emphasised;
        EXPECT_EQ(std::string(userMapStatusText(map, emphasised, nullptr).c_str()), c.expected) << c.status;
        EXPECT_EQ(emphasised, c.emphasised) << c.status;
    }
    // Under review with no target: no share to divide by.
    MapDocument review;
    review.status = 2;
    review.progress = 4;
    bool emphasised = false;
    const std::string text = userMapStatusText(review, emphasised, nullptr).c_str();
    EXPECT_NE(text.find("4 of"), std::string::npos) << text;
    EXPECT_NE(text.find(">0%"), std::string::npos) << text;
}

// A card host with a fixed label choice, mode-art wish and open-state hold.
class TestCardHost final : public ModeEntryCardHost {
public:
    explicit TestCardHost(int32_t choice = 0, bool art = false, bool blocks = false)
        : choice_(choice), art_(art), blocks_(blocks) {}
    bool wantsModeArt() const override { return art_; }
    int32_t getTextStyle() const override { return 0; }
    int32_t getLabelChoice(int32_t) const override { return choice_; }
    bool blocksOpenState() const override { return blocks_; }

private:
    int32_t choice_;
    bool art_;
    bool blocks_;
};

TEST_F(MapScreensTest, ARestrictedCardRefusesTheRestrictedModesButSix) {
    TestCardHost host(0);
    // A theme step (entry kinds 20 to 29) keeps its button enabled whatever its mode.
    const struct {
        int32_t entryKind, modeKind;
        bool disabled, enabled;
    } cases[] = {{3, 7, true, false}, {3, 6, false, true}, {3, 0, false, true}, {21, 7, true, true}, {21, 0, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entryKind << " " << c.modeKind);
        ProfileEntry entry(c.entryKind);
        entry.storedKind = c.modeKind;
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry, nullptr);
        card.restrictModes = true;
        card.build();
        EXPECT_EQ(card.disabled(), c.disabled);
        EXPECT_EQ(card.isEnabled(), c.enabled);
    }
}

TEST_F(MapScreensTest, ACounterCardShowsTheLabelItsHostChooses) {
    ProfileEntry entry(16);
    for (const auto& [choice, label] : {std::pair{2, "l2"}, std::pair{1, "l1"}, std::pair{0, "empty"}}) {
        TestCardHost host(choice);
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry, nullptr);
        card.build();
        EXPECT_EQ(std::string(card.stateLabel().c_str()), label);
        ASSERT_NE(card.cardClip(), nullptr);
        EXPECT_EQ(card.cardClip()->getFrameLabel(card.cardClip()->getCurrentFrame()), card.stateLabel());
    }
}

// An event entry (kinds 14 and 15) shows the number of its number row (a level row's Int1): its own
// badge's numbered part stops at that number's frame and the content's number text says it; no row: 0.
TEST_F(MapScreensTest, AnEventEntryShowsItsNumberRowsNumberOnItsBadgeAndInItsContent) {
    const GameData* level = findInTable73(String("level_row_1"), nullptr);
    ASSERT_NE(level, nullptr);
    const int32_t number = level->getIntByColumnName(String("Int1"));
    ASSERT_GT(number, 0);
    TestCardHost host(0);
    const struct {
        int32_t kind;
        bool withRow;
        const char* badge;
        const char* other;
    } cases[] = {{14, true, "event_badge_14", "event_badge_15"},
                 {15, true, "event_badge_15", "event_badge_14"},
                 {14, false, "event_badge_14", "event_badge_15"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.withRow);
        ProfileEntry entry(c.kind);
        if (c.withRow) entry.numberRow = level;
        const int32_t shown = c.withRow ? number : 0;
        EXPECT_EQ(entry.shownNumber(), shown);
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry, nullptr);
        card.build();
        ASSERT_NE(card.cardClip(), nullptr);
        const MovieClip* numbered = card.cardClip()->findMovieClip(c.badge)->findMovieClip("number");
        ASSERT_NE(numbered, nullptr);
        EXPECT_EQ(std::string(numbered->getFrameLabel(numbered->getCurrentFrame()).c_str()), std::to_string(shown));
        const MovieClip* other = card.cardClip()->findMovieClip(c.other)->findMovieClip("number");
        EXPECT_EQ(other->getCurrentFrame(), 0) << "the other badge is left alone";
        ASSERT_NE(card.content(), nullptr);
        EXPECT_EQ(text(card.content(), "number_text"), "Event " + std::to_string(shown));
    }
    ProfileEntry other(5);
    other.numberRow = level;
    ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &other, nullptr, nullptr), &other, nullptr);
    card.build();
    EXPECT_EQ(text(card.content(), "number_text"), "") << "only the event entries show a number";
}

// The content's counters field shows only for kind 9: its two counts and their difference.
TEST_F(MapScreensTest, AKindNineCardShowsItsTwoCountersAndTheirDifference) {
    TestCardHost host(0);
    const struct {
        int32_t kind;
        int32_t a, b;
        bool shown;
        const char* text;
    } cases[] = {{9, 0, 12, true, "0 / 12 (12)"}, {9, 0, 3, true, "0 / 3 (3)"}, {5, 0, 12, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ProfileEntry entry(c.kind);
        entry.countA = c.a;
        entry.countB = c.b;
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry, nullptr);
        card.build();
        // The card's kind-9 part shows, with its text, on kind-9 cards only.
        const TextField* part = card.cardClip()->findTextField("mode9_part");
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->isVisible(), c.shown);
        EXPECT_EQ(text(card.cardClip(), "mode9_part"), c.shown ? "Collect them all" : "");
        ASSERT_NE(card.content(), nullptr);
        const TextField* field = card.content()->findTextField("counters_text");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->isVisible(), c.shown);
        EXPECT_EQ(text(card.content(), "counters_text"), c.text);
    }
    ProfileEntry running(9);
    running.countA = 40;
    running.countB = 25;
    EXPECT_EQ(std::string(entryCountersText(running).c_str()), "40 / 25 (-15)");
}

// A featured entry (kind 18) titles its card with its own two texts, each the stored one when the entry
// has none.
TEST_F(MapScreensTest, AFeaturedEntryShowsItsOwnTwoTextsOrTheStoredOnes) {
    std::unique_ptr<MovieClip> card = createMapScreenClip(String(map_screen_clips::kModeCardExport));
    ASSERT_NE(card, nullptr);
    MovieClip* content = card->findMovieClip("content");
    ASSERT_NE(content, nullptr);
    const struct {
        const char* title;
        const char* detail;
        const char* shownTitle;
        const char* shownDetail;
    } cases[] = {{"Winter cup", "Two days left", "Winter cup", "Two days left"},
                 {"", "", "Featured map", "This week only"},
                 {"Winter cup", "", "Winter cup", "This week only"},
                 {"", "Two days left", "Featured map", "Two days left"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.title << " / " << c.detail);
        ProfileEntry entry(18);
        entry.title = String(c.title);
        entry.detail = String(c.detail);
        const MapSource source(location(), &entry, nullptr, nullptr);
        const MapSourceTexts texts = mapSourceTexts(content, source, 0, nullptr);
        EXPECT_EQ(std::string(texts.subtitle.c_str()), c.shownTitle);
        EXPECT_EQ(std::string(texts.detail.c_str()), c.shownDetail);
        EXPECT_EQ(text(content, "detail_text"), c.shownDetail);
    }
}

// A source with nothing (no maps yet) counts the maps the player may still make: the stored limit less
// the home model's count of made maps, never below 0; the whole limit without a home model.
TEST_F(MapScreensTest, TheNoMapsTextCountsTheMapsThePlayerMayStillMake) {
    std::unique_ptr<MovieClip> card = createMapScreenClip(String(map_screen_clips::kModeCardExport));
    ASSERT_NE(card, nullptr);
    MovieClip* content = card->findMovieClip("content");
    ASSERT_NE(content, nullptr);
    const MapSource nothing(nullptr, nullptr, nullptr, nullptr);
    HomeModel* previous = currentHomeModel();
    setCurrentHomeModel(nullptr);
    // The stored limit is the built-in 1000 here.
    EXPECT_EQ(std::string(mapSourceTexts(content, nothing, 0, nullptr).info.c_str()), "1000 of 1000 maps free");
    const struct {
        int32_t made;
        const char* info;
    } cases[] = {{0, "1000 of 1000 maps free"}, {2, "998 of 1000 maps free"}, {1000, "0 of 1000 maps free"},
                 {1200, "0 of 1000 maps free"}};
    for (const auto& c : cases) {
        HomeModel model;
        model.addConfigValue(kOwnMapCountValueId, c.made);
        setCurrentHomeModel(&model);
        EXPECT_EQ(std::string(mapSourceTexts(content, nothing, 0, nullptr).info.c_str()), c.info) << c.made;
        EXPECT_EQ(text(content, "info_text"), c.info);
    }
    setCurrentHomeModel(previous);
}

// A theme step that does not run shows the theme's counter and its first frame, unless the home model
// lists the step among its event kinds: then no counter, and the running frame.
// A theme step's card is its row's export (with the card suffix unless the host wants mode art) from the
// row's file, or the stored file's; when neither holds it the card has no clip.
TEST_F(MapScreensTest, AThemeStepsCardIsItsRowsExportOrNoClip) {
    for (const bool art : {true, false}) {
        SCOPED_TRACE(art);
        TestCardHost host(0, art);
        ProfileEntry step(20);
        setThemeValue(step, ThemeValue::kTableRowId, 3); // theme_spring: ui/main.qc has no theme_spring_card
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &step, nullptr, nullptr), &step, nullptr);
        card.build();
        EXPECT_EQ(std::string(card.exportName().c_str()), art ? "theme_spring" : "theme_spring_card");
        EXPECT_EQ(card.cardClip() != nullptr, art);
    }
}

TEST_F(MapScreensTest, AListedThemeStepShowsNoCounterAndStandsAsRunning) {
    TestCardHost host(0);
    HomeModel* previous = currentHomeModel();
    const struct {
        bool listed;
        int32_t countA;
        bool counter;
        int frame;
    } cases[] = {{false, 0, true, 0}, {true, 0, false, 1}, {false, 30, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listed << " " << c.countA);
        HomeModel model;
        if (c.listed) model.eventKinds = {5, 21, 9};
        setCurrentHomeModel(&model);
        ProfileEntry step(21);
        step.countA = c.countA;
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &step, nullptr, nullptr), &step, nullptr);
        card.build();
        ASSERT_NE(card.cardClip(), nullptr);
        EXPECT_EQ(!text(card.cardClip(), "counter_text").empty(), c.counter);
        EXPECT_EQ(card.cardClip()->getCurrentFrame(), c.frame);
    }
    setCurrentHomeModel(previous);
}

TEST_F(MapScreensTest, AnEntryWithTimeLeftRunsInItsTimerPartAndCountsDown) {
    TestCardHost host(0);
    ProfileEntry timed(5);
    timed.countA = 90;
    ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &timed, nullptr, nullptr), &timed, nullptr);
    card.build();
    ASSERT_NE(card.cardClip(), nullptr);
    EXPECT_TRUE(card.isRunning());
    EXPECT_EQ(std::string(card.stateLabel().c_str()), "count2");
    MovieClip* timer = card.cardClip()->findMovieClip("timer_part");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(card.content(), timer);
    EXPECT_TRUE(timer->isVisible());
    EXPECT_EQ(card.updateCountdown(), 90);
    const std::string shown = timer->findTextField("countdown_text")->getText().c_str();
    EXPECT_NE(shown.find("1 min 30 s"), std::string::npos) << shown;

    // Without time left the card does not run: the plain content, and a run-out countdown shows 0.
    ProfileEntry still(5);
    ModeEntryCard plain(&host, std::make_unique<MapSource>(location(), &still, nullptr, nullptr), &still, nullptr);
    plain.build();
    EXPECT_FALSE(plain.isRunning());
    EXPECT_EQ(plain.content(), plain.cardClip()->findMovieClip("content"));
    EXPECT_EQ(plain.updateCountdown(), 0);

    // A counted entry shows the label its host chooses whatever its time left, else its count label.
    ProfileEntry counter(16);
    counter.countA = 60;
    for (const auto& [choice, label] : {std::pair{2, "l2"}, std::pair{0, "count"}}) {
        TestCardHost chooser(choice);
        ModeEntryCard counted(&chooser, std::make_unique<MapSource>(location(), &counter, nullptr, nullptr), &counter, nullptr);
        counted.build();
        EXPECT_EQ(std::string(counted.stateLabel().c_str()), label) << choice;
        EXPECT_TRUE(counted.isRunning());
    }
}

TEST_F(MapScreensTest, ACardWritesItsEntrysOwnTextsByKindAndState) {
    // A home where every feature is reached (value 10018), whose best trophy total is 100 and whose
    // ticket matches ask for 300.
    PlayerState player;
    HomeLogic logic;
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    context->setModel(std::make_unique<HomeModel>());
    logic.init(std::move(context), &player, 0);
    logic.getHomeContext()->getModel()->addConfigValue(10018, 1);
    logic.getHomeContext()->getModel()->addConfigValue(10036, 300);
    logic.getProgress()->headValues[HomeSettings::kBestScoreTotal] = 100;
    const struct {
        int32_t kind;
        bool reached; // made with the home above (open), else without one
        int32_t timeLeft;
        int32_t level;
        const char* title;
        const char* limit;
    } cases[] = {
        {12, true, 0, 0, "Ticket match open", "From 300 trophies"},
        {9, true, 0, 0, "Open now", "Opened by your collection"},
        {5, false, 90, 0, "Running now: not open to you yet", "Running now: not open to you yet"},
        {12, false, 90, 0, "Tickets", "Earn tickets to take part"}, // the ticket count as an entry field
        {5, false, 0, 1, "Keep going to open it", ""},
        {5, false, 0, 0, "", ""},
    };
    TestCardHost host(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ProfileEntry entry(c.kind);
        entry.countA = c.timeLeft;
        entry.setLevel(c.level);
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry,
                           c.reached ? &logic : nullptr);
        card.build();
        ASSERT_NE(card.content(), nullptr);
        EXPECT_EQ(card.isOpen(), c.reached);
        EXPECT_EQ(text(card.content(), "entry_text"), c.title);
        EXPECT_EQ(text(card.content(), "limit_text"), c.limit);
        EXPECT_EQ(card.entryTexts().emphasised, c.reached);
    }

    // The ticket entries' part: at its kind's label with its texts, its mark hidden, the ticket part shown
    // while the entry runs; kind 12 hides the content's count.
    for (const auto& [kind, timeLeft, label] : {std::tuple{12, 90, "t12"}, std::tuple{13, 0, "t13"}}) {
        ProfileEntry entry(kind);
        entry.countA = timeLeft;
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry, nullptr);
        card.build();
        MovieClip* x = card.cardClip()->findMovieClip("x_part");
        ASSERT_NE(x, nullptr);
        EXPECT_TRUE(x->isVisible());
        EXPECT_EQ(std::string(x->getFrameLabel(x->getCurrentFrame()).c_str()), label);
        EXPECT_EQ(text(x, "x_title"), kind == 12 ? "Ticket match" : "Ticket tournament");
        EXPECT_FALSE(x->getChildByName("x_mark")->isVisible());
        EXPECT_EQ(card.cardClip()->getChildByName("ticket_part")->isVisible(), timeLeft > 0);
        EXPECT_EQ(card.content()->getChildByName("count_text")->isVisible(), kind != 12);
    }
    // Another kind keeps the x part hidden; the event entries name their kind in the card's clip.
    for (const auto& [kind, second] : {std::pair{14, "Play with your tickets"}, std::pair{15, "Free entry"}}) {
        ProfileEntry entry(kind);
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry, nullptr);
        card.build();
        EXPECT_FALSE(card.cardClip()->getChildByName("x_part")->isVisible());
        EXPECT_EQ(text(card.cardClip(), "event_title"), "Event");
        EXPECT_EQ(text(card.cardClip(), "event_text"), second);
    }
    // A counted entry shows its count of its limit; another kind hides the counter.
    for (const auto& [kind, shown] : {std::pair{16, true}, std::pair{17, true}, std::pair{5, false}}) {
        ProfileEntry entry(kind);
        entry.count = 3;
        entry.limitValue = 5;
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry, nullptr);
        card.build();
        const TextField* counter = card.cardClip()->findTextField("counter_text");
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->isVisible(), shown) << kind;
        EXPECT_EQ(std::string(counter->getText().c_str()), shown ? "3/5" : "") << kind;
    }
}

TEST_F(MapScreensTest, TheCountedKindsShowTheirTimeInTheCountPartAndAllOthersInTheTimerPart) {
    std::unique_ptr<MovieClip> card = createMapScreenClip(String(map_screen_clips::kModeCardExport));
    ASSERT_NE(card, nullptr);
    MovieClip* count = card->findMovieClip("count_part");
    MovieClip* timer = card->findMovieClip("timer_part");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(count, timer);
    for (const auto& [kind, expected] : {std::pair{16, count}, std::pair{17, count}, std::pair{15, timer},
                                         std::pair{18, timer}, std::pair{0, timer}, std::pair{-1, timer}}) {
        EXPECT_EQ(modeChildClip(*card, kind), expected) << kind;
    }
    // A clip without the parts gives none.
    std::unique_ptr<MovieClip> bare = MovieClip::createEmpty();
    EXPECT_EQ(modeChildClip(*bare, 16), nullptr);
    EXPECT_EQ(modeChildClip(*bare, 5), nullptr);
}

TEST_F(MapScreensTest, AModeIconHolderBuildsOncePerModeAndTakesItsSlotAlong) {
    std::unique_ptr<MovieClip> made = createMapScreenClip(String(map_screen_clips::kModeCardExport));
    MovieClip* clip = made.get();
    ASSERT_NE(clip, nullptr);
    const int children = clip->getNumChildren();
    const int32_t mode = location()->getReferencedGameMode();
    {
        ModeIconHolder icons;
        icons.place(clip, String("icon_place"), mode, -1);
        ASSERT_NE(icons.slot(), nullptr);
        EXPECT_FALSE(clip->getChildByName("icon_place")->isVisible());
        EXPECT_EQ(clip->getNumChildren(), children + 1);
        EXPECT_EQ(icons.update(mode, -1), nullptr);
        EXPECT_EQ(clip->getNumChildren(), children + 1);
        // Another mode replaces the slot rather than adding one; no mode and no counted kind gives none.
        icons.place(clip, String("icon_place"), mode + 1, -1);
        EXPECT_EQ(clip->getNumChildren(), children + 1);
        EXPECT_EQ(icons.update(-1, 3), nullptr);
        EXPECT_EQ(clip->getNumChildren(), children);
        icons.place(clip, String("icon_place"), mode, -1);
    }
    EXPECT_EQ(clip->getNumChildren(), children);
    // A missing placeholder places nothing.
    ModeIconHolder none;
    none.place(clip, String("no_such_place"), mode, -1);
    EXPECT_EQ(none.slot(), nullptr);
}

// A counted entry's card takes its icons from its table-63 row: the row's file with its idle export, and
// its running export while the entry runs; a row naming no idle or running export leaves the mode's art
// and icon. The icon holder loads the row's export from the stored file.
TEST_F(MapScreensTest, ACountedCardTakesItsIconsFromItsKindsRow) {
    TestCardHost host(0);
    const struct {
        int32_t kind;
        int32_t timeLeft;
        const char* icon; // the export the card's icon shows (empty: the mode's)
    } cases[] = {
        {16, 0, "counted_idle_16"},
        {16, 60, "counted_running_16"},
        {17, 0, ""},
        {17, 60, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.timeLeft);
        ProfileEntry entry(c.kind);
        entry.countA = c.timeLeft;
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry, nullptr);
        card.build();
        EXPECT_EQ(card.isRunning(), c.timeLeft > 0);
        if (*c.icon == 0) {
            // The mode's art and icon, which the sample's clip file does not have: no icon at all.
            EXPECT_EQ(card.iconSlot(), nullptr);
            continue;
        }
        ASSERT_NE(card.iconSlot(), nullptr);
        // While running the icon stands in the count part, else on the card.
        EXPECT_EQ(card.iconSlot()->getParent(), c.timeLeft > 0 ? static_cast<DisplayObject*>(card.content())
                                                               : static_cast<DisplayObject*>(card.cardClip()));
        ASSERT_NE(card.iconSlot()->getClip(), nullptr);
        EXPECT_EQ(std::string(card.iconSlot()->getClip()->getExportName().c_str()), c.icon);
    }
    ModeIconHolder icons;
    ClipSlot* slot = icons.update(-1, 16);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->getClip(), nullptr);
    EXPECT_EQ(std::string(slot->getClip()->getExportName().c_str()), "counted_icon_16");
}

// The card's clip by the first rule that matches its entry and source: the counted kinds' count card, the
// event entries' card by the host's choice of mode art, the map card of an own map, the featured card of
// entry 18 (its mode card with mode art), else the plain card.
TEST_F(MapScreensTest, ACardChoosesItsExportByItsEntryAndSource) {
    const MapDocument own = ownMap();
    const struct {
        bool art;
        int32_t kind; // -1: no entry
        bool ownMap;
        const char* exportName;
    } cases[] = {
        {false, 16, false, "mode_card_count"}, {true, 17, false, "mode_card_count"},
        {true, 14, false, "mode_card"},        {false, 15, false, "mode_card_map"},
        {false, -1, true, "mode_card_map"},    {false, -1, false, "mode_card"},
        {false, 18, false, "mode_card_featured"}, {true, 18, false, "mode_card_mode"},
        {false, 5, false, "mode_card"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.art << " " << c.kind << " " << c.ownMap);
        TestCardHost host(0, c.art);
        ProfileEntry entry(c.kind);
        const ProfileEntry* shown = c.kind >= 0 ? &entry : nullptr;
        auto source = c.ownMap ? std::make_unique<MapSource>(nullptr, nullptr, &own, nullptr)
                               : std::make_unique<MapSource>(location(), shown, nullptr, nullptr);
        ModeEntryCard card(&host, std::move(source), shown, nullptr);
        card.build();
        EXPECT_EQ(std::string(card.exportName().c_str()), c.exportName);
        ASSERT_NE(card.cardClip(), nullptr);
    }
}

// The home's part of a card, recorded.
class RecordingCardServices final : public ModeEntryCardServices {
public:
    void refreshNewBadge(MovieClip&, const ProfileEntry* entry) const override {
        ++badgeRefreshes;
        badgeEntry = entry;
    }
    void showExtraTexts(MovieClip&, const ProfileEntry& entry) const override { extraTextKinds.push_back(entry.getId()); }
    std::unique_ptr<MovieClip> loadIcon(const String& file, const String& exportName, const MapSource& source,
                                        int32_t gameMode) const override {
        iconAsks.push_back({file.c_str(), exportName.c_str(), source.location() != nullptr, gameMode});
        return MovieClip::createEmpty();
    }
    struct IconAsk {
        std::string file;
        std::string exportName;
        bool fromLocation;
        int32_t mode;
    };
    mutable int badgeRefreshes = 0;
    mutable const ProfileEntry* badgeEntry = nullptr;
    mutable std::vector<int32_t> extraTextKinds;
    mutable std::vector<IconAsk> iconAsks;
};

// The card asks its home for the new badge whenever it fills its content, for the event entries' own texts
// (kinds 14 and 15 only) and, for the counted kinds, for their row's icon (the row's file and export when it
// names both, else the source's location and mode), which goes over the count icon's place once.
TEST_F(MapScreensTest, ACardAsksItsHomeForItsBadgeItsEventTextsAndItsCountedIcon) {
    TestCardHost host(0);
    const struct {
        int32_t kind;
        bool extraTexts;
        int iconAsks;
        const char* iconFile;
        const char* iconExport;
    } cases[] = {
        {14, true, 0, "", ""},
        {15, true, 0, "", ""},
        {5, false, 0, "", ""},
        {16, false, 1, "ui/main.qc", "counted_icon_16"}, // its row names its file and export
        {17, false, 1, "", ""},                           // its row names no file: the location's mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordingCardServices services;
        ProfileEntry entry(c.kind);
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry, nullptr);
        card.services = &services;
        card.build();
        ASSERT_NE(card.content(), nullptr);
        EXPECT_EQ(services.badgeRefreshes, 1);
        EXPECT_EQ(services.badgeEntry, &entry);
        EXPECT_EQ(services.extraTextKinds, c.extraTexts ? std::vector<int32_t>{c.kind} : std::vector<int32_t>{});
        ASSERT_EQ(static_cast<int>(services.iconAsks.size()), c.iconAsks);
        if (c.iconAsks > 0) {
            EXPECT_EQ(services.iconAsks[0].file, c.iconFile);
            EXPECT_EQ(services.iconAsks[0].exportName, c.iconExport);
            EXPECT_TRUE(services.iconAsks[0].fromLocation);
            EXPECT_EQ(services.iconAsks[0].mode, card.source().getGameMode());
            ASSERT_NE(card.countIconSlot(), nullptr);
            EXPECT_EQ(card.countIconSlot()->getParent(), card.cardClip());
            card.refresh(); // made once
            EXPECT_EQ(static_cast<int>(services.iconAsks.size()), 1);
        } else {
            EXPECT_EQ(card.countIconSlot(), nullptr);
        }
    }
    // Without the home's part the card leaves its badge as the clip has it.
    ProfileEntry plain(5);
    ModeEntryCard bare(&host, std::make_unique<MapSource>(location(), &plain, nullptr, nullptr), &plain, nullptr);
    bare.build();
    EXPECT_TRUE(bare.cardClip()->getChildByName("new_badge")->isVisible());
}

// A card is open when its home reaches its kind and its host does not hold it closed, with or without an
// entry (a card without one asks for kind -1); an open card shows the open title and limit. The time part
// keeps the visibility its clip gives it whether or not the entry runs.
TEST_F(MapScreensTest, ACardOpensByItsHomeAndHostAlsoWithoutAnEntry) {
    PlayerState player;
    HomeLogic logic;
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    context->setModel(std::make_unique<HomeModel>());
    logic.init(std::move(context), &player, 0);
    logic.getHomeContext()->getModel()->addConfigValue(10018, 1); // every feature reached
    const struct {
        bool withEntry;
        bool withHome;
        bool blocks;
        bool open;
    } cases[] = {
        {false, true, false, true}, {false, true, true, false}, {false, false, false, false},
        {true, true, false, true},  {true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.withEntry << c.withHome << c.blocks);
        TestCardHost host(0, false, c.blocks);
        ProfileEntry entry(5);
        const ProfileEntry* shown = c.withEntry ? &entry : nullptr;
        ModeEntryCard card(&host, std::make_unique<MapSource>(location(), shown, nullptr, nullptr), shown,
                           c.withHome ? &logic : nullptr);
        card.build();
        ASSERT_NE(card.content(), nullptr);
        EXPECT_EQ(card.isOpen(), c.open);
        // Without an entry the card stands at its state label, open or not.
        EXPECT_EQ(std::string(card.stateLabel().c_str()), c.open && c.withEntry ? "open" : "state");
        EXPECT_EQ(text(card.content(), "entry_text"), c.open ? "Open now" : "");
        EXPECT_EQ(card.entryTexts().emphasised, c.open);
        EXPECT_TRUE(card.cardClip()->findMovieClip("timer_part")->isVisible());
    }
}

TEST_F(MapScreensTest, TheValuesOfAnEntryLineUpTheirIconsFromTheAnchor) {
    TestCardHost host(0);
    ProfileEntry entry(3);
    entry.values = {2, 0, 3, 9}; // 0 shows nothing, 9 has no icon: positions still count
    ModeEntryCard card(&host, std::make_unique<MapSource>(location(), &entry, nullptr, nullptr), &entry, nullptr);
    card.build();
    ASSERT_NE(card.content(), nullptr);
    const DisplayObject* anchor = card.content()->getChildByName("anchor");
    ASSERT_NE(anchor, nullptr);
    EXPECT_FALSE(anchor->isVisible());
    ASSERT_EQ(card.addedClips().size(), 2u);
    const MovieClip& first = *card.addedClips()[0];
    const MovieClip& second = *card.addedClips()[1];
    EXPECT_FLOAT_EQ(first.getX(), anchor->getX());
    EXPECT_FLOAT_EQ(first.getY(), anchor->getY());
    EXPECT_FLOAT_EQ(first.getHeight(), anchor->getHeight());
    EXPECT_FLOAT_EQ(second.getX(), anchor->getX() + 2.0f * first.getWidth());
    // A refresh puts the icons in again, not twice.
    card.refresh();
    EXPECT_EQ(card.addedClips().size(), 2u);
    // Counter cards show no value icons.
    ProfileEntry counter(16);
    counter.values = {2};
    ModeEntryCard counterCard(&host, std::make_unique<MapSource>(location(), &counter, nullptr, nullptr), &counter, nullptr);
    counterCard.build();
    EXPECT_TRUE(counterCard.addedClips().empty());
}

TEST_F(MapScreensTest, APaletteItemHoldsOnePreviewAndTheEmptyKindNone) {
    DataTable* kinds = DataTables::getTable(27);
    ASSERT_NE(kinds, nullptr);
    const auto* empty = dynamic_cast<const Table27Data*>(kinds->findByNameSilent(String("cached_038")));
    const auto* object = dynamic_cast<const Table27Data*>(kinds->findByNameSilent(String("cached_045")));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(object, nullptr);
    TilePaletteItem none(empty, nullptr);
    none.buildPreview();
    EXPECT_EQ(none.viewport(), nullptr);
    TilePaletteItem item(object, nullptr);
    item.buildPreview();
    item.buildPreview();
    ASSERT_NE(item.viewport(), nullptr);
    int attached = 0;
    for (int i = 0; i < item.getClip()->getNumChildren(); ++i) {
        attached += dynamic_cast<ModelViewportDisplay*>(item.getClip()->getChildAt(i)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(item.viewport()->viewport()->views.size(), 1u);
    EXPECT_FLOAT_EQ(item.viewport()->turnParameter, 45.0f);
    // A kind shown from the tile set's groups takes its group's model.
    const auto* wall = dynamic_cast<const Table27Data*>(kinds->findByNameSilent(String("cached_039")));
    ASSERT_NE(wall, nullptr);
    const Table47Data* tileSet = location()->getRef1().get();
    ASSERT_NE(tileSet, nullptr);
    const int group = Table47Data::tileGroupOf('A');
    ASSERT_GT(tileSet->getGroupCount(group), 0);
    TilePaletteItem walls(wall, tileSet);
    walls.buildPreview();
    ASSERT_EQ(walls.modelNames().size(), 1u);
    EXPECT_EQ(walls.modelNames()[0], tileSet->getGroupModel(group, 0));
    TilePaletteItem bare(wall, nullptr);
    bare.buildPreview();
    EXPECT_TRUE(bare.modelNames().empty()) << "no tile set: nothing to show";
    // Four models stand on a unit square around the centre.
    const std::vector<Vector3> four = paletteModelPositions(4);
    ASSERT_EQ(four.size(), 4u);
    for (const Vector3& p : four) {
        EXPECT_FLOAT_EQ(std::abs(p.x), 0.5f);
        EXPECT_FLOAT_EQ(std::abs(p.y), 0.5f);
    }
    EXPECT_FLOAT_EQ(paletteTurnValue(4), 32.0f);
}

// The preview shows as many models as the kind's model count class says, laid out like the tile; the
// steeper look of the objective, 'y' and paired kinds; the objective, block and paired kinds stand still
// at the start of their animation.
TEST_F(MapScreensTest, APalettePreviewLaysOutTheKindsModelCountAndHoldsSomeKindsStill) {
    DataTable* kinds = DataTables::getTable(27);
    ASSERT_NE(kinds, nullptr);
    const Table47Data* tileSet = location()->getRef1().get();
    ASSERT_NE(tileSet, nullptr);
    const struct {
        const char* row;
        size_t models;
        float turn;
        float tilt;
        bool held;
    } cases[] = {
        {"cached_041", 4, 32.0f, 0.0f, false},  // the bush: four on a unit square
        {"cached_049", 2, 32.0f, 0.0f, false},  // the fence: two side by side
        {"cached_047", 4, 32.0f, 35.0f, true},  // a paired teleport: the steeper look, still
        {"cached_051", 1, 45.0f, 35.0f, true},  // the objective: one, still, steeper
        {"pillar", 1, 45.0f, 45.0f, false},     // the raised kind: the steepest look
        {"cached_045", 1, 45.0f, 35.0f, false}, // a placed object of the steep model file: one, playing
        {"cached_054", 1, 45.0f, 0.0f, false},  // the rock: one, the plain look
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto* kind = dynamic_cast<const Table27Data*>(kinds->findByNameSilent(String(c.row)));
        ASSERT_NE(kind, nullptr);
        TilePaletteItem item(kind, tileSet);
        item.buildPreview();
        ASSERT_NE(item.viewport(), nullptr);
        const auto& views = item.viewport()->viewport()->views;
        ASSERT_EQ(views.size(), c.models);
        const std::vector<Vector3> places = paletteModelPositions(static_cast<int32_t>(c.models));
        for (size_t i = 0; i < views.size(); ++i) {
            const ModelView* model = views[i].get();
            ASSERT_NE(model, nullptr);
            EXPECT_FLOAT_EQ(model->node.position.x, places[i].x) << i;
            EXPECT_FLOAT_EQ(model->node.position.y, places[i].y) << i;
            EXPECT_EQ(model->clock.speed == 0.0f && model->clock.time == 0.0f, c.held) << i;
        }
        EXPECT_FLOAT_EQ(item.turnValue(), c.turn);
        EXPECT_FLOAT_EQ(item.viewport()->turnParameter, c.turn);
        EXPECT_FLOAT_EQ(item.tiltValue(), c.tilt);
    }
}

// How each model name (and the few kind names) chooses what the palette shows as model `index`, from the
// sample tile set (the meadow: walls wall_a / wall_b "cracked", ground floor, water, pillar, tint 40/120/200,
// objective model "banner").
TEST_F(MapScreensTest, APaletteKindsModelNameChoosesItsPreviewModel) {
    DataTable* kinds = DataTables::getTable(27);
    ASSERT_NE(kinds, nullptr);
    const Table47Data* meadow = location()->getRef1().get();
    ASSERT_NE(meadow, nullptr);
    const struct {
        const char* row;
        bool tileSet;
        int32_t mode;
        int32_t index;
        bool known;
        const char* model;
        const char* part;
        const char* also;
        float rotation;
    } cases[] = {
        {"cached_039", true, 0, 0, true, "wall_a", "", "", 0.0f},        // a group: variant = index
        {"cached_039", true, 0, 1, true, "wall_b", "cracked", "", 0.0f},
        {"cached_039", true, 0, 2, true, "wall_a", "", "", 0.0f},        // wrapping
        {"cached_039", false, 0, 0, true, "", "", "", 0.0f},             // no tile set: nothing to show
        {"cached_038", true, 0, 1, true, "floor", "floor_even", "", 0.0f}, // ground: one part of its own
        {"cached_040", true, 0, 0, true, "water", "water_corner_outer", "", 270.0f}, // the pond's corners
        {"cached_040", true, 0, 1, true, "water", "water_corner_outer", "", 180.0f},
        {"cached_040", true, 0, 2, true, "water", "water_corner_outer", "", 0.0f},
        {"cached_040", true, 0, 5, true, "water", "water_corner_outer", "", 90.0f},
        {"pillar", true, 0, 0, true, "pillar", "base", "join_up", 0.0f}, // by kind name; the first also joins
        {"pillar", true, 0, 1, true, "pillar", "base", "", 0.0f},
        {"hedge", true, 0, 0, true, "wall_a", "hedge", "", 0.0f},
        {"path", true, 0, 0, true, "floor", "path_straight", "", 0.0f},
        {"cached_045", true, 0, 0, true, "object_point", "", "", 0.0f},  // its own model file
        {"cached_051", true, 0, 0, true, "objective_banner", "", "", 0.0f}, // the tile set's objective
        {"cached_051", false, 0, 0, true, "objective_blue", "", "", 0.0f},
        {"cached_051", true, 17, 0, true, "objective_mode17", "base", "", 0.0f}, // mode 17's own
        {"stream", true, 0, 0, false, "", "", "", 0.0f},                  // a model name the palette lacks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row << " mode " << c.mode << " index " << c.index);
        const auto* kind = dynamic_cast<const Table27Data*>(kinds->findByNameSilent(String(c.row)));
        ASSERT_NE(kind, nullptr);
        PalettePreviewChoice choice;
        ASSERT_EQ(choosePalettePreview(*kind, c.tileSet ? meadow : nullptr, c.mode, c.index, choice), c.known);
        EXPECT_EQ(std::string(choice.model.c_str()), c.model);
        EXPECT_EQ(std::string(choice.part.c_str()), c.part);
        EXPECT_EQ(std::string(choice.alsoShown.c_str()), c.also);
        EXPECT_FLOAT_EQ(choice.rotation, c.rotation);
    }
    // The vine takes the 12 x 12 played range and the tile set's tint as its element colour.
    const auto* vine = dynamic_cast<const Table27Data*>(kinds->findByNameSilent(String("cached_050")));
    ASSERT_NE(vine, nullptr);
    PalettePreviewChoice choice;
    ASSERT_TRUE(choosePalettePreview(*vine, meadow, 0, 0, choice));
    EXPECT_FLOAT_EQ(choice.rangeStart, 12.0f);
    EXPECT_FLOAT_EQ(choice.rangeEnd, 12.0f);
    EXPECT_EQ(choice.elementColour, 0xFF2878C8u);
    EXPECT_EQ(paletteModelFile(String("wall_a")), String("models/wall_a.qlm"));
    EXPECT_EQ(paletteModelFile(String("models/prop.qlm")), String("models/prop.qlm"));
}

// Each preview model is loaded from its file through the installed services, and then shows only the
// part its choice names (the pillar's first model also its join).
TEST_F(MapScreensTest, APalettePreviewLoadsItsModelsAndShowsTheirChosenParts) {
    DataTable* kinds = DataTables::getTable(27);
    ASSERT_NE(kinds, nullptr);
    const Table47Data* meadow = location()->getRef1().get();
    ASSERT_NE(meadow, nullptr);
    static const char* const kPartNames[] = {"base", "join_up", "floor_even", "cracked"};
    std::vector<std::unique_ptr<ModelPart>> nodes;
    for (const char* name : kPartNames) {
        nodes.push_back(std::make_unique<ModelPart>());
        nodes.back()->name = String(name);
    }
    std::vector<std::string> loaded;
    ModelViewportServices services;
    services.loadModelFile = [&](ModelView& instance, const String& file) {
        loaded.emplace_back(file.c_str());
        for (const auto& node : nodes) {
            DrawListPart part;
            part.node = node.get();
            instance.drawList.parts.push_back(part);
        }
        return true;
    };
    setModelViewportServices(std::move(services));
    struct Uninstall {
        ~Uninstall() { setModelViewportServices({}); }
    } uninstall;
    const struct {
        const char* row;
        std::vector<std::string> files;
        std::vector<std::vector<bool>> shown; // per model, per part of kPartNames
    } cases[] = {
        {"pillar", {"models/pillar.qlm"}, {{true, true, false, false}}},
        {"cached_049", {"models/fence.qlm", "models/fence.qlm"}, {{true, true, true, true}, {true, true, true, true}}},
        {"cached_055", {"models/sand_floor.qlm"}, {{false, false, true, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        loaded.clear();
        const auto* kind = dynamic_cast<const Table27Data*>(kinds->findByNameSilent(String(c.row)));
        ASSERT_NE(kind, nullptr);
        TilePaletteItem item(kind, meadow);
        item.buildPreview();
        ASSERT_NE(item.viewport(), nullptr);
        EXPECT_EQ(loaded, c.files);
        const auto& views = item.viewport()->viewport()->views;
        ASSERT_EQ(views.size(), c.shown.size());
        for (size_t m = 0; m < views.size(); ++m) {
            ASSERT_EQ(views[m]->drawList.parts.size(), 4u);
            for (size_t p = 0; p < 4; ++p) {
                EXPECT_EQ(views[m]->drawList.parts[p].visible, c.shown[m][p]) << m << " " << kPartNames[p];
            }
            EXPECT_TRUE(views[m]->elementColours.empty());
            EXPECT_FLOAT_EQ(views[m]->clock.time, 0.0f); // the whole animation, from its start
        }
    }
    // The vine's model colours the second element of its first part with the tile set's tint.
    const auto* vine = dynamic_cast<const Table27Data*>(kinds->findByNameSilent(String("cached_050")));
    ASSERT_NE(vine, nullptr);
    TilePaletteItem item(vine, meadow);
    item.buildPreview();
    ASSERT_NE(item.viewport(), nullptr);
    const auto& views = item.viewport()->viewport()->views;
    ASSERT_FALSE(views.empty());
    for (const auto& view : views) {
        ASSERT_EQ(view->elementColours.size(), 1u);
        EXPECT_EQ(view->elementColours[0].part, 0u);
        EXPECT_EQ(view->elementColours[0].element, 1u);
        EXPECT_EQ(view->elementColours[0].argb, 0xFF2878C8u);
        // It stands at 12 s of its animation, the frame the map's vine shows, and stays there.
        EXPECT_FLOAT_EQ(view->clock.time, 12.0f);
        view->update(0.5f);
        EXPECT_FLOAT_EQ(view->clock.time, 12.0f);
    }
}

} // namespace
} // namespace ql::test
