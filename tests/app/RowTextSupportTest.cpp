/*
 * Checks the helpers that fill text fields from rows, player values and text sources. Where a
 * table of cases needs a field, each case builds a fresh popup clip, looks the field up by name,
 * calls one helper and reads the field back, so text or colour cannot leak from one case into the
 * next. The platform text test also fills the global DataTables, which is why it unloads them at
 * both its start and its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LogCapture.h"
#include "MemoryTexts.h"
#include "app/RowTextSupport.h"
#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceFactory.h"
#include "port/device/PlatformTextTable.h"
#include "ui/ClipFile.h"
#include "home/HomeEntry.h"
#include "home/PayloadRecords.h"
#include "home/PlayerState.h"
#include "ui/MovieClip.h"
#include "ui/PopupParts.h"
#include "ui/PriceText.h"
#include "ui/StyledTextField.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

// Answers null both for an unknown name and for an object that is no text field; the isTextField()
// check is what makes the static_cast valid.
TextField* rowTextField(const MovieClip& clip, const char* name) {
    DisplayObject* object = clip.findDescendantByName(String(name));
    return object != nullptr && object->isTextField() ? static_cast<TextField*>(object) : nullptr;
}

TEST(RowTextSupport, AnEntryHasATranslationOnlyWhenItsKeyHasAText) {
    // hasTranslation() is given only the entry, so this object has to live through the whole test
    // for its texts to be found.
    MemoryTexts texts;
    texts.texts["TID_KNOWN"] = String("Known");
    texts.texts["TID_SELF"] = String("TID_SELF");
    texts.texts["TID_BLANK"] = String("");
    struct Case {
        const char* key; // null: no text key
        bool translated;
    };
    // A text equal to its own key counts as no translation, so TID_SELF fares like the blank text,
    // the unknown key, the empty key and the entry without a key.
    const Case cases[] = {{"TID_KNOWN", true}, {"TID_SELF", false}, {"TID_BLANK", false}, {"TID_UNKNOWN", false},
                          {"", false},         {nullptr, false}};
    for (const Case& c : cases) {
        std::unique_ptr<HomeEntry> entry = createHomeEntry(HomeEntry::kFirstType);
        ASSERT_NE(entry, nullptr);
        if (c.key != nullptr) {
            entry->text = std::make_unique<String>(c.key);
        }
        EXPECT_EQ(hasTranslation(entry.get()), c.translated) << (c.key != nullptr ? c.key : "(none)");
    }
    EXPECT_FALSE(hasTranslation(nullptr));
}

TEST(RowTextSupport, AnAmountShowsInItsColourOnlyWhenThePlayerHoldsIt) {
    GameData row(nullptr);
    struct Case {
        int32_t held, amount;
        uint32_t shown;
        const char* text;
    };
    // Holding exactly the amount is enough: 10 of 10 and 0 of 0 take the passed colour, while 9 of
    // 10 and 1499 of 1500 turn 0xFFFF0000. The text is the amount and not the held count, with a
    // thousands separator: 12000 held against 1500 shows 1,500.
    const Case cases[] = {{9, 10, 0xFFFF0000, "10"},
                          {10, 10, 0xFF20C040, "10"},
                          {12000, 1500, 0xFF20C040, "1,500"},
                          {1499, 1500, 0xFFFF0000, "1,500"},
                          {0, 0, 0xFF20C040, "0"}};
    for (const Case& c : cases) {
        std::unique_ptr<MovieClip> clip = instantiatePopupPart(popup_parts::kQuestionExport);
        ASSERT_NE(clip, nullptr);
        TextField* field = rowTextField(*clip, "message");
        ASSERT_NE(field, nullptr);
        PlayerState player;
        player.setListValue(0, &row, c.held, 0);
        setAffordableCountText(field, c.amount, 0xFF20C040, &row, nullptr, &player);
        // The case table holds ARGB, the form the helper is given, while the field answers RGBA.
        EXPECT_EQ(field->getTextColour(), argbToRgba(c.shown)) << c.held << " of " << c.amount;
        EXPECT_EQ(std::string(field->getText().c_str()), c.text);
    }
    // A null field has to be accepted even when there is no player to read a held count from.
    setAffordableCountText(nullptr, 1, 0xFF20C040, &row, nullptr, nullptr);
}

TEST(RowTextSupport, ThePlayerFieldKeepsItsFirstSizeAndPlaceAcrossRefreshes) {
    std::unique_ptr<MovieClip> clip = instantiatePopupPart(popup_parts::kQuestionExport);
    ASSERT_NE(clip, nullptr);
    MovieClip* content = clip->findMovieClip("content");
    ASSERT_NE(content, nullptr);
    TextField* field = rowTextField(*content, "title");
    ASSERT_NE(field, nullptr);
    PlayerInfoField info(content, String("title"));
    // Construction remembers nothing: -1 stands until a refresh has found the field.
    EXPECT_EQ(info.rememberedFontSize(), -1);
    const float y = field->getY();
    info.refresh();
    EXPECT_EQ(std::string(field->getText().c_str()), "Player") << "no home: the default name";
    EXPECT_EQ(info.rememberedFontSize(), field->getFontSize());
    // A screen moved and shrank the field; the next refresh puts both back.
    field->setPosition(field->getX(), y + 40.0f);
    info.refresh();
    EXPECT_FLOAT_EQ(field->getY(), y);
    // A name the clip lacks must leave refresh() without effect, so the size stays at -1.
    PlayerInfoField missing(content, String("no_such_field"));
    missing.refresh();
    EXPECT_EQ(missing.rememberedFontSize(), -1);
}

TEST(RowTextSupport, APlatformTextShowsForARowOfItsNameInTheFormTheFontAsks) {
    DataTables::unloadAll();
    // The first line names the columns, the second gives their types, and rows count from the
    // third: platform_store is row 0, platform_system row 1 and value_a row 2.
    const std::string text = "Name,Value\nString,Int\nplatform_store,0\nplatform_system,0\nvalue_a,1\n";
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table13.csv")));
    DataTables::createTable(payload->section(), 13, payload);
    PlatformTextTable table;
    table.set("platform_store", "Desktop Store", "Store");
    table.set("platform_system", "Linux 6.1", "Linux");
    struct Case {
        int row; // -1: no row
        bool variantFont;
        bool found;
        const char* shown;
    };
    // The variant font flag picks the short text: row 0 shows "Desktop Store" without it and
    // "Store" with it. Row 2 has no entry in the platform table and -1 passes a null row; both
    // answer false and empty the field.
    const Case cases[] = {{0, false, true, "Desktop Store"}, {0, true, true, "Store"},  {1, false, true, "Linux 6.1"},
                          {1, true, true, "Linux"},          {2, false, false, ""},     {-1, false, false, ""}};
    for (const Case& c : cases) {
        std::unique_ptr<MovieClip> clip = instantiatePopupPart(popup_parts::kQuestionExport);
        ASSERT_NE(clip, nullptr);
        TextField* field = rowTextField(*clip, "message");
        ASSERT_NE(field, nullptr);
        // Text set beforehand shows that a failed lookup clears the field instead of leaving it
        // alone.
        field->setText(String("before"));
        field->setAuthoredFont(field->getFontName(), c.variantFont ? TextFieldDefinition::kFlagFontVariant : 0, 12);
        const GameData* row = c.row >= 0 ? DataTables::getRow(13, c.row) : nullptr;
        // Without this check a row that failed to load would pass as the "no row" case.
        ASSERT_TRUE(c.row < 0 || row != nullptr);
        EXPECT_EQ(setTextFromPlatformTable(field, row, &table), c.found) << c.row;
        EXPECT_EQ(std::string(field->getText().c_str()), c.shown) << c.row << (c.variantFont ? " variant" : "");
    }
    EXPECT_FALSE(setTextFromPlatformTable(nullptr, DataTables::getRow(13, 0), &table));
    DataTables::unloadAll();
}

TEST(RowTextSupport, AStyledFieldFromATextSourceShowsTheGivenTextOrElseTheSourcesName) {
    NamedRowRefs source;
    source.name = String("Ann");
    struct Case {
        bool withSource;
        const char* text;
        const char* shown;
    };
    // The given text wins over the source's name, the name fills in for an empty text, and with
    // neither the field keeps what it showed.
    const Case cases[] = {{true, "", "Ann"}, {true, "Given", "Given"}, {false, "Given", "Given"}, {false, "", "before"}};
    for (const Case& c : cases) {
        std::unique_ptr<MovieClip> clip = instantiatePopupPart(popup_parts::kQuestionExport);
        ASSERT_NE(clip, nullptr);
        TextField* field = rowTextField(*clip, "message");
        ASSERT_NE(field, nullptr);
        field->setText(String("before"));
        StyledTextField* styled = toStyledFieldFromSource(field, c.withSource ? &source : nullptr, String(c.text));
        ASSERT_NE(styled, nullptr) << c.text;
        // The styled field takes the old one's place in the clip under the same name, so the old
        // pointer is not used after the call.
        EXPECT_EQ(rowTextField(*clip, "message"), styled);
        EXPECT_EQ(std::string(styled->getText().c_str()), c.shown) << c.withSource << " " << c.text;
    }
    // A field that sits in no clip cannot be replaced there: the answer is null and one error is
    // logged.
    TextField loose;
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(toStyledFieldFromSource(&loose, &source, String()), nullptr); }), 1);
}

} // namespace
} // namespace ql::test
