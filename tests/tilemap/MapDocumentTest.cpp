#include <gtest/gtest.h>

#include "../data/EntryRowsTestSupport.h"
#include "TileMapTestSupport.h"
#include "core/CompressedString.h"
#include "data/rows/Table15Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"
#include "tilemap/MapChecker.h"
#include "tilemap/MapDocument.h"
#include "tilemap/MapEditController.h"

namespace ql::test {
namespace {

class MapDocumentTest : public EntryRowsTest {
protected:
    void SetUp() override {
        EntryRowsTest::SetUp();
        RowFactory::registerRowClass<Table47Data>(47, "Table47Data");
        RowFactory::registerRowClass<Table54Data>(54, "Table54Data");
        RowFactory::registerRowClass<Table15Data>(15, "Table15Data");
        loadText(47, csvFor(Table47Data::sColumns, {{"small", {{"Width", "9"}, {"Height", "11"}}},
                                                    {"wide", {{"Width", "12"}, {"Height", "11"}}}}));
        // The row at position i offers game mode i (Int1).
        std::vector<CsvLine> modes;
        for (int i = 0; i <= 20; ++i) {
            modes.push_back({i == 20 ? "brawl" : i == 5 ? "siege" : "mode" + std::to_string(i),
                             {{"Index", std::to_string(i)}, {"Int1", std::to_string(i)}}});
        }
        loadText(48, csvFor(Table48Data::sColumns, modes));
        // Flag1 is stored inverted: an empty Flag1 means enabled.
        loadText(54, "Name,Flag1,Table48Rows,Table47Rows,Texts1\n"
                     "String,Boolean,String,String,String\n"
                     "old,TRUE,brawl,small,arena_a\n"
                     "other,,brawl,wide,arena_b\n"
                     "same,,brawl,small,arena_a\n"
                     ",,siege,wide,arena_c\n"
                     "numbered,,mode3,small,arena_g\n"
                     "shown,,mode4,small,arena_q\n");
        // The layouts: the editor's templates (table 55) and, the same, the battles' (table 19).
        const std::string layouts = "Name,Rows,Extras\nString,String,String\n"
                     "arena_a,111......\n,.........\n,.........\n,.........\n,.........\n,.........\n"
                     ",.........\n,.........\n,.........\n,.........\n,......222\n"
                     "arena_g,111......,\"{'extras':[{'x':2,'y':4,'link':6},{'x':5,'y':4,'link':9}]}\"\n"
                     ",.........\n,.........\n,.........\n,..g...g..\n,.........\n"
                     ",.........\n,.........\n,.........\n,.........\n,......222\n"
                     "arena_q,Q..\n,.KG\n";
        loadText(55, layouts);
        loadText(19, layouts);
        loadText(15, "Name,Ref1,Ref2\nString,String,String\nspot,small,mode4\nnowhere,wide,mode4\n");
        DataTables::resolveReferences();
    }
    const Table54Data* templ(const char* name) { return row<Table54Data>(54, name); }
    TileKindSet kinds = tileMapKinds();
};

TEST_F(MapDocumentTest, TemplatesForAMode) {
    EXPECT_TRUE(templateOffersMode(templ("old"), 20));
    EXPECT_FALSE(templateOffersMode(templ("old"), 5));
    EXPECT_EQ(templateLayoutName(templ("same"), 5), String("arena_c"));
    EXPECT_EQ(templateLayoutName(templ("other"), 5), String());
    EXPECT_EQ(nameOf(templateTileSet(templ("same"), 5)), "wide");
    // A disabled template moves to an enabled one with the same tile set and layout.
    EXPECT_EQ(nameOf(findTemplateForMode(templ("old"), 20)), "same");
    EXPECT_EQ(nameOf(findTemplateForMode(templ("other"), 20)), "other");
    EXPECT_EQ(nameOf(findTemplateForMode(nullptr, 20)), "other");
    EXPECT_EQ(nameOf(findTemplateForMode(templ("other"), 7)), "(none)");
    EXPECT_EQ(nameOf(firstTileSetForMode(5)), "wide");
    EXPECT_EQ(tableLayoutGrid(55, String("arena_a")).substr(0, 20), "111......\n.........\n");
    EXPECT_EQ(tableLayoutGrid(55, String("missing")), "");
}

TEST_F(MapDocumentTest, EmptyDocumentTakesTheTemplateLayout) {
    MapDocument document;
    document.gameMode = 20;
    document.templ = templ("old");
    MapEditController edit(kinds);
    bool dirty = false;
    ASSERT_TRUE(document.applyTo(edit, dirty));
    EXPECT_TRUE(dirty);
    EXPECT_EQ(nameOf(document.templ), "same");
    EXPECT_EQ(edit.width(), 9);
    EXPECT_EQ(edit.kindAt(2, 0)->symbol, '1');
    std::string text;
    EXPECT_EQ(edit.saveText(document.getWidth(), document.getHeight(), text), kMapValid);
    document.mapText = text;
    EXPECT_EQ(checkCompressedMapText(document.compressedMapText(), document.getTileSet(), 20, true, kinds), kMapValid);
    EXPECT_EQ(checkCompressedMapText(CompressedString(), document.getTileSet(), 20, true, kinds), kMapNoText);

    // The saved text comes back; a text of the wrong size leaves an empty map of the tile set's size.
    MapEditController again(kinds);
    dirty = false;
    ASSERT_TRUE(document.applyTo(again, dirty));
    EXPECT_FALSE(dirty);
    EXPECT_EQ(again.writeMapText(), text);
    document.mapText = "0\n3\n1\n1.2\n";
    ASSERT_TRUE(document.applyTo(again, dirty));
    EXPECT_EQ(again.writeMapText(), mapText(emptyRows(9, 11)));

    // A document without a map text opened after one with options keeps none of them.
    ASSERT_TRUE(again.addOptionId(16));
    document.mapText.clear();
    ASSERT_TRUE(document.applyTo(again, dirty));
    EXPECT_TRUE(again.optionIds().empty());

    MapDocument unknown;
    unknown.gameMode = 7;
    EXPECT_FALSE(unknown.applyTo(again, dirty));
}

TEST_F(MapDocumentTest, TheEditorOpensTheFirstDocumentAndSavesIt) {
    MapEditController edit(kinds);
    MapEditContext context;
    context.editor = &edit;
    bool saveNow = true;
    EXPECT_FALSE(context.openFirstDocument(saveNow));
    EXPECT_FALSE(saveNow);
    MapSaveRequest request;
    EXPECT_FALSE(context.prepareSave(request)); // no document: nothing is written

    // A null entry is passed over; an empty document takes its template and is to be saved at once.
    context.documents.push_back(nullptr);
    context.documents.push_back(std::make_unique<MapDocument>());
    MapDocument& document = *context.documents.back();
    document.id = (int64_t{7} << 32) | 9;
    document.gameMode = 20;
    document.templ = templ("same");
    ASSERT_TRUE(context.openFirstDocument(saveNow));
    EXPECT_TRUE(saveNow);
    EXPECT_TRUE(edit.isDirty());
    EXPECT_EQ(edit.width(), 9);
    // The save writes into the document that was opened, past the null entry.
    EXPECT_EQ(context.firstDocument(), &document);
    ASSERT_TRUE(context.prepareSave(request));
    EXPECT_EQ(request.code, kMapValid);
    EXPECT_EQ(request.documentId, document.id);
    EXPECT_EQ(request.text, document.mapText);
    EXPECT_EQ(request.text.substr(0, 17), "0\n9\n11\n111......\n");

    // A tile the mode refuses: the document keeps the written text, the repaired one is sent.
    ASSERT_TRUE(edit.placeTile(tileKindForChar(kinds, '8'), 4, 5, -1, false, true));
    ASSERT_TRUE(context.prepareSave(request));
    EXPECT_EQ(request.code, kMapValid);
    EXPECT_NE(document.mapText.find('8'), std::string::npos);
    EXPECT_EQ(request.text.find('8'), std::string::npos);

    // A map without the start tiles cannot be repaired: its failure code stays.
    for (int32_t r = 0; r < edit.height(); ++r) {
        for (int32_t c = 0; c < edit.width(); ++c) {
            edit.clearCell(c, r);
        }
    }
    ASSERT_TRUE(context.prepareSave(request));
    EXPECT_EQ(request.code, kMapEmpty);

    // A document with a text opens without a save.
    bool again = true;
    MapEditController other(kinds);
    context.editor = &other;
    document.mapText = mapText(teamRows());
    ASSERT_TRUE(context.applyDocument(&document, again));
    EXPECT_FALSE(again);
    EXPECT_FALSE(other.isDirty());
    EXPECT_FALSE(context.applyDocument(nullptr, again));
}

TEST_F(MapDocumentTest, NumberedTilesOfATemplateTakeTheirLinksFromItsExtras) {
    EXPECT_EQ(tableLayoutExtras(55, String("arena_g")),
              "{\"extras\":[{\"x\":2,\"y\":4,\"link\":6},{\"x\":5,\"y\":4,\"link\":9}]}");
    EXPECT_EQ(tableLayoutExtras(55, String("arena_a")), "");
    MapDocument document;
    document.gameMode = 3;
    MapEditController edit(kinds);
    bool dirty = false;
    ASSERT_TRUE(document.applyTo(edit, dirty));
    EXPECT_EQ(nameOf(document.templ), "numbered");
    // The extra at (5, 4) stands on an empty cell and gives nothing.
    const struct {
        int32_t column;
        int32_t link;
    } cells[] = {{2, 6}, {6, -1}};
    for (const auto& c : cells) {
        EXPECT_EQ(edit.kindAt(c.column, 4)->symbol, 'g') << c.column;
        EXPECT_EQ(edit.linkAt(c.column, 4), c.link) << c.column;
    }
    EXPECT_EQ(edit.linkAt(5, 4), -1);
}

TEST_F(MapDocumentTest, ALocationIsShownWithEveryKindOfItsLayout) {
    // 'Q' has a kind that cannot be placed: the editor's template loading drops it, a shown map keeps it.
    TileKindSet shown = tileMapKinds();
    TileKind hidden;
    hidden.symbol = 'Q';
    const TileKind* q = shown.add(hidden);
    MapEditController edit(shown);
    MapEditContext context;
    context.editor = &edit;
    EXPECT_FALSE(context.buildTileMap()); // no location
    context.targetLocation = row<Table15Data>(15, "spot");
    ASSERT_NE(context.targetLocation, nullptr);
    ASSERT_TRUE(context.buildTileMap());
    EXPECT_EQ(edit.gameMode(), 4);
    EXPECT_EQ(edit.width(), 3);
    EXPECT_EQ(edit.height(), 2);
    const struct {
        int32_t column, row, symbol, link;
    } cells[] = {{0, 0, 'Q', -1}, {1, 0, '.', -1}, {1, 1, 'K', 0}, {2, 1, 'K', 1}};
    for (const auto& c : cells) {
        EXPECT_EQ(edit.kindAt(c.column, c.row)->symbol, c.symbol) << c.column << "," << c.row;
        EXPECT_EQ(edit.linkAt(c.column, c.row), c.link) << c.column << "," << c.row;
    }
    EXPECT_EQ(edit.kindAt(0, 0), q);
    edit.resize(3, 2);
    edit.setGameMode(4);
    ASSERT_TRUE(edit.loadTemplateGrid(tableLayoutGrid(55, String("arena_q"))));
    EXPECT_EQ(edit.kindAt(0, 0), shown.empty());

    // A second row names the layout; a location whose tile set no template gives its mode shows nothing.
    context.targetLayoutRow = DataTables::getTable(55)->findByNameSilent(String("arena_a"));
    ASSERT_TRUE(context.buildTileMap());
    EXPECT_EQ(edit.width(), 9);
    context.targetLayoutRow = nullptr;
    context.targetLocation = row<Table15Data>(15, "nowhere");
    EXPECT_FALSE(context.buildTileMap());
    EXPECT_EQ(edit.width(), 0);
}

// A location only shown is the map a battle there plays on: its tile set paired with its game mode, even
// by a template no longer offered to new maps.
TEST_F(MapDocumentTest, ALocationShowsTheMapABattleThereLoads) {
    loadText(54, "Name,Flag1,Table48Rows,Table47Rows,Texts1\n"
                 "String,Boolean,String,String,String\n"
                 "retired,TRUE,mode3,wide,arena_g\n"
                 "shown,,mode4,small,arena_q\n");
    loadText(15, "Name,Ref1,Ref2\nString,String,String\nold_spot,wide,mode3\nspot,small,mode4\nnowhere,wide,mode4\n");
    DataTables::resolveReferences();
    MapEditController edit(kinds);
    MapEditContext context;
    context.editor = &edit;
    const struct {
        const char* location;
        bool shown;
        int32_t width, height;
    } cases[] = {{"old_spot", true, 9, 11}, {"spot", true, 3, 2}, {"nowhere", false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        context.targetLocation = row<Table15Data>(15, c.location);
        ASSERT_NE(context.targetLocation, nullptr);
        EXPECT_EQ(context.buildTileMap(), c.shown);
        EXPECT_EQ(edit.width(), c.width);
        EXPECT_EQ(edit.height(), c.height);
    }
    // The numbered tiles of the retired template's layout are read as the editor reads any map.
    context.targetLocation = row<Table15Data>(15, "old_spot");
    ASSERT_TRUE(context.buildTileMap());
    EXPECT_EQ(edit.kindAt(2, 4)->symbol, 'g');
}

} // namespace
} // namespace ql::test
